// The resource compiler past the preprocessor: any text is read into resources or refused with
// a message naming a line of the script, and any image file is decoded or refused, never read
// out of bounds. Input that starts like an image file (BM, BA, CI, CP, IC, PT) is an image.
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "image.h"
#include "lexer.h"
#include "parser.h"

namespace {

// The header symbols as the preprocessor would give them: a number each.
std::string SymbolLines() {
  std::string text = "# 1 \"<symbols>\"\n";
  unsigned value = 1;
  for (size_t i = 0; i < os2rc::HeaderSymbols().size(); ++i, value = value * 3 + 1) text += std::to_string(value) + "\n";
  return text;
}

bool LooksLikeImage(const std::string& b) {
  if (b.size() < 2) return false;
  const std::string head = b.substr(0, 2);
  return head == "BM" || head == "BA" || head == "CI" || head == "CP" || head == "IC" || head == "PT";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (LooksLikeImage(bytes)) {
    std::string error;
    std::vector<os2rc::Image> images = os2rc::DecodeImages(bytes, error);
    FUZZ_CHECK(!images.empty() || !error.empty());
    for (const auto& im : images) FUZZ_CHECK(im.pixels.size() == size_t(im.cx) * im.cy);
    return 0;
  }
  static const std::string symbolText = SymbolLines();
  try {
    os2rc::SymbolLines lines;
    lines.file = "<symbols>";
    std::vector<os2rc::Token> tokens = os2rc::Tokenize(symbolText + "# 1 \"f.rc\"\n" + bytes, lines);
    std::map<std::string, std::vector<os2rc::Token>> symbols;
    for (size_t i = 0; i < os2rc::HeaderSymbols().size() && i < lines.lines.size(); ++i)
      symbols[os2rc::HeaderSymbols()[i]] = lines.lines[i];
    os2rc::Parse(tokens, symbols, [](const std::string&, const os2rc::Location& where) -> std::vector<os2rc::Image> {
      throw os2rc::Error(where, "no image files here");
    });
  } catch (const os2rc::Error& e) {
    // A marker line in the input may name another file; the message names a line all the same.
    FUZZ_CHECK(std::string(e.what()).find(':') != std::string::npos);
  }
  return 0;
}
