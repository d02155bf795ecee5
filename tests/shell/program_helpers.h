// Runs the real program in this process under the test driver, each run in a fresh current directory.
#pragma once

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>

#include <os2.h>

#include "globals.h"
#include "testfiles.h"

namespace shelltest {

inline constexpr const char* kProfile = "Tarnvel.ini";

// The widget of a PM window, or nullptr (GUI thread only).
QWidget* WidgetOf(HWND hwnd);

// Runs the program from start-up to shut-down on the GUI thread while script(frame) runs on the
// script thread once the main frame is visible. A script that leaves the program running fails the
// test, and the program is then ended. Returns the program's exit code. `program` stands for the
// program's entry (TarnvelMain when empty).
LONG RunProgram(const std::function<void(HWND frame)>& script, const std::function<LONG()>& program = {});

enum class ExitBy { Menu, F3, CloseFrame };
const char* Name(ExitBy how);
void Exit(HWND frame, ExitBy how);  // script thread

SWP FramePos(HWND frame);                                        // script thread
void MoveFrame(HWND frame, LONG x, LONG y, LONG cx, LONG cy);    // script thread, as a user would
QImage GrabClient();                                             // script thread

SettingsRecord Defaults();
// Field by field (the record has a padding byte).
bool SameSettings(const SettingsRecord& a, const SettingsRecord& b);
SettingsRecord ReadProfile(const std::filesystem::path& file = kProfile);
void WriteProfile(const SettingsRecord& record, const std::filesystem::path& file = kProfile);
std::string FileBytes(const std::filesystem::path& file);

// A fresh directory that becomes the current one (and the layer's current drive and directory).
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return dir_; }

 private:
  testfiles::TempDir scratch_;
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

}  // namespace shelltest
