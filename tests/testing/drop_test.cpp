// Files dropped from a file manager onto the running program's dialogs: a job dialog takes one file
// into its source field as File list does, Settings takes one folder as its default drive and path,
// and File list starts in the folder of the name in the source field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>

#include <filesystem>
#include <string>
#include <vector>

#include "crypt_dec.h"
#include "crypt_enc.h"
#include <os2test.h>
#include "program_helpers.h"
#include "main_res.h"
#include "crypt_settings.h"

namespace fs = std::filesystem;
using namespace shelltest;

namespace {

std::string Os2Name(const fs::path& native)
{
  CHAR name[1024];
  if (LxPathFromNative(native.c_str(), name, sizeof name) != NO_ERROR) return {};
  return name;
}

// A path below dir whose drive-letter name ("C:" and the native path) is at least length bytes.
fs::path DeepDir(const fs::path& dir, size_t length)
{
  fs::path deep = dir;
  while (deep.string().size() + 2 < length) deep /= "a_folder_with_a_long_name";
  fs::create_directories(deep);
  return deep;
}

fs::path Touch(const fs::path& file)
{
  testfiles::WriteFile(file.string(), "x");
  return file;
}

struct JobDialog {
  const char* name;
  ULONG command, dialog, source, target, fileList, start, cancel;
};
const JobDialog kJobDialogs[] = {
    {"Encrypt file", CMD_ENCRYPT, ENC_DIALOG, ENC_SOURCE, ENC_TARGET, ENC_FILE_LIST, ENC_START, ENC_CANCEL},
    {"Decrypt file", CMD_DECRYPT, DEC_DIALOG, DEC_SOURCE, DEC_TARGET, DEC_FILE_LIST, DEC_START, DEC_CANCEL},
};

// Runs body in an open job dialog of the running program; the dialog is closed afterwards.
void InJobDialog(const JobDialog& job, const std::function<void(HWND dlg)>& body)
{
  RunProgram([&](HWND frame) {
    ASSERT_TRUE(os2test::SelectMenuItem(frame, job.command));
    HWND dlg = os2test::WaitForDialog(job.dialog);
    ASSERT_NE(dlg, NULLHANDLE);
    body(dlg);
    os2test::Click(dlg, job.cancel);
    EXPECT_TRUE(os2test::WaitForDialogGone(dlg));
    Exit(frame, ExitBy::Menu);
  });
}

// The text of the message box that comes up, answered with OK; empty when none comes.
std::string BoxText()
{
  os2test::MessageBoxInfo box;
  if (!os2test::WaitForMessageBox(&box, 3000)) return {};
  os2test::AnswerMessageBox(MBID_OK);
  return box.text;
}

TEST(DropOnAJobDialog, OneFileFillsTheSourceAsFileListDoesWhereverItLands)
{
  ScratchDir dir;
  const fs::path file = Touch(dir.path() / "letter.txt");
  for (const JobDialog& job : kJobDialogs) {
    SCOPED_TRACE(job.name);
    InJobDialog(job, [&](HWND dlg) {
      const std::string target = os2test::Text(dlg, job.target);
      // On the source field, on the target field, on a button and on the dialog itself.
      for (ULONG on : {job.source, job.target, job.fileList, ULONG(0)}) {
        ASSERT_TRUE(os2test::Type(dlg, job.source, "x"));
        ASSERT_TRUE(os2test::Drop(dlg, on, {file.string()})) << "on " << on;
        EXPECT_TRUE(os2test::WaitFor([&] { return os2test::Text(dlg, job.source) == Os2Name(file); }))
            << "on " << on << ": " << os2test::Text(dlg, job.source);
        EXPECT_EQ(os2test::Text(dlg, job.target), target);
        EXPECT_TRUE(os2test::IsEnabled(dlg, job.start));
      }
      // File list gives the same.
      ASSERT_TRUE(os2test::Type(dlg, job.source, "x"));
      ASSERT_TRUE(os2test::Click(dlg, job.fileList));
      ASSERT_TRUE(os2test::WaitForFileDialog());
      ASSERT_TRUE(os2test::AnswerFileDialog(file.string()));
      EXPECT_TRUE(os2test::WaitFor([&] { return os2test::Text(dlg, job.source) == Os2Name(file); }));
    });
  }
}

TEST(DropOnAJobDialog, WhatFileListWouldRefuseOrCannotGiveIsRefusedWithAMessage)
{
  ScratchDir dir;
  const fs::path one = Touch(dir.path() / "one.txt");
  const fs::path two = Touch(dir.path() / "two.txt");
  fs::create_directory(dir.path() / "folder");
  const fs::path over100 = Touch(DeepDir(dir.path() / "d100", 100) / "f.txt");
  const fs::path over259 = Touch(DeepDir(dir.path() / "d260", 260) / "f.txt");
  // The text File list shows for the name of 101 bytes.
  std::string fileListText;
  InJobDialog(kJobDialogs[0], [&](HWND dlg) {
    ASSERT_TRUE(os2test::Click(dlg, ENC_FILE_LIST));
    ASSERT_TRUE(os2test::WaitForFileDialog());
    os2test::AnswerFileDialog(over100.string());
    fileListText = BoxText();
  });
  ASSERT_FALSE(fileListText.empty());

  const struct {
    const char* what;
    std::vector<std::string> files;
    std::string says;  // part of the message
  } cases[] = {
      {"two files", {one.string(), two.string()}, "single file"},
      {"a folder", {(dir.path() / "folder").string()}, "single file"},
      {"a file and a folder", {one.string(), (dir.path() / "folder").string()}, "single file"},
      {"a name of more than 100 bytes", {over100.string()}, fileListText},
      {"a name with no room in a file name", {over259.string()}, "too long"},
  };
  for (const JobDialog& job : kJobDialogs) {
    InJobDialog(job, [&](HWND dlg) {
      for (const auto& c : cases) {
        ASSERT_TRUE(os2test::Type(dlg, job.source, "kept"));
        ASSERT_TRUE(os2test::Drop(dlg, job.source, c.files)) << c.what;
        const std::string text = BoxText();
        EXPECT_NE(text.find(c.says), std::string::npos) << job.name << ", " << c.what << ": " << text;
        EXPECT_EQ(os2test::Text(dlg, job.source), "kept") << job.name << ", " << c.what;
      }
    });
  }
}

TEST(DropOnSettings, OneFolderBecomesTheDefaultDriveAndPath)
{
  ScratchDir dir;
  const fs::path folder = dir.path() / "keys";
  fs::create_directory(folder);
  const fs::path file = Touch(dir.path() / "plain.txt");
  const fs::path over64 = DeepDir(dir.path() / "p", 70);
  RunProgram([&](HWND frame) {
    ASSERT_TRUE(os2test::SelectMenuItem(frame, CMD_SETTINGS));
    HWND dlg = os2test::WaitForDialog(DLG_SETTINGS);
    ASSERT_NE(dlg, NULLHANDLE);
    const std::string path = os2test::Text(dlg, DID_SET_PATH);

    const struct {
      const char* what;
      std::vector<std::string> files;
      const char* says;
    } refused[] = {
        {"a file", {file.string()}, "single folder"},
        {"two folders", {folder.string(), dir.path().string()}, "single folder"},
        {"a path of more than 64 bytes", {over64.string()}, "64 bytes"},
    };
    for (const auto& c : refused) {
      ASSERT_TRUE(os2test::Drop(dlg, DID_SET_PATH, c.files)) << c.what;
      const std::string text = BoxText();
      EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
      EXPECT_EQ(os2test::Text(dlg, DID_SET_PATH), path) << c.what;
    }

    ASSERT_TRUE(os2test::Drop(dlg, DID_SET_PATH, {folder.string()}));
    const std::string name = Os2Name(folder);
    EXPECT_TRUE(os2test::WaitFor([&] { return os2test::Text(dlg, DID_SET_PATH) == name.substr(2); }))
        << os2test::Text(dlg, DID_SET_PATH);
    EXPECT_EQ(os2test::Text(dlg, DID_SET_DRIVE), name.substr(0, 1));
    EXPECT_FALSE(os2test::WaitForMessageBox(nullptr, 200));
    os2test::Click(dlg, DID_SET_CANCEL);
    EXPECT_TRUE(os2test::WaitForDialogGone(dlg));
    Exit(frame, ExitBy::Menu);
  });
}

// The folder the open file dialog lists (GUI thread).
QString ListedFolder()
{
  return os2test::OnGuiValue<QString>([] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d->directory().canonicalPath();
    return QString();
  });
}

