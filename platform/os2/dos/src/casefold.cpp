/*
 * Folds UTF-8 names one code point to one code point, so that names differing only in case compare
 * equal. The string form of FoldCase decodes a character, looks it up in a constant table by
 * binary search and encodes the result again. A byte that starts no well-formed character is
 * copied through, so no input is refused.
 */
#include "casefold.h"

#include <algorithm>
#include <cstdint>

namespace os2dos {
namespace {

struct Folding {
  char32_t from, to;
};

// Must be in ascending order of from, since FoldCase searches it by halves.
constexpr Folding kFoldings[] = {
#include "casefold_table.inc"
};

// One character from the front of text, or 0 with *length 0 when the bytes there are not a
// well-formed UTF-8 character (the caller then takes one byte as it is).
char32_t DecodeOne(std::string_view text, size_t* length) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // The text must not be empty: its first byte is read before any size test.
  const unsigned char lead = byte(0);
  *length = 0;
  if (lead < 0x80) {
    *length = 1;
    return lead;
  }
  size_t n = 0;
  char32_t c = 0, min = 0;
  if ((lead & 0xE0) == 0xC0) n = 2, c = lead & 0x1F, min = 0x80;
  else if ((lead & 0xF0) == 0xE0) n = 3, c = lead & 0x0F, min = 0x800;
  else if ((lead & 0xF8) == 0xF0) n = 4, c = lead & 0x07, min = 0x10000;
  else return 0;
  if (text.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past the last code point. The bytes C0 AF decode
  // to 0x2F, below the two-byte minimum of 0x80, so the caller copies both singly.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *length = n;
  return c;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += char(c);
  } else if (c < 0x800) {
    *out += char(0xC0 | (c >> 6));
    *out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += char(0xE0 | (c >> 12));
    *out += char(0x80 | ((c >> 6) & 0x3F));
    *out += char(0x80 | (c & 0x3F));
  } else {
    *out += char(0xF0 | (c >> 18));
    *out += char(0x80 | ((c >> 12) & 0x3F));
    *out += char(0x80 | ((c >> 6) & 0x3F));
    *out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t FoldCase(char32_t c) {
  const Folding* end = std::end(kFoldings);
  const Folding* it = std::lower_bound(std::begin(kFoldings), end, c,
                                       [](const Folding& f, char32_t value) { return f.from < value; });
  return it != end && it->from == c ? it->to : c;
}

std::string FoldCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    size_t length = 0;
    const char32_t c = DecodeOne(utf8, &length);
    if (length == 0) {
      // Stepping one byte, not the length the lead byte promised, lets a good character right
      // after a broken one still be found.
      out += utf8[0];
      utf8.remove_prefix(1);
      continue;
    }
    AppendUtf8(FoldCase(c), &out);
    utf8.remove_prefix(length);
  }
  return out;
}

}  // namespace os2dos
