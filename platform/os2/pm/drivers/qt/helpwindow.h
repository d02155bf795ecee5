// The help window: one panel at a time, with its links, Back, Index and Contents.
#pragma once

#include <QWidget>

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

  HelpWindow(const HelpLibrary& library, const QString& title);

  // Shows a panel and brings the window up; false for a panel the library lacks.
  bool ShowPanel(int res);
  int CurrentPanel() const { return current_; }

private:
  void Display(int res);
  void Back();
  QString PanelHtml(int res) const;

  const HelpLibrary& library_;
  QTextBrowser* browser_;
  QPushButton* back_;
  std::vector<int> history_;
  int current_ = 0;
};

}  // namespace os2help
