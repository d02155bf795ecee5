// The help reader: any text is parsed or refused with a reason, and a parsed library is whole:
// every panel has a title and is found by its number.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "helplibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  os2help::HelpLibrary library;
  std::string error;
  if (!library.Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error)) {
    FUZZ_CHECK(!error.empty() && library.Panels().empty());
    return 0;
  }
  FUZZ_CHECK(!library.Panels().empty());
  for (const os2help::HelpPanel& panel : library.Panels()) {
    FUZZ_CHECK(!panel.title.empty());
    FUZZ_CHECK(library.Find(panel.res) == &panel);
  }
  return 0;
}
