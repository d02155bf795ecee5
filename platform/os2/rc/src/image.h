// Images for ICON, POINTER and BITMAP statements: a bitmap file (BMP: the OS/2 1.x, 2.x and
// Windows headers, 1 to 32 bits per pixel, uncompressed) or an OS/2 icon or pointer file
// (colour or mono, alone or in a bitmap array: one image per size).
#pragma once

#include <string>
#include <vector>

#include "model.h"

namespace os2rc {

// The images of the file's bytes, or an empty vector with `error` set.
std::vector<Image> DecodeImages(const std::string& bytes, std::string& error);

}  // namespace os2rc
