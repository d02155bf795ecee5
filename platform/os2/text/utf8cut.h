// The one rule for cutting UTF-8 text to a byte count: never end inside a character. And the
// one encoder of a character.
#ifndef OS2TEXT_UTF8CUT_H
#define OS2TEXT_UTF8CUT_H

#include <cstddef>
#include <cstring>
#include <string_view>

namespace os2text {

// Bytes in the longest prefix of text that fits maxBytes and ends on a character boundary.
constexpr size_t Utf8CutLength(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  size_t n = maxBytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

constexpr std::string_view Utf8Cut(std::string_view text, size_t maxBytes) {
  return text.substr(0, Utf8CutLength(text, maxBytes));
}

// Copies that prefix into buf of bufSize bytes with its terminating zero; returns the bytes
// copied (0, and nothing written, when bufSize is 0).
inline size_t CopyUtf8Cut(std::string_view text, char* buf, size_t bufSize) {
  if (!buf || bufSize == 0) return 0;
  size_t n = Utf8CutLength(text, bufSize - 1);
  memcpy(buf, text.data(), n);
  buf[n] = 0;
  return n;
}

// Writes the UTF-8 form of code point c into out; returns its length in bytes.
inline size_t Utf8Encode(char32_t c, char out[4]) {
  if (c < 0x80) {
    out[0] = char(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = char(0xC0 | (c >> 6));
    out[1] = char(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = char(0xE0 | (c >> 12));
    out[1] = char(0x80 | ((c >> 6) & 0x3F));
    out[2] = char(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | (c >> 18));
  out[1] = char(0x80 | ((c >> 12) & 0x3F));
  out[2] = char(0x80 | ((c >> 6) & 0x3F));
  out[3] = char(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace os2text

#endif
