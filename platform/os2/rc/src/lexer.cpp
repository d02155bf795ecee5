#include "lexer.h"

#include <cctype>

namespace os2rc {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Headers, the preprocessor's own pseudo-files and the compiler's input wrapper hold no resources.
bool SkippedFile(const std::string& file) {
  return EndsWith(file, ".h") || EndsWith(file, ".H") || EndsWith(file, ".hpp") || (!file.empty() && file[0] == '<');
}

class Scanner {
 public:
  Scanner(const std::string& text, SymbolLines& symbols) : text_(text), symbols_(symbols) {}

  std::vector<Token> Run() {
    while (pos_ < text_.size()) Line();
    Token end;
    end.where = lastScriptLine_;
    tokens_.push_back(end);
    return std::move(tokens_);
  }

 private:
  void Line() {
    size_t eol = text_.find('\n', pos_);
    if (eol == std::string::npos) eol = text_.size();
    std::string line = text_.substr(pos_, eol - pos_);
    pos_ = eol + 1;
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '#') {
      Marker(line.substr(first + 1));
      return;
    }
    bool symbolLine = where_.file == symbols_.file;
    if (!symbolLine && SkippedFile(where_.file)) {
      ++where_.line;
      return;
    }
    std::vector<Token> tokens;
    Scan(line, tokens);
    if (!symbolLine) lastScriptLine_ = where_;
    if (symbolLine) {
      symbols_.lines.push_back(std::move(tokens));
    } else {
      // A string that goes on from the line before: C joins strings across lines too.
      auto first = tokens.begin();
      if (first != tokens.end() && first->kind == TokenKind::String && !tokens_.empty() &&
          tokens_.back().kind == TokenKind::String && tokens_.back().where.file == first->where.file) {
        tokens_.back().text += first->text;
        ++first;
      }
      tokens_.insert(tokens_.end(), first, tokens.end());
    }
    ++where_.line;
  }

  // "# 12 "file" flags" or "#line 12 "file"".
  void Marker(const std::string& rest) {
    size_t i = 0;
    while (i < rest.size() && !std::isdigit(static_cast<unsigned char>(rest[i]))) {
      if (!std::isspace(static_cast<unsigned char>(rest[i])) && rest.compare(i, 4, "line") != 0) return;
      i += rest.compare(i, 4, "line") == 0 ? 4 : 1;
    }
    int line = 0;
    while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) {
      if (line > 100000000) return;  // no script is that long: not a line marker
      line = line * 10 + (rest[i++] - '0');
    }
    size_t q = rest.find('"', i);
    if (q != std::string::npos) {
      size_t e = rest.find('"', q + 1);
      std::string name = e == std::string::npos ? std::string() : rest.substr(q + 1, e - q - 1);
      bool printable = !name.empty();
      for (unsigned char c : name) printable = printable && c >= 0x20;
      if (printable) where_.file = name;
    }
    where_.line = line;
  }

  void Scan(const std::string& line, std::vector<Token>& out) {
    size_t i = 0;
    while (i < line.size()) {
      unsigned char c = line[i];
      if (std::isspace(c)) {
        ++i;
        continue;
      }
      Token t;
      t.where = where_;
      size_t start = i;
      if (std::isalpha(c) || c == '_') {
        size_t s = i;
        while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
        t.kind = TokenKind::Identifier;
        t.text = line.substr(s, i - s);
      } else if (std::isdigit(c)) {
        t.kind = TokenKind::Number;
        i = Number(line, i, t);
      } else if (c == '"') {
        t.kind = TokenKind::String;
        i = Quoted(line, i, '"', t.text);
        // Adjacent strings are one string, as in C.
        if (!out.empty() && out.back().kind == TokenKind::String && out.back().where.line == t.where.line &&
            out.back().where.file == t.where.file) {
          out.back().text += t.text;
          continue;
        }
      } else if (c == '\'') {
        t.kind = TokenKind::Number;
        std::string bytes;
        i = Quoted(line, i, '\'', bytes);
        if (bytes.size() != 1) throw Error(where_, "a character constant holds one character");
        t.number = static_cast<unsigned char>(bytes[0]);
      } else {
        t.kind = TokenKind::Punct;
        static const char* const two[] = {"<<", ">>"};
        t.text = std::string(1, static_cast<char>(c));
        for (const char* op : two)
          if (line.compare(i, 2, op) == 0) t.text = op;
        i += t.text.size();
        if (std::string(",|&^~+-*/%(){}.:\\").find(t.text[0]) == std::string::npos)
          throw Error(where_, "unexpected character '" + t.text + "'");
      }
      t.raw = line.substr(start, i - start);
      out.push_back(std::move(t));
    }
  }

  size_t Number(const std::string& line, size_t i, Token& t) {
    uint64_t value = 0;
    int base = 10;
    if (line[i] == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
      base = 16;
      i += 2;
    } else if (line[i] == '0') {
      base = 8;
    }
    size_t digits = 0;
    for (; i < line.size(); ++i) {
      int d;
      char c = line[i];
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      if (d >= base) {
        if (base == 16) break;
        throw Error(where_, "bad digit in a number");
      }
      if (value > (UINT64_MAX - d) / base) throw Error(where_, "number too large");
      value = value * base + d;
      ++digits;
    }
    if (base == 16 && digits == 0) throw Error(where_, "a hexadecimal number needs digits");
    while (i < line.size() && (line[i] == 'u' || line[i] == 'U' || line[i] == 'l' || line[i] == 'L')) ++i;
    if (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
      throw Error(where_, "bad suffix on a number");
    t.number = value;
    return i;
  }

  // A quoted text with C escapes; "" inside a string stands for one quote, as resource scripts write it.
  size_t Quoted(const std::string& line, size_t i, char quote, std::string& out) {
    ++i;
    while (true) {
      if (i >= line.size()) throw Error(where_, std::string("missing closing ") + quote);
      char c = line[i++];
      if (c == quote) {
        if (quote == '"' && i < line.size() && line[i] == '"') {
          out += '"';
          ++i;
          continue;
        }
        return i;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i >= line.size()) throw Error(where_, "escape at the end of a line");
      char e = line[i++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '\'': out += '\''; break;
        case 'x': {
          int v = 0, n = 0;
          while (i < line.size() && n < 2 && std::isxdigit(static_cast<unsigned char>(line[i]))) {
            char h = line[i++];
            v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
            ++n;
          }
          if (n == 0) throw Error(where_, "\\x needs a hexadecimal digit");
          out += static_cast<char>(v);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0', n = 1;
            while (i < line.size() && n < 3 && line[i] >= '0' && line[i] <= '7') v = v * 8 + (line[i++] - '0'), ++n;
            if (v > 255) throw Error(where_, "octal escape above 255");
            out += static_cast<char>(v);
          } else {
            throw Error(where_, std::string("unknown escape \\") + e);
          }
      }
    }
  }

  const std::string& text_;
  SymbolLines& symbols_;
  size_t pos_ = 0;
  Location where_;
  Location lastScriptLine_;  // where the end of the script is reported
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> Tokenize(const std::string& preprocessed, SymbolLines& symbols) {
  return Scanner(preprocessed, symbols).Run();
}

}  // namespace os2rc
