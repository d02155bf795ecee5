// The help window: one panel at a time, with its links, Back, Index and Contents.
#pragma once

#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "helplibrary.h"

class QTextBrowser;
class QPushButton;

namespace os2help {

class HelpWindow : public QWidget {
public:
  // Panels the window can show besides the library's own.
  static constexpr int kIndex = -1;
  static constexpr int kContents = -2;
  static constexpr int kUsingHelp = -3;

  // windowOfPanel names, for a control's panel, the window it belongs to; the index shows it
  // after the panel's title, as in "Cancel (Encrypt file)".
  HelpWindow(const HelpLibrary& library, const QString& title, std::map<int, std::string> windowOfPanel = {});

  // Shows a panel and brings the window up; false for a panel the library lacks. A window that
  // was closed opens beside the active window, on its screen, with no history.
  bool ShowPanel(int res);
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
  std::map<int, std::string> windowOfPanel_;
  QTextBrowser* browser_;
  QPushButton* back_;
  std::vector<int> history_;
  int current_ = 0;
};

}  // namespace os2help
