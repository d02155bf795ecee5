// The help library: panels parsed from the IPF-like text of a .hlp file.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace os2help {

struct HelpPanel {
  int res = 0;
  int level = 1;           // 1 for :h1, 2 for :h2, ...
  std::string title;
  std::string html;        // the body as rich text; links are <a href="panel:NNNN">
  std::vector<int> links;  // every res this panel links to, in order
};

class HelpLibrary {
public:
  // Parses the text in time linear in its size; false with a message naming the line for a
  // malformed library.
  bool Parse(std::string_view text, std::string* error);

  const HelpPanel* Find(int res) const;
  const std::vector<HelpPanel>& Panels() const { return panels_; }
  const std::string& Title() const { return title_; }

private:
  std::vector<HelpPanel> panels_;
  std::unordered_map<int, size_t> index_;  // res -> position in panels_
  std::string title_;
};

}  // namespace os2help
