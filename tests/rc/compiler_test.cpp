// The resource compiler on scripts written to a temporary directory and run through the real
// C preprocessor: what each statement makes, the errors of bad scripts, and malformed input.
#include <gtest/gtest.h>

#include <os2.h>

#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "compiler.h"
#include "image.h"
#include "testfiles.h"

namespace {

class Compiler : public ::testing::Test {
 protected:
  // The resources of `text`, or none with `error` set.
  bool Read(const std::string& text, os2rc::Script& script, std::string& error, const std::string& name = "t.rc") {
    testfiles::WriteFile(dir_ / name, text);
    os2rc::PreprocessOptions options;
    options.command = TARNVEL_C_COMPILER;
    options.includes = {OS2_INCLUDE_DIR, dir_.path()};
    options.wrapper = dir_ / "wrapper.rcpp";
    return os2rc::Read(dir_ / name, options, script, error);
  }
  os2rc::Script Good(const std::string& text) {
    os2rc::Script script;
    std::string error;
    EXPECT_TRUE(Read(text, script, error)) << error;
    return script;
  }
  const os2rc::Resource* Find(const os2rc::Script& s, ULONG type, ULONG id) {
    for (const auto& r : s.resources)
      if (r.type == type && r.id == id) return &r;
    ADD_FAILURE() << "no resource " << type << " " << id;
    return nullptr;
  }

  testfiles::TempDir dir_{"rc"};
};

constexpr const char* kHead = "#include <os2.h>\n";

TEST_F(Compiler, DialogStatementsGiveTheirClassesAndDefaultStyles) {
  os2rc::Script s = Good(std::string(kHead) + R"(
#define IDD_MAIN 10
DLGTEMPLATE IDD_MAIN LOADONCALL MOVEABLE DISCARDABLE
BEGIN
  DIALOG "Title", IDD_MAIN, 1, 2, 100, 80, FS_NOBYTEALIGN | FS_DLGBORDER | WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS,
         FCF_TITLEBAR | FCF_SYSMENU
  BEGIN
    DEFPUSHBUTTON "~OK", DID_OK, 4, 4, 40, 14
    PUSHBUTTON "Cancel", DID_CANCEL, 48, 4, 40, 14, NOT WS_TABSTOP | BS_HELP
    ENTRYFIELD "abc", 11, 4, 30, 80, 8, ES_MARGIN
    LTEXT "Name:", -1, 4, 40, 30, 8
    CTEXT "c", 12, 4, 50, 30, 8
    GROUPBOX "Box", 13, 2, 2, 96, 60
    AUTOCHECKBOX "Check", 14, 4, 60, 50, 10
    AUTORADIOBUTTON "Radio", 15, 4, 70, 50, 10
    LISTBOX 16, 50, 20, 40, 30, WS_GROUP
    COMBOBOX "", 17, 50, 10, 40, 30
    ICON 3, 18, 90, 70, 0, 0
    CONTROL "Own", 19, -5, -6, 7, 8, "MyClass", WS_VISIBLE | 0x40
      CTLDATA 8, 0, "x", 0xFFFF
      PRESPARAMS PP_FOREGROUNDCOLOR, 0x00FF00
      PRESPARAMS PP_FONTNAMESIZE, "10.Helv"
  END
END
)");
  const os2rc::Resource* r = Find(s, RT_DIALOG, 10);
  ASSERT_NE(r, nullptr);
  const auto& items = r->dialog.items;
  ASSERT_EQ(items.size(), 13u);
  auto cls = [](PCSZ wc) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(wc)); };
  struct Want {
    uint16_t id;
    PCSZ wc;
    uint32_t style;
    const char* text;
  };
  const Want want[] = {
      {10, WC_FRAME, FS_NOBYTEALIGN | FS_DLGBORDER | WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS, "Title"},
      {DID_OK, WC_BUTTON, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE, "~OK"},
      {DID_CANCEL, WC_BUTTON, BS_PUSHBUTTON | BS_HELP | WS_VISIBLE, "Cancel"},
      {11, WC_ENTRYFIELD, ES_LEFT | ES_MARGIN | WS_TABSTOP | WS_VISIBLE, "abc"},
      {0xFFFF, WC_STATIC, SS_TEXT | DT_LEFT | DT_TOP | WS_GROUP | WS_VISIBLE, "Name:"},
      {12, WC_STATIC, SS_TEXT | DT_CENTER | DT_TOP | WS_GROUP | WS_VISIBLE, "c"},
      {13, WC_STATIC, SS_GROUPBOX | WS_GROUP | WS_VISIBLE, "Box"},
      {14, WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, "Check"},
      {15, WC_BUTTON, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_VISIBLE, "Radio"},
      {16, WC_LISTBOX, WS_TABSTOP | WS_VISIBLE | WS_GROUP, ""},
      {17, WC_COMBOBOX, CBS_SIMPLE | WS_TABSTOP | WS_VISIBLE, ""},
      {18, WC_STATIC, SS_ICON | WS_VISIBLE, "#3"},
  };
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].id, want[i].id);
    EXPECT_FALSE(items[i].className);
    EXPECT_EQ(items[i].classId, cls(want[i].wc));
    EXPECT_EQ(items[i].style, want[i].style);
    EXPECT_EQ(items[i].text, want[i].text);
  }
  EXPECT_EQ(items[0].createFlags, FCF_TITLEBAR | FCF_SYSMENU);
  EXPECT_EQ(items[0].x, 1);
  EXPECT_EQ(items[0].cy, 80);
  const auto& own = items[12];
  EXPECT_EQ(own.className.value_or(""), "MyClass");
  EXPECT_EQ(own.style, WS_VISIBLE | 0x40u);
  EXPECT_EQ(own.x, -5);
  EXPECT_EQ(own.y, -6);
  ASSERT_EQ(own.presParams.size(), 2u);
  EXPECT_EQ(own.presParams[0].value, 0x00FF00u);
  EXPECT_EQ(own.presParams[1].text.value_or(""), "10.Helv");
}

