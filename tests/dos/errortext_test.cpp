// Plain reasons for return codes: the sentence about a name, and the cut of a long one.
#include "dostest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::string Text(APIRET rc, const char* name) {
  char buf[512];
  EXPECT_EQ(NO_ERROR, DosQueryErrorText(rc, name, buf, sizeof buf));
  return buf;
}

TEST(ErrorText, TellsTheReasonAboutTheName) {
  struct Case {
    APIRET rc;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {ERROR_PATH_NOT_FOUND, "C:\\tmp\\x\\out.tnv", "The folder C:\\tmp\\x does not exist."},
      {ERROR_PATH_NOT_FOUND, "C:/tmp/x/out.tnv", "The folder C:/tmp/x does not exist."},
      {ERROR_PATH_NOT_FOUND, "C:\\out.tnv", "The folder C:\\ does not exist."},
      {ERROR_PATH_NOT_FOUND, "out.tnv", "The folder does not exist."},
      {ERROR_PATH_NOT_FOUND, nullptr, "The folder does not exist."},
      {ERROR_ACCESS_DENIED, "C:\\x", "Access to C:\\x was denied."},
      {ERROR_ACCESS_DENIED, "", "Access was denied."},
      {ERROR_DISK_FULL, "H:\\big.tnv", "The disk is full."},
      {ERROR_SHARING_VIOLATION, nullptr, "The file is open in another program."},
      {ERROR_SHARING_VIOLATION, "H:\\a.txt", "The file H:\\a.txt is open in another program."},
      {ERROR_WRITE_PROTECT, "D:\\a", "The disk holding D:\\a is write-protected."},
      {ERROR_OPEN_FAILED, "H:\\a", "The file H:\\a could not be opened as asked."},
      {ERROR_FILENAME_EXCED_RANGE, nullptr, "The name is longer than 259 bytes."},
      {ERROR_NOT_READY, "e:\\x", "The drive E: is not ready."},
      {ERROR_INVALID_DRIVE, "\\x", "The drive does not exist."},
      // A control character in the name does not break the sentence's line.
      {ERROR_INVALID_NAME, "H:\\a\nb\tc", "The name H:\\a?b?c is not valid."},
      {4711, "H:\\a", "The system reported error 4711."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rc);
    EXPECT_EQ(c.text, Text(c.rc, c.name));
  }
}

// The drive-letter name of a native path on C:, which the test run maps to "/".
std::string OnDriveC(std::string native) {
  std::replace(native.begin(), native.end(), '/', '\\');
  return "C:" + native;
}

// A job's missing input is told as missing, not as a file that could not be opened as asked.
TEST(ErrorText, OpenFailedTellsWhatIsMissing) {
  dostest::TempDir dir;
  dostest::WriteFile(dir / "there.txt", "x");
  ASSERT_EQ(0, ::mkdir((dir / "folder").c_str(), 0755));
  const std::string there = OnDriveC(dir / "there.txt");
  const std::string missing = OnDriveC(dir / "missing.txt");
  const std::string inMissingFolder = OnDriveC(dir / "nowhere/in.txt");
  const std::string folder = OnDriveC(dir / "folder");
  struct Case {
    std::string name;
    std::string text;
  };
  const Case cases[] = {
      {there, "The file " + there + " could not be opened as asked."},
      {folder, "The file " + folder + " could not be opened as asked."},
      {missing, "The file " + missing + " does not exist."},
      {inMissingFolder, "The folder " + OnDriveC(dir / "nowhere") + " does not exist."},
      {"", "The file could not be opened as asked."},
      {"Q:\\x", "The file Q:\\x could not be opened as asked."},  // no such drive: nothing to look at
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, Text(ERROR_OPEN_FAILED, c.name.c_str()));
  }
}

// A folder refused where a file was asked for is told as a folder.
TEST(ErrorText, AccessDeniedToAFolderSaysItIsAFolder) {
  dostest::TempDir dir;
  ASSERT_EQ(0, ::mkdir((dir / "folder").c_str(), 0755));
  dostest::WriteFile(dir / "file.txt", "x");
  const std::string folder = OnDriveC(dir / "folder");
  const std::string file = OnDriveC(dir / "file.txt");
  EXPECT_EQ(folder + " is a folder, not a file.", Text(ERROR_ACCESS_DENIED, folder.c_str()));
  EXPECT_EQ("C:\\ is a folder, not a file.", Text(ERROR_ACCESS_DENIED, "C:\\"));
  EXPECT_EQ("Access to " + file + " was denied.", Text(ERROR_ACCESS_DENIED, file.c_str()));
}

TEST(ErrorText, ALongSentenceIsCutBetweenCharacters) {
  const std::string name = "H:\\\xC3\xBC\xC3\xBC\xC3\xBC";  // "H:\üüü"
  const std::string whole = "Access to " + name + " was denied.";
  for (ULONG cb = 1; cb <= whole.size(); ++cb) {
    SCOPED_TRACE(cb);
    char buf[64];
    std::memset(buf, 'X', sizeof buf);
    EXPECT_EQ(ERROR_BUFFER_OVERFLOW, DosQueryErrorText(ERROR_ACCESS_DENIED, name.c_str(), buf, cb));
    const std::string got = buf;
    ASSERT_LT(got.size(), cb);
    EXPECT_EQ(whole.substr(0, got.size()), got);
    // Never half of a character, and never shorter than a whole character allows.
    EXPECT_NE(0x80, static_cast<unsigned char>(whole[got.size()]) & 0xC0);
    EXPECT_LE(cb - 1 - got.size(), 1u);
  }
  char buf[64];
  EXPECT_EQ(NO_ERROR, DosQueryErrorText(ERROR_ACCESS_DENIED, name.c_str(), buf, ULONG(whole.size() + 1)));
  EXPECT_EQ(whole, buf);
  EXPECT_EQ(ERROR_BUFFER_OVERFLOW, DosQueryErrorText(ERROR_ACCESS_DENIED, name.c_str(), nullptr, 64));
}

}  // namespace
