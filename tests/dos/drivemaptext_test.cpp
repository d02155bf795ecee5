// The drive map's text: every directory the writer is given reads back as it was, and no
// directory's bytes can make a line of their own.
#include "drivemaptext.h"

#include <gtest/gtest.h>

namespace {

using os2dos::DriveConfig;
using os2dos::DriveEntries;

TEST(DriveMapText, EveryDirectoryReadsBackAsWritten) {
  const char* const roots[] = {
      "/media/u/stick",        "/media/u/my stick",        "/media/u/a\"b",          "/media/u/a#b",
      "/media/u/a\nC: /etc",   "/media/u/a\\b",            "/media/u/tab\there",     "/media/u/\\042literal",
      "/media/u/cr\rend",      "/media/u/\x7F\x01",        "/media/u/\xC3\xBC" "bung", "/media/u/\"#\"#",
  };
  for (const char* root : roots) {
    SCOPED_TRACE(root);
    const DriveEntries written = {{3, DriveConfig{"/", false, false, {}}},
                                  {4, DriveConfig{root, true, false, "vfat"}}};
    const std::string text = os2dos::FormatDriveMap(written);
    const DriveEntries read = os2dos::ParseDriveMap(text);
    ASSERT_EQ(read.size(), 2u) << text;
    EXPECT_EQ(read[0].first, 3u);
    EXPECT_EQ(read[0].second.root, "/");
    EXPECT_EQ(read[1].first, 4u);
    EXPECT_EQ(read[1].second.root, root);
    EXPECT_TRUE(read[1].second.removable);
    EXPECT_EQ(read[1].second.fsType, "vfat");
  }
}

// Maps written by hand, or by earlier versions, mean what they meant.
TEST(DriveMapText, HandWrittenLinesKeepTheirMeaning) {
  const DriveEntries read = os2dos::ParseDriveMap(
      "# comment\n"
      "c: /\n"
      "D: \"/media/u/my stick\" removable # trailing comment\n"
      "E: /srv/a\\b remote fstype=nfs4\n"
      "F: relative/dir\n"
      "G: \"/unclosed\n"
      "I: /srv/i fstype=we\"ird\n"
      "H: /home/u\n"
      "H: /home/v\n");
  ASSERT_EQ(read.size(), 5u);
  EXPECT_EQ(read[0].second.root, "/");
  EXPECT_EQ(read[1].second.root, "/media/u/my stick");
  EXPECT_TRUE(read[1].second.removable);
  EXPECT_EQ(read[2].second.root, "/srv/a\\b");  // unquoted: taken literally
  EXPECT_TRUE(read[2].second.remote);
  EXPECT_EQ(read[2].second.fsType, "nfs4");
  EXPECT_EQ(read[3].first, 9u);
  EXPECT_EQ(read[3].second.fsType, "") << "a type that is not a plain word is not one";
  EXPECT_EQ(read[4].first, 8u);
  EXPECT_EQ(read[4].second.root, "/home/v");  // the later line wins
}

}  // namespace
