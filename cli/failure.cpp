#include "failure.h"

#include <cstdio>
#include <cstring>

namespace tarnvelcli {

namespace {

// The length of the UTF-8 sequence of a printable character at text[at], or 0 for a control
// character (C0, DEL, C1) or a byte that starts no valid sequence.
size_t PrintableLength(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned lead = byte(at);
  if (lead < 0x20 || lead == 0x7f) return 0;
  if (lead < 0x80) return 1;
  size_t length;
  unsigned code;
  if (lead >= 0xc2 && lead <= 0xdf) length = 2, code = lead & 0x1f;
  else if (lead >= 0xe0 && lead <= 0xef) length = 3, code = lead & 0x0f;
  else if (lead >= 0xf0 && lead <= 0xf4) length = 4, code = lead & 0x07;
  else return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3f);
  }
  const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  if (code < 0xa0) return 0;  // C1 controls: a terminal may take U+009B as a control sequence
  return length;
}

void AppendEscape(std::string& out, unsigned char c) {
  static const char letters[] = "abtnvfr";
  if (c >= '\a' && c <= '\r') {
    out += '\\';
    out += letters[c - '\a'];
    return;
  }
  char octal[8];
  std::snprintf(octal, sizeof octal, "\\%03o", c);
  out += octal;
}

}  // namespace

// As ls quotes for the shell: 'plain text', a quote as \', and control characters or bytes of
// no valid character as $'\n' or $'\033', so a name can never reach the terminal as a command.
std::string Quoted(const std::string& name) {
  if (name == "standard input" || name == "standard output") return name;
  std::string out;
  enum { kNone, kQuoted, kEscaped } open = kNone;
  auto enter = [&](decltype(open) want) {
    if (open == want) return;
    if (open != kNone) out += '\'';
    out += want == kEscaped ? "$'" : "'";
    open = want;
  };
  for (size_t at = 0; at < name.size();) {
    const size_t length = PrintableLength(name, at);
    if (name[at] == '\'') {
      if (open != kNone) out += '\'';
      out += "\\'";
      open = kNone;
      ++at;
    } else if (length) {
      enter(kQuoted);
      out.append(name, at, length);
      at += length;
    } else {
      enter(kEscaped);
      AppendEscape(out, static_cast<unsigned char>(name[at]));
      ++at;
    }
  }
  if (open == kNone && out.empty()) out = "''";
  else if (open != kNone) out += '\'';
  return out;
}

void FailSystem(const std::string& verb, const std::string& name, int err) {
  throw Failure(kExitFailure, "cannot " + verb + " " + Quoted(name) + ": " + std::strerror(err));
}

void FailUsage(const std::string& message) { throw Failure(kExitUsage, message); }

void Fail(const std::string& message) { throw Failure(kExitFailure, message); }

void Warn(const std::string& message) { std::fprintf(stderr, "tarnvel-cli: warning: %s\n", message.c_str()); }

}  // namespace tarnvelcli
