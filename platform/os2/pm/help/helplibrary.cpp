#include "helplibrary.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <map>
#include <set>

namespace os2help {
namespace {

struct Tag {
  std::string name;
  std::map<std::string, std::string> attrs;
  std::string text;  // what follows the period on a heading line
};

std::string Escape(std::string_view s)
{
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// IPF symbols such as &colon. and &amp.; an unknown one stays as written. The longest name
// is six letters, so the period is looked for only that far: an '&' costs the same whatever
// follows it.
std::string Symbols(std::string_view s)
{
  static const std::map<std::string_view, std::string_view> symbols = {
      {"amp", "&"}, {"colon", ":"}, {"period", "."}, {"lt", "<"}, {"gt", ">"},
      {"apos", "'"}, {"quot", "\""}, {"bullet", "\xe2\x80\xa2"}};
  constexpr size_t kLongestName = 6;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      const size_t end = s.substr(i + 1, kLongestName + 1).find('.');
      if (end != std::string_view::npos) {
        auto it = symbols.find(s.substr(i + 1, end));
        if (it != symbols.end()) {
          out += it->second;
          i += end + 1;
          continue;
        }
      }
    }
    out += s[i];
  }
  return out;
}

// Tag names are at most eight letters and digits ("euserdoc"), so a name packs into one
// number and is looked up among numbers: every colon of the text asks.
constexpr size_t kLongestTagName = 8;

constexpr uint64_t Packed(std::string_view name)
{
  uint64_t packed = 0;
  for (char c : name) packed = (packed << 8) | static_cast<unsigned char>(c);
  return packed;
}

bool IsTagName(std::string_view name)
{
  static const std::set<uint64_t> known = [] {
    std::set<uint64_t> packed;
    for (std::string_view n : {"userdoc", "euserdoc", "title", "h1", "h2", "h3", "p", "ul", "eul", "ol", "eol",
                               "sl", "esl", "li", "dl", "edl", "dt", "dd", "link", "elink", "hp1", "hp2", "hp3",
                               "hp4", "hp5", "hp6", "hp7", "hp8", "hp9", "ehp1", "ehp2", "ehp3", "ehp4", "ehp5",
                               "ehp6", "ehp7", "ehp8", "ehp9", "lines", "elines", "note", "warning", "ewarning"})
      packed.insert(Packed(n));
    return packed;
  }();
  return name.size() <= kLongestTagName && known.count(Packed(name)) != 0;
}

// Where the next newline and the next period lie. The reader asks at positions that only
// grow, so each is looked up again only once the reader has passed it: finding them costs one
// pass over the text however many colons it holds.
class Landmarks {
public:
  explicit Landmarks(std::string_view text) : text_(text) {}
  size_t NextNewline(size_t pos) { return newline_.Next(text_, '\n', pos); }
  size_t NextPeriod(size_t pos) { return period_.Next(text_, '.', pos); }

private:
  struct Cached {
    size_t from = std::string_view::npos, at = 0;
    size_t Next(std::string_view text, char c, size_t pos)
    {
      if (from == std::string_view::npos || pos < from || (at != std::string_view::npos && at < pos)) {
        from = pos;
        at = text.find(c, pos);
      }
      return at;
    }
  };
  std::string_view text_;
  Cached newline_, period_;
};

// A tag is short and ends on its own line.
constexpr size_t kMaxTagBytes = 1024;

// Reads a tag at text[pos] == ':'; returns the position after its period, or npos if the
// colon does not start a known tag (it is then ordinary text, as in "C:\dir"). A tag's
// attributes end at its period on the same line, within kMaxTagBytes, and hold no colon
// outside quotes; so no colon's look-ahead reaches past the next one, and reading is linear.
size_t ReadTag(std::string_view text, size_t pos, Tag* tag, Landmarks* marks)
{
  constexpr size_t npos = std::string_view::npos;
  constexpr size_t kLongestName = kLongestTagName;
  const auto isNameChar = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  size_t i = pos + 1;
  while (i < text.size() && i - pos <= kLongestName + 1 && isNameChar(text[i])) ++i;
  if (i - pos - 1 > kLongestName || i == pos + 1) return npos;
  char lower[kLongestName];
  for (size_t k = pos + 1; k < i; ++k) lower[k - pos - 1] = char(text[k] | (text[k] >= 'A' && text[k] <= 'Z' ? 0x20 : 0));
  const std::string_view name(lower, i - pos - 1);
  if (!IsTagName(name)) return npos;
  const size_t lineEnd = std::min(marks->NextNewline(i), text.size());
  const size_t period = marks->NextPeriod(i);
  if (period == npos || period > lineEnd) return npos;
  const size_t limit = std::min(lineEnd, i + kMaxTagBytes);
  const auto endsWord = [](char c) { return c == ' ' || c == '\t' || c == '.' || c == ':'; };
  tag->name = name;
  tag->attrs.clear();
  while (i < limit && text[i] != '.') {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    if (text[i] == ':') return npos;
    size_t start = i;
    while (i < limit && text[i] != '=' && !endsWord(text[i])) ++i;
    std::string key(text.substr(start, i - start));
    std::string value;
    if (i < limit && text[i] == '=') {
      ++i;
      if (i < limit && (text[i] == '\'' || text[i] == '"')) {
        char quote = text[i++];
        size_t close = text.substr(0, limit).find(quote, i);
        if (close == npos) return npos;
        value = text.substr(i, close - i);
        i = close + 1;
      } else {
        start = i;
        while (i < limit && !endsWord(text[i])) ++i;
        value = text.substr(start, i - start);
      }
    }
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    tag->attrs[key] = value;
  }
  if (i >= limit) return npos;
  return i + 1;
}

int LineOf(std::string_view text, size_t pos)
{
  int line = 1;
  for (size_t i = 0; i < pos && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

bool ToInt(const std::string& s, int* value)
{
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
  return ec == std::errc() && ptr == s.data() + s.size() && *value > 0;
}

// Drops comment lines (".*" at the start of a line).
std::string StripComments(std::string_view text)
{
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (line.substr(0, 2) == ".*")
      out += '\n';  // keep line numbers
    else {
      out += line;
      out += '\n';
    }
    pos = end + 1;
  }
  return out;
}

const char* HighlightOpen(int n)
{
  static const char* open[] = {"<i>", "<b>", "<b><i>", "<font color=\"#1f4fa0\">", "<u>",
                               "<u><i>", "<u><b>", "<font color=\"#b01010\">", "<font color=\"#008000\">"};
  return open[n - 1];
}

const char* HighlightClose(int n)
{
  static const char* close[] = {"</i>", "</b>", "</i></b>", "</font>", "</u>",
                                "</i></u>", "</b></u>", "</font>", "</font>"};
  return close[n - 1];
}

}  // namespace

bool HelpLibrary::Parse(std::string_view input, std::string* error)
{
  panels_.clear();
  index_.clear();
  title_.clear();
  const std::string text = StripComments(input);
  auto fail = [&](size_t pos, const std::string& why) {
    if (error) *error = "line " + std::to_string(LineOf(text, pos)) + ": " + why;
    panels_.clear();
    index_.clear();
    return false;
  };

  Landmarks marks(text);
  HelpPanel* panel = nullptr;
  std::vector<std::string> openLists;
  bool inLink = false;
  std::string plain;  // text since the last tag

  auto flushText = [&]() {
    if (panel && !plain.empty()) panel->html += Escape(Symbols(plain));
    plain.clear();
  };
  auto closeLists = [&]() {
    while (!openLists.empty()) {
      panel->html += "</" + openLists.back() + ">";
      openLists.pop_back();
    }
  };

  size_t pos = 0;
  Tag tag;
  while (pos < text.size()) {
    if (text[pos] != ':') {
      // The text up to the next colon, lines joined.
      size_t colon = text.find(':', pos);
      if (colon == std::string::npos) colon = text.size();
      const size_t from = plain.size();
      plain.append(text, pos, colon - pos);
      std::replace(plain.begin() + std::ptrdiff_t(from), plain.end(), '\n', ' ');
      pos = colon;
      continue;
    }
    size_t after = ReadTag(text, pos, &tag, &marks);
    if (after == std::string_view::npos) {
      plain += text[pos++];  // a colon of the text
      continue;
    }
    flushText();
    const std::string& n = tag.name;
    if (n == "title" || (n[0] == 'h' && n.size() == 2 && std::isdigit(static_cast<unsigned char>(n[1])))) {
      size_t eol = text.find('\n', after);
      if (eol == std::string::npos) eol = text.size();
      std::string heading = Symbols(text.substr(after, eol - after));
      while (!heading.empty() && (heading.back() == ' ' || heading.back() == '\r')) heading.pop_back();
      if (n == "title") {
        title_ = heading;
      } else {
        if (inLink) return fail(pos, "heading inside a link");
        if (panel) closeLists();
        int res = 0;
        if (!ToInt(tag.attrs["res"], &res)) return fail(pos, "heading without a valid res=");
        if (Find(res)) return fail(pos, "panel " + std::to_string(res) + " defined twice");
        if (heading.empty()) return fail(pos, "panel " + std::to_string(res) + " has no title");
        index_[res] = panels_.size();
        panels_.push_back(HelpPanel{res, n[1] - '0', heading, {}, {}});
        panel = &panels_.back();
      }
      pos = eol;
      continue;
    }
    pos = after;
    if (n == "userdoc" || n == "euserdoc") continue;
    if (!panel) return fail(pos, "text before the first heading");
    if (n == "p") {
      panel->html += "<p>";
    } else if (n == "ul" || n == "ol" || n == "sl" || n == "dl") {
      std::string html = n == "ol" ? "ol" : (n == "dl" ? "dl" : "ul");
      panel->html += "<" + html + ">";
      openLists.push_back(html);
    } else if (n == "eul" || n == "eol" || n == "esl" || n == "edl") {
      if (openLists.empty()) return fail(pos, ":" + n + ". without its list");
      panel->html += "</" + openLists.back() + ">";
      openLists.pop_back();
    } else if (n == "li") {
      panel->html += "<li>";
    } else if (n == "dt") {
      panel->html += "<dt><b>";
      // The term ends at the next :dd.; close the bold there.
    } else if (n == "dd") {
      panel->html += "</b></dt><dd>";
    } else if (n == "link") {
      if (inLink) return fail(pos, "link inside a link");
      int res = 0;
      if (tag.attrs["reftype"] != "hd" || !ToInt(tag.attrs["res"], &res))
        return fail(pos, "link without reftype=hd and a valid res=");
      panel->links.push_back(res);
      panel->html += "<a href=\"panel:" + std::to_string(res) + "\">";
      inLink = true;
    } else if (n == "elink") {
      if (!inLink) return fail(pos, ":elink. without a link");
      panel->html += "</a>";
      inLink = false;
    } else if (n.size() == 3 && n.compare(0, 2, "hp") == 0) {
      panel->html += HighlightOpen(n[2] - '0');
    } else if (n.size() == 4 && n.compare(0, 3, "ehp") == 0) {
      panel->html += HighlightClose(n[3] - '0');
    } else if (n == "lines") {
      panel->html += "<pre>";
    } else if (n == "elines") {
      panel->html += "</pre>";
    } else if (n == "note") {
      panel->html += "<p><b>Note:</b> ";
    } else if (n == "warning") {
      panel->html += "<p><b>Warning:</b> ";
    } else if (n == "ewarning") {
      panel->html += "</p>";
    }
  }
  flushText();
  if (inLink) return fail(text.size(), "link not closed");
  if (panel) closeLists();
  if (panels_.empty()) return fail(0, "no panels");
  if (error) error->clear();
  return true;
}

const HelpPanel* HelpLibrary::Find(int res) const
{
  auto it = index_.find(res);
  return it == index_.end() ? nullptr : &panels_[it->second];
}

}  // namespace os2help
