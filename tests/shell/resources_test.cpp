// The main window's resources as the program registers them.
#include <gtest/gtest.h>

#include <os2.h>

#include <cstring>
#include <map>
#include <string>

#include "main_res.h"

namespace {

std::map<ULONG, std::string> Strings() {
  const void* data = nullptr;
  std::map<ULONG, std::string> strings;
  if (LxQueryResource(NULLHANDLE, RT_STRING, 0, &data) != NO_ERROR) return strings;
  auto* table = static_cast<const STRINGTABLEDEF*>(data);
  for (ULONG i = 0; i < table->cStrings; i++) strings[table->aStrings[i].id] = table->aStrings[i].pszText;
  return strings;
}

}  // namespace

// The other strings are seen through the program's behaviour; the credit line's length is not.
TEST(Resources, TheCreditLineIsItsTwoStringsJoinedWithinOneBuffer) {
  std::map<ULONG, std::string> strings = Strings();
  ASSERT_TRUE(strings.count(STR_CREDIT1) && strings.count(STR_CREDIT2));
  // 14 and 17 characters, drawn joined from one 64-byte buffer.
  EXPECT_EQ(strings[STR_CREDIT1].size(), 14u) << strings[STR_CREDIT1];
  EXPECT_EQ(strings[STR_CREDIT2].size(), 17u) << strings[STR_CREDIT2];
  EXPECT_LT((strings[STR_CREDIT1] + strings[STR_CREDIT2]).size(), 64u);
}

TEST(Resources, IconHasItsTwoSizesWithAShapeOnATransparentGround) {
  const void* data = nullptr;
  ASSERT_EQ(LxQueryResource(NULLHANDLE, RT_POINTER, 1, &data), ULONG(NO_ERROR));
  auto* icon = static_cast<const ICONDEF*>(data);
  ASSERT_EQ(icon->cImages, 2u);
  for (ULONG i = 0; i < icon->cImages; i++) {
    const ICONIMAGEDEF& image = icon->aImages[i];
    SCOPED_TRACE(std::to_string(image.cx) + "x" + std::to_string(image.cy));
    EXPECT_EQ(image.cx, image.cy);
    EXPECT_TRUE(image.cx == 32 || image.cx == 40);
    ULONG n = ULONG(image.cx) * image.cy, opaque = 0, clear = 0;
    for (ULONG p = 0; p < n; p++) {
      ULONG alpha = image.aPixels[p] >> 24;
      opaque += alpha == 0xFF;
      clear += alpha == 0;
    }
    EXPECT_GT(opaque, n / 3) << "the padlock covers a good part of the image";
    EXPECT_GT(clear, n / 5) << "the corners are transparent";
    EXPECT_EQ(image.aPixels[0] >> 24, 0u);
  }
  EXPECT_NE(icon->aImages[0].cx, icon->aImages[1].cx);
}

TEST(Resources, MenuAndAcceleratorsOfTheMainWindow) {
  const void* data = nullptr;
  ASSERT_EQ(LxQueryResource(NULLHANDLE, RT_MENU, 1, &data), ULONG(NO_ERROR));
  auto* menu = static_cast<const MENUDEF*>(data);
  std::map<USHORT, std::string> texts;
  for (ULONG i = 0; i < menu->cItems; i++)
    if (menu->aItems[i].pszText) texts[menu->aItems[i].id] = menu->aItems[i].pszText;
  EXPECT_EQ(texts[49], "E~xit \tF3");
  EXPECT_EQ(texts[51], "~Generate keys \tALT+G");
  EXPECT_EQ(texts[52], "~Settings \tALT+S");
  EXPECT_EQ(texts[115], "~Product information");
  EXPECT_EQ(texts.size(), 13u) << "thirteen text items and two separators";

  ASSERT_EQ(LxQueryResource(NULLHANDLE, RT_ACCELTABLE, 1, &data), ULONG(NO_ERROR));
  auto* accels = static_cast<const ACCELTABLEDEF*>(data);
  ASSERT_EQ(accels->cAccel, 3u);
  std::map<USHORT, ACCEL> byCommand;
  for (ULONG i = 0; i < accels->cAccel; i++) byCommand[accels->aaccel[i].cmd] = accels->aaccel[i];
  EXPECT_EQ(byCommand[51].key, 'g');
  EXPECT_EQ(byCommand[51].fs, AF_CHAR | AF_ALT);
  EXPECT_EQ(byCommand[52].key, 's');
  EXPECT_EQ(byCommand[49].key, VK_F3);
  EXPECT_EQ(byCommand[49].fs, AF_VIRTUALKEY);
}
