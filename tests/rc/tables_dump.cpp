/*
 * Turns one registered resource into text that two runs can compare as plain strings. DumpResource
 * looks the table up, writes a head line and picks the layout by resource type. Small helpers
 * format numbers, strings and window classes so that distinct values stay distinct in the text. A
 * failed lookup or an unknown type also gives a line, so it shows up as a difference.
 */
#include "tables_dump.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string Hex(uint64_t v) {
  // Room for "0x", sixteen digits and the terminator, 19 bytes in all.
  char b[24];
  std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
  return b;
}

std::string Text(PCSZ s) {
  // A null pointer gives NULL without quotes and an empty string gives "", so the two differ in
  // the dump.
  if (!s) return "NULL";
  std::string out = "\"";
  for (const char* p = s; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Quotes, backslashes, control bytes and bytes from 0x7f up become hex escapes: a line feed is
    // written \x0a and the entry stays on one line.
    if (c < 0x20 || c == '"' || c == '\\' || c >= 0x7f) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A class is a WC_* constant (a small number in a pointer) or a registered name.
std::string Class(PCSZ s) {
  auto v = reinterpret_cast<uintptr_t>(s);
  // This test comes before Text, which would read memory at the constant's value. 0xffff0003 is
  // printed as a number; other values are taken as string pointers.
  if ((v >> 16) == 0xffff) return "class " + Hex(v);
  return "class " + Text(s);
}

std::string Dialog(const DLGTEMPLATEDEF* d) {
  std::string out = "codepage " + std::to_string(d->codepage) + " focus " + std::to_string(d->idFocus) + " items " +
                    std::to_string(d->cItems) + "\n";
  for (ULONG i = 0; i < d->cItems; ++i) {
    const DLGITEMDEF& it = d->aItems[i];
    out += "  id " + std::to_string(it.id) + " " + Class(it.pszClass) + " text " + Text(it.pszText) + " style " +
           Hex(it.flStyle) + " at " + std::to_string(it.x) + "," + std::to_string(it.y) + " size " +
           std::to_string(it.cx) + "," + std::to_string(it.cy) + " flags " + Hex(it.flCreateFlags) + "\n";
    // Presentation parameters follow their item, indented two spaces deeper, so each stays tied to
    // its control.
    for (ULONG p = 0; p < it.cPresParams; ++p)
      out += "    presparam " + std::to_string(it.aPresParams[p].id) + " " + Hex(it.aPresParams[p].ulValue) + " " +
             Text(it.aPresParams[p].pszValue) + "\n";
  }
  return out;
}

}  // namespace

std::string DumpResource(HMODULE hmod, ULONG type, ULONG id) {
  const void* data = nullptr;
  std::string head = "resource " + std::to_string(type) + " " + std::to_string(id) + ": ";
  // A lookup that succeeds with a null table counts as missing too, so the casts below have data
  // to read.
  if (LxQueryResource(hmod, type, id, &data) != NO_ERROR || !data) return head + "missing\n";
  std::string out = head;
  switch (type) {
    case RT_DIALOG:
      return out + Dialog(static_cast<const DLGTEMPLATEDEF*>(data));
    case RT_MENU: {
      auto m = static_cast<const MENUDEF*>(data);
      out += "items " + std::to_string(m->cItems) + "\n";
      for (ULONG i = 0; i < m->cItems; ++i) {
        const MENUITEMDEF& it = m->aItems[i];
        out += "  level " + std::to_string(it.level) + " id " + std::to_string(it.id) + " style " + Hex(it.afStyle) +
               " attribute " + Hex(it.afAttribute) + " text " + Text(it.pszText) + "\n";
      }
      return out;
    }
    case RT_ACCELTABLE: {
      auto a = static_cast<const ACCELTABLEDEF*>(data);
      out += "codepage " + std::to_string(a->codepage) + " entries " + std::to_string(a->cAccel) + "\n";
      for (ULONG i = 0; i < a->cAccel; ++i)
        out += "  flags " + Hex(a->aaccel[i].fs) + " key " + Hex(a->aaccel[i].key) + " cmd " +
               std::to_string(a->aaccel[i].cmd) + "\n";
      return out;
    }
    case RT_STRING: {
      auto s = static_cast<const STRINGTABLEDEF*>(data);
      out += "strings " + std::to_string(s->cStrings) + "\n";
      for (ULONG i = 0; i < s->cStrings; ++i)
        out += "  " + std::to_string(s->aStrings[i].id) + " " + Text(s->aStrings[i].pszText) + "\n";
      return out;
    }
    // Both help types share one word-array layout; the type in the head line tells them apart.
    case RT_HELPTABLE:
    case RT_HELPSUBTABLE: {
      auto w = static_cast<const HELPWORDSDEF*>(data);
      out += "words";
      for (ULONG i = 0; i < w->cWords; ++i) out += " " + std::to_string(w->aWords[i]);
      return out + "\n";
    }
    case RT_POINTER:
    case RT_BITMAP: {
      auto icon = static_cast<const ICONDEF*>(data);
      out += "images " + std::to_string(icon->cImages) + "\n";
      for (ULONG i = 0; i < icon->cImages; ++i) {
        const ICONIMAGEDEF& im = icon->aImages[i];
        uint64_t sum = 1469598103934665603ull;  // FNV-1a of the pixels
        // Pixels are folded in one after another, so their order counts as well as their values. A
        // 32x32 image takes 1024 steps and still prints as one number.
        for (ULONG k = 0; k < ULONG(im.cx) * im.cy; ++k) sum = (sum ^ im.aPixels[k]) * 1099511628211ull;
        out += "  " + std::to_string(im.cx) + "x" + std::to_string(im.cy) + " pixels " + Hex(sum) + "\n";
      }
      return out;
    }
    default:
      return out + "of unknown type\n";
  }
}