TEST_F(Compiler, MenusNestByLevel) {
  os2rc::Script s = Good(std::string(kHead) + R"(
MENU 1
{
  SUBMENU "~File", 10
  {
    MENUITEM "~Open...\tCtrl+O", 11
    MENUITEM SEPARATOR
    SUBMENU "~Recent", 12, MIS_TEXT, MIA_DISABLED
    {
      MENUITEM "a", 13, MIS_BREAK, MIA_CHECKED
    }
  }
  MENUITEM "~Help", 20, MIS_HELP
}
)");
  const os2rc::Resource* r = Find(s, RT_MENU, 1);
  ASSERT_NE(r, nullptr);
  struct Want {
    uint16_t level, id, style, attribute;
    const char* text;
  };
  const Want want[] = {
      {0, 10, MIS_TEXT | MIS_SUBMENU, 0, "~File"},
      {1, 11, MIS_TEXT, 0, "~Open...\tCtrl+O"},
      {1, 0xFFFF, MIS_SEPARATOR, 0, nullptr},
      {1, 12, MIS_TEXT | MIS_SUBMENU, MIA_DISABLED, "~Recent"},
      {2, 13, MIS_TEXT | MIS_BREAK, MIA_CHECKED, "a"},
      {0, 20, MIS_TEXT | MIS_HELP, 0, "~Help"},
  };
  ASSERT_EQ(r->menu.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    const auto& m = r->menu[i];
    EXPECT_EQ(m.level, want[i].level);
    EXPECT_EQ(m.id, want[i].id);
    EXPECT_EQ(m.style, want[i].style);
    EXPECT_EQ(m.attribute, want[i].attribute);
    EXPECT_EQ(m.text.has_value(), want[i].text != nullptr);
    if (want[i].text) {
      EXPECT_EQ(*m.text, want[i].text);
    }
  }
}

