// The help window: one panel at a time, with its links, Back, Index and Contents.
#pragma once

#include <QWidget>

#include <vector>

#include "helplibrary.h"
#include "helpview.h"

class QTextBrowser;
class QPushButton;

namespace os2help {

class HelpWindow : public QWidget, public HelpView {
public:
  HelpWindow(const HelpLibrary& library, const QString& title, PanelWindows windowOfPanel);

  // A window that was closed opens beside the active window, on its screen, with no history.
  bool ShowPanel(int res) override;
  void Hide() override { hide(); }
  int CurrentPanel() const { return current_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void Display(int res);
  void Back();
  void PlaceOnScreen();
  QString PanelHtml(int res) const;
  QString IndexEntry(const HelpPanel& panel) const;

  const HelpLibrary& library_;
  PanelWindows windowOfPanel_;
  QTextBrowser* browser_;
  QPushButton* back_;
  std::vector<int> history_;
  int current_ = 0;
};

}  // namespace os2help
