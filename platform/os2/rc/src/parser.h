// The resource statements of a tokenized script.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lexer.h"
#include "model.h"

namespace os2rc {

// The header constants the compiler itself needs (default styles, resource types, AF_* flags,
// WC_* classes); the preprocessor expands each into one line of its pseudo-file.
const std::vector<std::string>& HeaderSymbols();

// Reads the images of a file named by a script (one per size), relative to the script that names it.
using ImageReader = std::function<std::vector<Image>(const std::string& path, const Location& where)>;

// Throws Error at the first fault.
Script Parse(const std::vector<Token>& tokens, const std::map<std::string, std::vector<Token>>& symbols,
             const ImageReader& readImage);

}  // namespace os2rc