TEST_F(Compiler, AcceleratorsStringsAndHelpTables) {
  os2rc::Script s = Good(std::string(kHead) + R"(
CODEPAGE 437
ACCELTABLE 1
BEGIN
  "g", 101, ALT
  VK_F3, 102, VIRTUALKEY
  "x", 103, CHAR, CONTROL, SHIFT
  "ä", 104
  65, 105
END
STRINGTABLE
BEGIN
  1, "one\ttab"
  2 "say ""hi"""
END
STRINGTABLE { 3, "three" "joined" }
HELPTABLE 1000
BEGIN
  HELPITEM 1, 2000, 2100
END
HELPSUBTABLE 2000 SUBITEMSIZE 3
BEGIN
  HELPSUBITEM 10, 2110, 7
END
)");
  const os2rc::Resource* a = Find(s, RT_ACCELTABLE, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->accel.codepage, 437);
  struct Want {
    uint16_t flags, key, cmd;
  };
  const Want want[] = {{AF_CHAR | AF_ALT, 'g', 101},
                       {AF_VIRTUALKEY, VK_F3, 102},
                       {AF_CHAR | AF_CONTROL | AF_SHIFT, 'x', 103},
                       {AF_CHAR, 0xE4, 104},
                       {AF_CHAR, 65, 105}};
  ASSERT_EQ(a->accel.entries.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(a->accel.entries[i].flags, want[i].flags) << i;
    EXPECT_EQ(a->accel.entries[i].key, want[i].key) << i;
    EXPECT_EQ(a->accel.entries[i].cmd, want[i].cmd) << i;
  }
  ASSERT_EQ(s.strings.size(), 3u);
  EXPECT_EQ(s.strings[0].text, "one\ttab");
  EXPECT_EQ(s.strings[1].text, "say \"hi\"");
  EXPECT_EQ(s.strings[2].text, "threejoined");
  const os2rc::Resource* h = Find(s, RT_HELPTABLE, 1000);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->words, (std::vector<uint16_t>{1, 2000, 0xFFFF, 2100, 0}));
  const os2rc::Resource* sub = Find(s, RT_HELPSUBTABLE, 2000);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->words, (std::vector<uint16_t>{3, 10, 2110, 7, 0}));
}

// The program's own ids come from its headers and from dialogs it includes the PM way.
TEST_F(Compiler, IdsFromHeadersConditionalsAndRcinclude) {
  testfiles::WriteFile(dir_ / "ids.h", "#define IDD_ABOUT 300\n#define ID_TEXT (IDD_ABOUT + 1)\nint ignored(void);\n");
  testfiles::WriteFile(dir_ / "about.dlg",
                       "DLGINCLUDE 1 \"ids.h\"\n"
                       "DLGTEMPLATE IDD_ABOUT\nBEGIN\n  DIALOG \"About\", IDD_ABOUT, 0, 0, 10, 10\n"
                       "  BEGIN\n    LTEXT \"v\", ID_TEXT, 0, 0, 5, 5\n  END\nEND\n");
  os2rc::Script s = Good(std::string(kHead) + "#include \"ids.h\"\n#ifdef IDD_ABOUT\nrcinclude about.dlg\n#else\n"
                         "syntax error here\n#endif\n");
  const os2rc::Resource* r = Find(s, RT_DIALOG, 300);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dialog.items.at(1).id, 301);
}

