// Plain reasons for return codes: the sentence about a name, and the cut of a long one.
#include <os2.h>

#include <gtest/gtest.h>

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
