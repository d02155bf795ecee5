#include "helplibrary.h"

#include <cctype>
#include <charconv>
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

// IPF symbols such as &colon. and &amp.; an unknown one stays as written.
std::string Symbols(std::string_view s)
{
  static const std::map<std::string_view, std::string_view> symbols = {
      {"amp", "&"}, {"colon", ":"}, {"period", "."}, {"lt", "<"}, {"gt", ">"},
      {"apos", "'"}, {"quot", "\""}, {"bullet", "\xe2\x80\xa2"}};
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      size_t end = s.find('.', i + 1);
      if (end != std::string_view::npos) {
        auto it = symbols.find(s.substr(i + 1, end - i - 1));
        if (it != symbols.end()) {
          out += it->second;
          i = end;
          continue;
        }
      }
    }
    out += s[i];
  }
  return out;
}

bool IsTagName(std::string_view name)
{
  static const std::set<std::string_view> known = {
      "userdoc", "euserdoc", "title", "h1", "h2", "h3", "p", "ul", "eul", "ol", "eol", "sl", "esl",
      "li", "dl", "edl", "dt", "dd", "link", "elink", "hp1", "hp2", "hp3", "hp4", "hp5", "hp6",
      "hp7", "hp8", "hp9", "ehp1", "ehp2", "ehp3", "ehp4", "ehp5", "ehp6", "ehp7", "ehp8", "ehp9",
      "lines", "elines", "note", "warning", "ewarning"};
  return known.count(name) != 0;
}

// Reads a tag at text[pos] == ':'; returns the position after its period, or npos if the
// colon does not start a known tag (it is then ordinary text, as in "C:\dir").
size_t ReadTag(std::string_view text, size_t pos, Tag* tag)
{
  size_t i = pos + 1;
  while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
  std::string name(text.substr(pos + 1, i - pos - 1));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!IsTagName(name)) return std::string_view::npos;
  tag->name = name;
  tag->attrs.clear();
  while (i < text.size() && text[i] != '.') {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n') {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && text[i] != '=' && text[i] != '.' && text[i] != ' ') ++i;
    std::string key(text.substr(start, i - start));
    std::string value;
    if (i < text.size() && text[i] == '=') {
      ++i;
      if (i < text.size() && (text[i] == '\'' || text[i] == '"')) {
        char quote = text[i++];
        size_t close = text.find(quote, i);
        if (close == std::string_view::npos) return std::string_view::npos;
        value = text.substr(i, close - i);
        i = close + 1;
      } else {
        start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '.') ++i;
        value = text.substr(start, i - start);
      }
    }
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    tag->attrs[key] = value;
  }
  if (i >= text.size()) return std::string_view::npos;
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
  title_.clear();
  const std::string text = StripComments(input);
  auto fail = [&](size_t pos, const std::string& why) {
    if (error) *error = "line " + std::to_string(LineOf(text, pos)) + ": " + why;
    panels_.clear();
    return false;
  };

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
  while (pos < text.size()) {
    if (text[pos] != ':') {
      char c = text[pos++];
      plain += (c == '\n') ? ' ' : c;
      continue;
    }
    Tag tag;
    size_t after = ReadTag(text, pos, &tag);
    if (after == std::string_view::npos) {
      plain += text[pos++];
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
  for (const HelpPanel& p : panels_)
    if (p.res == res) return &p;
  return nullptr;
}

}  // namespace os2help
