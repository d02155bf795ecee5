/*
 * Converts between the drive map's text and its list of entries, without touching files.
 * ParseDriveMap takes each line through comment, letter, directory and options, and drops it when
 * the letter or directory cannot be used. FormatDriveMap writes the entries sorted by letter under
 * a fixed header. Both must agree on quoting and escapes, or a directory would not read back as it
 * was stored.
 */
#include "drivemaptext.h"

#include "mounts.h"
#include "util.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace os2dos {
namespace {

// The unsigned type matters: as negative chars, UTF-8 bytes from 0x80 up would count as below 0x20
// and be escaped.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '"' || c == '\\'; }

std::string QuotedIfNeeded(const std::string& root) {
  bool quote = false;
  for (unsigned char c : root) quote = quote || c == ' ' || c == '#' || NeedsEscape(c);
  if (!quote) return root;
  std::string out = "\"";
  for (unsigned char c : root) {
    if (NeedsEscape(c)) {
      // Room for a backslash, three octal digits and the terminator. A '"' becomes \042, so the
      // next raw quote the parser meets is the closing one.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

void StripComment(std::string* line) {
  bool quoted = false;
  for (size_t i = 0; i < line->size(); ++i) {
    // Plain toggling is enough because a quote inside a quoted directory is written as an octal
    // escape.
    if ((*line)[i] == '"') quoted = !quoted;
    if ((*line)[i] == '#' && !quoted) {
      line->erase(i);
      return;
    }
  }
}

// A file-system type is a plain word ("ext4", "fuse.sshfs"); anything else is not one.
bool IsTypeName(std::string_view name) {
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-' || c == '+';
    if (!plain) return false;
  }
  return true;
}

// Unknown words, and "fstype=" with nothing or no plain word after it, are passed over; the drive
// itself is kept.
void ParseOptions(const std::string& text, DriveConfig* config) {
  std::istringstream options(text);
  std::string option;
  while (options >> option) {
    if (EqualsIgnoreCase(option, "removable")) {
      config->removable = true;
    } else if (EqualsIgnoreCase(option, "remote")) {
      config->remote = true;
    } else if (option.size() > 7 && EqualsIgnoreCase(option.substr(0, 7), "fstype=") && IsTypeName(option.substr(7))) {
      config->fsType = option.substr(7);
    }
  }
}

}  // namespace

DriveEntries ParseDriveMap(std::string_view text) {
  DriveEntries drives;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    StripComment(&line);
    size_t pos = line.find_first_not_of(" \t\r");
    if (pos == std::string::npos) continue;
    // The colon must follow the letter at once, and the size test keeps the index inside the line.
    if (pos + 1 >= line.size() || line[pos + 1] != ':') continue;
    const char letter = AsciiUpper(line[pos]);
    if (letter < 'A' || letter > 'Z') continue;
    pos = line.find_first_not_of(" \t\r", pos + 2);
    if (pos == std::string::npos) continue;
    DriveConfig config;
    if (line[pos] == '"') {
      const size_t close = line.find('"', pos + 1);
      if (close == std::string::npos) continue;
      config.root = UnescapeOctal(std::string_view(line).substr(pos + 1, close - pos - 1));
      pos = close + 1;
    } else {
      const size_t end = line.find_first_of(" \t\r", pos);
      config.root = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      pos = end == std::string::npos ? line.size() : end;
    }
    if (config.root.empty() || config.root[0] != '/') continue;
    config.root = NormalisePath(config.root);
    ParseOptions(line.substr(pos), &config);
    const ULONG disk = ULONG(letter - 'A' + 1);
    // Dropping the earlier entry keeps one per letter, so the last line for a letter decides.
    std::erase_if(drives, [disk](const auto& e) { return e.first == disk; });
    drives.push_back({disk, std::move(config)});
  }
  return drives;
}

std::string FormatDriveMap(const DriveEntries& drives) {
  std::string text =
      "# Drive map: one drive a line, \"X: /native/dir [removable] [remote] [fstype=NAME]\".\n"
      "# Quote a directory that holds blanks; in quotes \\ooo is the byte with that octal code.\n"
      "# Removable media found mounted later are added.\n";
  DriveEntries sorted = drives;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [disk, config] : sorted) {
    // Drive 3 gives 'A' + 3 - 1, which is 'C'.
    text += char('A' + disk - 1);
    text += ": " + QuotedIfNeeded(config.root);
    if (config.removable) text += " removable";
    if (config.remote) text += " remote";
    if (!config.fsType.empty()) text += " fstype=" + config.fsType;
    text += "\n";
  }
  return text;
}

}  // namespace os2dos