TEST(FileList, StartsInTheFolderOfTheSourceElseInTheDefaultFolder)
{
  ScratchDir dir;
  fs::create_directories(dir.path() / "default");
  fs::create_directories(dir.path() / "sub");
  SettingsRecord record = Defaults();
  const std::string defaultName = Os2Name(dir.path() / "default");
  record.drive[0] = defaultName[0];
  snprintf(record.path, sizeof record.path, "%s", defaultName.c_str() + 2);
  WriteProfile(record);
  const std::string canonical = fs::canonical(dir.path()).string();
  const struct {
    std::string source;
    std::string folder;
  } cases[] = {
      {Os2Name(dir.path() / "sub" / "letter.txt"), canonical + "/sub"},      // a name that is not there yet
      {Os2Name(dir.path() / "sub") + "\\", canonical + "/sub"},
      {Os2Name(dir.path() / "gone" / "deeper" / "x.txt"), canonical},        // the nearest folder there is
      {"", canonical + "/default"},
      {"letter.txt", canonical + "/default"},
  };
  InJobDialog(kJobDialogs[0], [&](HWND dlg) {
    for (const auto& c : cases) {
      ASSERT_TRUE(os2test::Type(dlg, ENC_SOURCE, c.source.empty() ? "x" : c.source));
      if (c.source.empty()) os2test::PressKey(dlg, Qt::Key_Backspace);
      ASSERT_EQ(os2test::Text(dlg, ENC_SOURCE), c.source);
      ASSERT_TRUE(os2test::Click(dlg, ENC_FILE_LIST));
      ASSERT_TRUE(os2test::WaitForFileDialog());
      EXPECT_EQ(ListedFolder().toStdString(), c.folder) << "source \"" << c.source << "\"";
      os2test::AnswerFileDialog("");
    }
  });
}

}  // namespace
