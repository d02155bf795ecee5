/*
 * Runs the program's entry on the GUI thread and a test's script on the script thread. A script
 * gets the frame handle, and the window helpers it calls hop to the GUI thread for their widget
 * and window calls. The settings helpers call the ini functions directly on the caller's thread,
 * before or after a run. Since the default profile name is relative, a ScratchDir has to exist
 * before a profile is written or a run begins.
 */
#include "program_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVariant>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tarnvel.h"
#include <os2test.h>
#include "shell.h"
#include "main_res.h"
#include "startup.h"

namespace fs = std::filesystem;

namespace shelltest {

QWidget* WidgetOf(HWND hwnd) {
  for (QWidget* widget : QApplication::allWidgets()) {
    // A widget without the property gives an invalid QVariant, whose toUInt() is 0. Without the
    // isValid() test, a lookup of NULLHANDLE would match the first such widget.
    QVariant id = widget->property("os2.hwnd");
    if (id.isValid() && id.toUInt() == hwnd) return widget;
  }
  return nullptr;
}

LONG RunProgram(const std::function<void(HWND frame)>& script, const std::function<LONG()>& program) {
  LONG rc = -1;
  bool ended = false;
  os2test::RunScript(
      [&] {
        HWND frame = os2test::WaitForFrame();
        EXPECT_NE(frame, NULLHANDLE) << "the main window did not show";
        if (frame != NULLHANDLE) script(frame);
        // The flag is set after the entry returns, so a script that has just asked for the exit
        // leaves shut-down five seconds. After that WM_QUIT is posted to end the message loop.
        if (frame != NULLHANDLE && !os2test::WaitFor([&] { return ended; }, 5000)) {
          ADD_FAILURE() << "the program is still running after the script";
          os2test::OnGui([] { WinPostMsg(hwndClient, WM_QUIT, MPVOID, MPVOID); });
        }
      },
      [&] {
        rc = program ? program() : TarnvelMain();
        ended = true;
      });
  return rc;
}

const char* Name(ExitBy how) {
  switch (how) {
    case ExitBy::Menu: return "ExitItem";
    case ExitBy::F3: return "F3";
    case ExitBy::CloseFrame: return "CloseFrame";
  }
  return "?";
}

void Exit(HWND frame, ExitBy how) {
  switch (how) {
    case ExitBy::Menu:
      EXPECT_TRUE(os2test::SelectMenuItem(frame, CMD_EXIT));
      break;
    case ExitBy::F3:
      EXPECT_TRUE(os2test::PressKey(frame, Qt::Key_F3));
      break;
    case ExitBy::CloseFrame:
      os2test::OnGui([frame] {
        QWidget* widget = WidgetOf(frame);
        ASSERT_NE(widget, nullptr);
        widget->window()->close();
      });
      break;
  }
}

SWP FramePos(HWND frame) {
  return os2test::OnGuiValue<SWP>([frame] {
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    return swp;
  });
}

void MoveFrame(HWND frame, LONG x, LONG y, LONG cx, LONG cy) {
  os2test::OnGui([=] { WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE); });
  // All four values must match in one query, so a move without its resize does not pass.
  EXPECT_TRUE(os2test::WaitFor([=] {
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    return swp.x == x && swp.y == y && swp.cx == cx && swp.cy == cy;
  })) << "the frame did not move to " << x << "," << y << " " << cx << "x" << cy;
}

QImage GrabClient() {
  return os2test::OnGuiValue<QImage>([] {
    QWidget* widget = WidgetOf(hwndClient);
    return widget ? widget->grab().toImage() : QImage();
  });
}

SettingsRecord Defaults() {
  SettingsRecord record{};
  iniSetDefaults(&record);
  return record;
}

bool SameSettings(const SettingsRecord& a, const SettingsRecord& b) {
  // strcmp stops at the terminator, so leftover bytes behind a shorter string do not count as a
  // difference.
  return !std::strcmp(a.drive, b.drive) && !std::strcmp(a.path, b.path) && !std::strcmp(a.extension, b.extension) &&
         a.removeIncomplete == b.removeIncomplete && a.informOnCompletion == b.informOnCompletion &&
         a.showProgress == b.showProgress && a.saveWindowPosition == b.saveWindowPosition && a.x == b.x &&
         a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}

SettingsRecord ReadProfile(const fs::path& file) {
  SettingsRecord record{};
  iniGetDetails(NULLHANDLE, file.c_str(), &record);
  return record;
}

void WriteProfile(const SettingsRecord& record, const fs::path& file) {
  SettingsRecord copy = record;
  iniPutDetails(NULLHANDLE, NULLHANDLE, file.c_str(), &copy);
  ASSERT_TRUE(fs::exists(file));
}

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScratchDir::ScratchDir() : scratch_("tarnvel-shell"), dir_(scratch_.path()) {
  // The old directory is noted before the change, and the drive map is reloaded after it so that
  // it sees the new one.
  previous_ = fs::current_path();
  fs::current_path(dir_);
  LxReloadDriveMap();
}

ScratchDir::~ScratchDir() {
  // The members are destroyed after this body, so the process has left the directory before
  // scratch_ goes.
  fs::current_path(previous_);
  LxReloadDriveMap();
}

}  // namespace shelltest