// Scripts as PM's samples and its dialog editor write them: window templates of a frame and
// its client, a template whose outer window is a WINDOW of class WC_FRAME, lower-case keywords
// and options, "^x" accelerators and strings continued on the next line.
TEST_F(Compiler, SampleStyleTemplates) {
  os2rc::Script s = Good(std::string(kHead) + R"(
WINDOWTEMPLATE 1 preload moveable
BEGIN
  FRAME "Main", 1, 10, 20, 200, 100, FS_BORDER, FCF_TITLEBAR | FCF_SYSMENU
  BEGIN
    WINDOW "", FID_CLIENT, 0, 0, 200, 100, "MyClient", WS_VISIBLE | 0x10
  END
END
DLGTEMPLATE 2 LOADONCALL MOVEABLE DISCARDABLE
begin
  WINDOW "", 2, 0, 0, 50, 50, WC_FRAME, WS_VISIBLE | FS_NOBYTEALIGN
  begin
    CONTROL "", 97, 13, 9, 30, 20, WC_LISTBOX, WS_TABSTOP | WS_VISIBLE
    CONTROL 5, 98, 1, 1, 16, 16, WC_STATIC, SS_ICON | WS_VISIBLE
  end
end
WINDOWTEMPLATE 3 { FRAME "Bare", 3, 0, 0, 10, 10 }
ACCELTABLE 1
BEGIN
  "^s", 101
  "^", 102
END
STRINGTABLE
BEGIN
  1, "first half, "
     "second half"
END
)");
  const os2rc::Resource* w = Find(s, RT_DIALOG, 1);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->dialog.items.size(), 2u);
  const auto& frame = w->dialog.items[0];
  EXPECT_EQ(frame.classId, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(WC_FRAME)));
  EXPECT_EQ(frame.text, "Main");
  EXPECT_EQ(frame.style, FS_BORDER);
  EXPECT_EQ(frame.createFlags, FCF_TITLEBAR | FCF_SYSMENU);
  const auto& client = w->dialog.items[1];
  EXPECT_EQ(client.id, FID_CLIENT);
  EXPECT_EQ(client.className.value_or(""), "MyClient");
  EXPECT_EQ(client.style, WS_VISIBLE | 0x10u);

  const os2rc::Resource* d = Find(s, RT_DIALOG, 2);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->dialog.items.size(), 3u);
  EXPECT_EQ(d->dialog.items[0].style, WS_VISIBLE | FS_NOBYTEALIGN);
  EXPECT_EQ(d->dialog.items[1].classId, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(WC_LISTBOX)));
  EXPECT_EQ(d->dialog.items[2].text, "#5");

  const os2rc::Resource* bare = Find(s, RT_DIALOG, 3);
  ASSERT_NE(bare, nullptr);
  ASSERT_EQ(bare->dialog.items.size(), 1u);
  EXPECT_EQ(bare->dialog.items[0].style, WS_VISIBLE);

  const os2rc::Resource* a = Find(s, RT_ACCELTABLE, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->accel.entries.size(), 2u);
  EXPECT_EQ(a->accel.entries[0].flags, AF_CHAR | AF_CONTROL);
  EXPECT_EQ(a->accel.entries[0].key, 's');
  EXPECT_EQ(a->accel.entries[1].flags, AF_CHAR);
  EXPECT_EQ(a->accel.entries[1].key, '^');
  ASSERT_EQ(s.strings.size(), 1u);
  EXPECT_EQ(s.strings[0].text, "first half, second half");
}

// A 2x2 24-bit bitmap and a 2x2 OS/2 colour icon with one transparent pixel.
std::string Bmp24() {
  std::string b = "BM";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { b += static_cast<char>(v); b += static_cast<char>(v >> 8); };
  u32(14 + 40 + 16); u16(0); u16(0); u32(54);
  u32(40); u32(2); u32(2); u16(1); u16(24); u32(0); u32(16); u32(0); u32(0); u32(0); u32(0);
  // Bottom row first: blue, green; then the top row: red, white. Rows pad to 4 bytes.
  b += std::string("\xff\x00\x00\x00\xff\x00\x00\x00", 8);
  b += std::string("\x00\x00\xff\xff\xff\xff\x00\x00", 8);
  return b;
}

// The same four colours as an OS/2 colour icon whose top left pixel is transparent.
std::string ColourIcon(uint32_t base = 0) {
  std::string b;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { b += static_cast<char>(v); b += static_cast<char>(v >> 8); };
  b += "CI"; u32(26); u16(0); u16(0); u32(base + 58);           // the mask's file header
  u32(12); u16(2); u16(4); u16(1); u16(1);                       // 2x(2+2), one bit per pixel
  b += std::string("\x00\x00\x00\xff\xff\xff", 6);               // black, white
  b += "CI"; u32(26); u16(0); u16(0); u32(base + 74);           // the colours' file header
  u32(12); u16(2); u16(2); u16(1); u16(24);
  // Mask rows from the bottom: the XOR half, then the AND half with the top left pixel set.
  b += std::string(8, '\0') + std::string(4, '\0') + std::string("\x80\x00\x00\x00", 4);
  b += std::string("\xff\x00\x00\x00\xff\x00\x00\x00", 8);
  b += std::string("\x00\x00\xff\xff\xff\xff\x00\x00", 8);
  return b;
}

