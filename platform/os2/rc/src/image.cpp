#include "image.h"

#include <cstdint>

namespace os2rc {

namespace {

constexpr uint32_t kMaxSide = 1024;

struct Reader {
  const std::string& b;
  bool ok = true;
  uint32_t U(size_t at, int n) {
    if (at + n > b.size()) {
      ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
  }
};

// A bitmap described by the info header at `info`, its pixels at `bits`.
struct Bitmap {
  uint32_t cx = 0, cy = 0, bitCount = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  size_t bits = 0;
  bool topDown = false;
};

bool ReadInfo(Reader& r, size_t info, size_t bits, Bitmap& bm, std::string& error) {
  uint32_t cbFix = r.U(info, 4);
  uint32_t compression = 0, used = 0;
  size_t entry;
  if (cbFix == 12) {
    bm.cx = r.U(info + 4, 2);
    bm.cy = r.U(info + 6, 2);
    bm.bitCount = r.U(info + 10, 2);
    entry = 3;
  } else if (cbFix >= 16 && cbFix <= 124) {
    bm.cx = r.U(info + 4, 4);
    int32_t cy = static_cast<int32_t>(r.U(info + 8, 4));
    bm.topDown = cy < 0;
    bm.cy = cy < 0 ? 0u - static_cast<uint32_t>(cy) : static_cast<uint32_t>(cy);
    bm.bitCount = r.U(info + 14, 2);
    if (cbFix >= 20) compression = r.U(info + 16, 4);
    if (cbFix >= 36) used = r.U(info + 32, 4);
    entry = 4;
  } else {
    error = "unknown bitmap header";
    return false;
  }
  if (!r.ok) return error = "truncated bitmap header", false;
  if (compression != 0 && !(compression == 3 && bm.bitCount == 32)) return error = "compressed bitmaps are not supported", false;
  if (bm.bitCount != 1 && bm.bitCount != 4 && bm.bitCount != 8 && bm.bitCount != 24 && bm.bitCount != 32)
    return error = "bitmaps of " + std::to_string(bm.bitCount) + " bits per pixel are not supported", false;
  if (bm.cx == 0 || bm.cy == 0 || bm.cx > kMaxSide || bm.cy > 2 * kMaxSide) return error = "bad bitmap size", false;
  if (bm.bitCount <= 8) {
    uint32_t n = used && used < (1u << bm.bitCount) ? used : (1u << bm.bitCount);
    size_t at = info + cbFix;
    for (uint32_t i = 0; i < n; ++i) bm.palette.push_back(r.U(at + i * entry, 3));
    if (!r.ok) return error = "truncated palette", false;
  }
  bm.bits = bits;
  size_t stride = ((bm.cx * bm.bitCount + 31) / 32) * 4;
  if (bits + stride * bm.cy > r.b.size()) return error = "truncated bitmap", false;
  return true;
}

// The pixel (x, y), y counted from the top, as 0xRRGGBB.
uint32_t Pixel(Reader& r, const Bitmap& bm, uint32_t x, uint32_t y) {
  size_t stride = ((bm.cx * bm.bitCount + 31) / 32) * 4;
  uint32_t row = bm.topDown ? y : bm.cy - 1 - y;
  size_t at = bm.bits + stride * row;
  switch (bm.bitCount) {
    case 24: return r.U(at + x * 3, 3);
    case 32: return r.U(at + x * 4, 4) & 0xFFFFFF;
    default: {
      uint32_t bit = x * bm.bitCount;
      uint32_t byte = r.U(at + bit / 8, 1);
      uint32_t index = (byte >> (8 - bm.bitCount - bit % 8)) & ((1u << bm.bitCount) - 1);
      return index < bm.palette.size() ? bm.palette[index] : 0;
    }
  }
}

bool Plain(Reader& r, std::vector<Image>& out, std::string& error) {
  Bitmap bm;
  if (!ReadInfo(r, 14, r.U(10, 4), bm, error)) return false;
  Image image;
  image.cx = static_cast<uint16_t>(bm.cx);
  image.cy = static_cast<uint16_t>(bm.cy);
  for (uint32_t y = 0; y < bm.cy; ++y)
    for (uint32_t x = 0; x < bm.cx; ++x) {
      uint32_t p = Pixel(r, bm, x, y);
      uint32_t alpha = bm.bitCount == 32 ? r.U(bm.bits + (((bm.cx * 32 + 31) / 32) * 4) * (bm.topDown ? y : bm.cy - 1 - y) + x * 4 + 3, 1) : 0xFF;
      image.pixels.push_back((alpha << 24) | p);
    }
  out.push_back(std::move(image));
  return true;
}

// An OS/2 icon or pointer at `at`: a mask bitmap of twice the height (the XOR mask in the lower
// half, the AND mask in the upper one) and, for colour ones, a colour bitmap after it.
bool Icon(Reader& r, size_t at, std::vector<Image>& out, std::string& error) {
  uint32_t type = r.U(at, 2);
  bool colour = type == 0x4943 /* CI */ || type == 0x5043 /* CP */;
  Bitmap mask;
  if (!ReadInfo(r, at + 14, r.U(at + 10, 4), mask, error)) return false;
  if (mask.bitCount != 1 || mask.cy % 2) return error = "an icon's mask has one bit per pixel and two halves", false;
  uint32_t cy = mask.cy / 2;
  Bitmap colours;
  if (colour) {
    size_t next = at + 14 + r.U(at + 14, 4) + (r.U(at + 14, 4) == 12 ? 6 : 8);
    if (!ReadInfo(r, next + 14, r.U(next + 10, 4), colours, error)) return false;
    if (colours.cx != mask.cx || colours.cy != cy) return error = "an icon's colours and mask differ in size", false;
  }
  Image image;
  image.cx = static_cast<uint16_t>(mask.cx);
  image.cy = static_cast<uint16_t>(cy);
  for (uint32_t y = 0; y < cy; ++y)
    for (uint32_t x = 0; x < mask.cx; ++x) {
      bool andBit = Pixel(r, mask, x, y) != 0;
      bool xorBit = Pixel(r, mask, x, y + cy) != 0;
      uint32_t p;
      if (andBit)
        p = xorBit ? 0xFF000000u : 0;  // inverted screen shown as black; otherwise transparent
      else
        p = 0xFF000000u | (colour ? Pixel(r, colours, x, y) : (xorBit ? 0xFFFFFF : 0));
      image.pixels.push_back(p);
    }
  out.push_back(std::move(image));
  return true;
}

}  // namespace

std::vector<Image> DecodeImages(const std::string& bytes, std::string& error) {
  Reader r{bytes};
  std::vector<Image> out;
  uint32_t type = r.U(0, 2);
  bool done = false;
  switch (type) {
    case 0x4D42:  // BM
      done = Plain(r, out, error);
      break;
    case 0x4943: case 0x5043: case 0x4349: case 0x5450:  // CI CP IC PT
      done = Icon(r, 0, out, error);
      break;
    case 0x4142: {  // BA: a chain of headers, one image per display size
      size_t at = 0;
      for (int n = 0; n < 64; ++n) {
        if (r.U(at, 2) != 0x4142) return error = "broken bitmap array", std::vector<Image>{};
        uint32_t next = r.U(at + 6, 4);
        size_t image = at + 14;
        uint32_t inner = r.U(image, 2);
        if (inner == 0x4D42) {
          Bitmap bm;
          if (!ReadInfo(r, image + 14, r.U(image + 10, 4), bm, error)) return {};
          Image im;
          im.cx = static_cast<uint16_t>(bm.cx);
          im.cy = static_cast<uint16_t>(bm.cy);
          for (uint32_t y = 0; y < bm.cy; ++y)
            for (uint32_t x = 0; x < bm.cx; ++x) im.pixels.push_back(0xFF000000u | Pixel(r, bm, x, y));
          out.push_back(std::move(im));
        } else if (!Icon(r, image, out, error)) {
          return {};
        }
        if (next == 0) break;
        if (next <= at || next >= bytes.size()) return error = "broken bitmap array", std::vector<Image>{};
        at = next;
      }
      done = true;
      break;
    }
    default:
      error = "not a bitmap, icon or pointer file";
  }
  if (!done || !r.ok) {
    if (error.empty()) error = "truncated image file";
    return {};
  }
  return out;
}

}  // namespace os2rc
