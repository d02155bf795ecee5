// The resources of one script, as the layer's tables will hold them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace os2rc {

struct PresParam {
  uint32_t id = 0;
  uint32_t value = 0;
  std::optional<std::string> text;  // a font name and size; otherwise the value counts
};

struct DialogItem {
  uint16_t id = 0;
  std::optional<std::string> className;  // a registered class; otherwise classId
  uint32_t classId = 0;                  // the value of a WC_* constant
  std::string text;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t createFlags = 0;
  std::vector<PresParam> presParams;
};

struct Dialog {
  uint16_t codepage = 850;
  uint16_t idFocus = 0;
  std::vector<DialogItem> items;  // items[0] is the frame
};

struct MenuItem {
  uint16_t level = 0;
  uint16_t id = 0;
  uint16_t style = 0;
  uint16_t attribute = 0;
  std::optional<std::string> text;
};

struct Accel {
  uint16_t flags = 0;
  uint16_t key = 0;
  uint16_t cmd = 0;
};

struct AccelTable {
  uint16_t codepage = 850;
  std::vector<Accel> entries;
};

struct StringEntry {
  uint32_t id = 0;
  std::string text;
};

struct Image {
  uint16_t cx = 0, cy = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom
};

struct Resource {
  enum class Kind { Dialog, Menu, AccelTable, Pointer, Bitmap, Words } kind = Kind::Dialog;
  uint32_t type = 0;  // RT_*
  uint32_t id = 0;
  Dialog dialog;
  std::vector<MenuItem> menu;
  AccelTable accel;
  std::vector<Image> images;
  std::vector<uint16_t> words;  // help tables and subtables
};

struct Script {
  std::vector<Resource> resources;  // in script order
  std::vector<StringEntry> strings;  // every STRINGTABLE, merged: string table 0
};

}  // namespace os2rc