TEST(Images, AnOs2IconKeepsItsMask) {
  std::string error;
  std::vector<os2rc::Image> images = os2rc::DecodeImages(ColourIcon(), error);
  ASSERT_EQ(images.size(), 1u) << error;
  EXPECT_EQ(images[0].pixels, (std::vector<uint32_t>{0x00000000u, 0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u}));
}

// Two sizes in a bitmap array: a header before each icon, the offsets counted from the file's start.
TEST(Images, ABitmapArrayGivesAnImagePerEntry) {
  auto header = [](uint32_t next) {
    std::string b = "BA";
    for (uint32_t v : {40u, next}) for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
    return b + std::string(4, '\0');
  };
  const size_t icon = ColourIcon().size();
  std::string file = header(uint32_t(14 + icon)) + ColourIcon(14);
  file += header(0) + ColourIcon(uint32_t(file.size() + 14));
  std::string error;
  std::vector<os2rc::Image> images = os2rc::DecodeImages(file, error);
  ASSERT_EQ(images.size(), 2u) << error;
  EXPECT_EQ(images[0].pixels, images[1].pixels);
  EXPECT_EQ(images[1].pixels[1], 0xFFFFFFFFu);
}

TEST_F(Compiler, BitmapsAndIconsFromFiles) {
  testfiles::WriteFile(dir_ / "four.bmp", Bmp24());
  ASSERT_EQ(mkdir((dir_ / "Res").c_str(), 0755), 0);
  testfiles::WriteFile(dir_ / "Res/Four.bmp", Bmp24());
  // As scripts written for the platform name files: any case, '\\' between folders.
  os2rc::Script s =
      Good(std::string(kHead) + "BITMAP 5 four.bmp\nPOINTER 6 \"four.bmp\"\nBITMAP 7 res\\FOUR.BMP\n");
  const os2rc::Resource* r = Find(s, RT_BITMAP, 5);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->images.size(), 1u);
  EXPECT_EQ(r->images[0].pixels,
            (std::vector<uint32_t>{0xFFFF0000u, 0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u}));
  EXPECT_NE(Find(s, RT_POINTER, 6), nullptr);
  const os2rc::Resource* other = Find(s, RT_BITMAP, 7);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->images.at(0).pixels, r->images[0].pixels);
}

TEST_F(Compiler, BadScriptsNameTheirLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"MENU 1\nBEGIN\n  MENUITEM \"a\" 2\nEND\n", "t.rc:4: expected ','"},
      {"MENU 1\nBEGIN\n  MENUITEM \"a\", 2\n", "missing END"},
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\", 1, 0, 0, 1, 1\n BEGIN\n  BUTTON \"b\", 2, 0, 0, 1, 1\n END\nEND\n",
       "t.rc:6: unknown control statement BUTTON"},
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\", 1, 0, 0, 1, 1\n BEGIN\n  LTEXT \"b\", IDX, 0, 0, 1, 1\n END\nEND\n",
       "t.rc:6: IDX is not defined"},
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\", 1, 0, 0, 40000, 1\n BEGIN\n END\nEND\n", "t.rc:4: cx out of range"},
      {"STRINGTABLE\nBEGIN\n 1, \"a\"\n 1, \"b\"\nEND\n", "t.rc:5: string 1 is defined twice"},
      {"STRINGTABLE\nBEGIN\n 1, \"unterminated\nEND\n", "t.rc:4: missing closing \""},
      {"ACCELTABLE 1\nBEGIN\n \"ab\", 2\nEND\n", "t.rc:4: an accelerator key in quotes is one character"},
      {"ACCELTABLE 1\nBEGIN\n \"a\", 2, META\nEND\n", "t.rc:4: expected an accelerator option"},
      {"MENU 1 { MENUITEM \"a\", 1 }\nMENU 1 { MENUITEM \"b\", 2 }\n", "t.rc:3: resource 1 of this type is defined twice"},
      {"HELPSUBTABLE 1\nBEGIN\n HELPSUBITEM 1, 2, 3\nEND\n", "t.rc:4: a subitem has 2 words, this one 3"},
      {"BITMAP 1 missing.bmp\n", "t.rc:2: missing.bmp: no such file"},
      {"RCDATA 1 { 1 }\n", "t.rc:2: unknown statement RCDATA"},
      {"MENU 1 { MENUITEM \"a\", 1 / 0 }\n", "t.rc:2: division by zero"},
      {"MENU 1 { MENUITEM \"a\", 0x }\n", "t.rc:2: a hexadecimal number needs digits"},
      {"WINDOWTEMPLATE 1\nBEGIN\n WINDOW \"x\", 1, 0, 0, 1, 1, WC_BUTTON\nEND\n",
       "t.rc:4: the outer window of a template is a frame"},
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\", 1, 0, 0, 1, 1\n BEGIN\n  FRAME \"f\", 2, 0, 0, 1, 1\n END\nEND\n",
       "t.rc:6: a frame inside a dialog is not supported"},
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\", 1, 0, 0, 1, 1\nEND\n", "t.rc:5: expected BEGIN"},
  };
  for (const auto& c : cases) {
    os2rc::Script s;
    std::string error;
    EXPECT_FALSE(Read(std::string(kHead) + c.script, s, error)) << c.script;
    EXPECT_NE(error.find(c.message), std::string::npos) << "script:\n" << c.script << "error: " << error;
  }
}

