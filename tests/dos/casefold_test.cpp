// Case folding of names: the whole of Unicode's simple folding, and bytes that are not UTF-8.
#include "casefold.h"

#include <gtest/gtest.h>

namespace {

TEST(CaseFold, FoldsEveryScriptAndKeepsWhatIsNotText) {
  const struct {
    const char* name;
    const char* folded;
  } cases[] = {
      {"README.TXT", "readme.txt"},
      {"\xC3\x9C" "BUNG", "\xC3\xBC" "bung"},                              // Übung
      {"\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B", "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB"},  // ФАЙЛ -> файл
      {"\xCE\xA3\xCF\x82", "\xCF\x83\xCF\x83"},                            // Σς -> σσ
      {"\xE1\xBA\x9E", "\xC3\x9F"},                                        // ẞ -> ß (simple, not "ss")
      {"\xE2\x84\xAA", "k"},                                               // Kelvin sign
      {"\xC4\xB0", "\xC4\xB0"},                                            // İ folds only in Turkic rules
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                            // Deseret, beyond the BMP
      {"A\xFF" "B\xC3", "a\xFF" "b\xC3"},                                  // stray bytes stay as they are
      {"\xC0\x81X", "\xC0\x81x"},                                          // an overlong form is not a character
  };
  for (const auto& c : cases) EXPECT_EQ(c.folded, os2dos::FoldCase(c.name)) << c.name;
  EXPECT_EQ(U'\u00E0', os2dos::FoldCase(U'\u00C0'));
  EXPECT_EQ(U'1', os2dos::FoldCase(U'1'));
}

}  // namespace
