// Tokens of a preprocessed resource script. The preprocessor's line markers give every token
// the file and line it came from; text that came from headers (*.h) is skipped, since headers
// give a script only their macros.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostic.h"

namespace os2rc {

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;     // identifier, punctuation, or the decoded bytes of a string
  std::string raw;      // as written, for file names written without quotes
  uint64_t number = 0;  // numbers and character constants
  Location where;
};

// Tokens of the named pseudo-file (the values of the symbols the compiler asked for), one line each.
struct SymbolLines {
  std::string file;
  std::vector<std::vector<Token>> lines;
};

// Splits preprocessor output into the script's tokens and the lines of `symbols.file`.
std::vector<Token> Tokenize(const std::string& preprocessed, SymbolLines& symbols);

}  // namespace os2rc