// Malformed scripts made by cutting and changing a good one: each is read or refused with a
// message that names a line, and none crashes the compiler.
TEST_F(Compiler, MalformedScriptsAreRefusedWithALine) {
  const std::string good = std::string(kHead) + R"(
DLGTEMPLATE 1
BEGIN
  DIALOG "x", 1, 0, 0, 100, 100, WS_VISIBLE, FCF_TITLEBAR
  BEGIN
    CONTROL "a", 2, 1, 2, 3, 4, WC_BUTTON, BS_PUSHBUTTON | NOT WS_GROUP
      PRESPARAMS PP_FONTNAMESIZE, "8.Helv"
    LISTBOX 3, 1, 2, 3, 4
  END
END
MENU 2 { SUBMENU "~F", 10 { MENUITEM "~a\tF1", 11, MIS_TEXT, MIA_CHECKED } }
ACCELTABLE 2 { VK_F1, 11, VIRTUALKEY, SHIFT }
STRINGTABLE { 1, "s\x41" }
HELPSUBTABLE 3 { HELPSUBITEM 1, 2 }
)";
  std::mt19937 random(2027);
  const std::string alphabet = "\"',{}()|~-+*/%<>0x9AZ_ \n\\";
  for (int round = 0; round < 300; ++round) {
    std::string text = good;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      size_t at = random() % text.size();
      switch (random() % 4) {
        case 0: text.erase(at, 1 + random() % 8); break;
        case 1: text[at] = alphabet[random() % alphabet.size()]; break;
        case 2: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
        case 3: text.resize(at); break;
      }
    }
    os2rc::Script s;
    std::string error;
    if (!Read(text, s, error)) {
      bool named = error.find("t.rc:") != std::string::npos || error.find("preprocessor failed") != std::string::npos;
      EXPECT_TRUE(named) << "round " << round << ": " << error;
    }
  }
}

TEST(Images, MalformedFilesAreRefused) {
  const std::string good[] = {Bmp24(), ColourIcon()};
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = good[round % 2];
    if (round % 3 == 0) bytes.resize(random() % bytes.size());
    for (int e = 0; e < 3 && !bytes.empty(); ++e) bytes[random() % bytes.size()] = static_cast<char>(random());
    std::string error;
    std::vector<os2rc::Image> images = os2rc::DecodeImages(bytes, error);
    if (images.empty()) {
      EXPECT_FALSE(error.empty());
    }
    for (const auto& im : images) EXPECT_EQ(im.pixels.size(), size_t(im.cx) * im.cy);
  }
}

}  // namespace
