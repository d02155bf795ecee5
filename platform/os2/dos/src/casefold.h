// Case-insensitive matching of names: Unicode simple case folding over UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace os2dos {

// The simple case folding of one code point (itself when it has none).
char32_t FoldCase(char32_t c);

// A UTF-8 name with every character folded; bytes that are not UTF-8 stay as they are.
std::string FoldCase(std::string_view utf8);

}  // namespace os2dos
