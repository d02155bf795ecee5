// The window that shows a help library's panels, as the help instances use it; the display
// driver provides it (drivers/qt/helpwindow.cpp).
#ifndef OS2HELP_HELPVIEW_H
#define OS2HELP_HELPVIEW_H

#include <map>
#include <memory>
#include <string>

#include "helplibrary.h"

namespace os2help {

class HelpView {
public:
  // Panels the window can show besides the library's own.
  static constexpr int kIndex = -1;
  static constexpr int kContents = -2;
  static constexpr int kUsingHelp = -3;

  // For a control's panel, the window it belongs to; the index shows it after the panel's
  // title, as in "Cancel (Encrypt file)".
  using PanelWindows = std::map<int, std::string>;

  static std::unique_ptr<HelpView> Create(const HelpLibrary& library, const std::string& title,
                                          PanelWindows windowOfPanel);
  virtual ~HelpView() = default;
  // Shows a panel and brings the window up; false for a panel the library lacks.
  virtual bool ShowPanel(int res) = 0;
  virtual void Hide() = 0;
};

}  // namespace os2help

#endif
