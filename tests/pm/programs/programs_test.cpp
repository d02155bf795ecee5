// The sample programs as processes: under the null driver with scripted input, each message
// log against <name>.log, whose lines are regular expressions of whole lines, prefixed "? "
// (may be missing), "* " (any number) or "+ " (at least one), "# " a comment; under Xvfb once, for a
// screenshot and the first messages of a real display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "testfiles.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line.rfind("# ", 0) != 0) lines.push_back(line);
  return lines;
}

// Empty when the log matches; otherwise where it stops matching.
std::string Compare(const std::vector<std::string>& expected, const std::vector<std::string>& got) {
  size_t g = 0;
  for (size_t e = 0; e < expected.size(); ++e) {
    std::string pattern = expected[e];
    char quantifier = 0;
    if (pattern.size() > 2 && pattern[1] == ' ' && std::string("?*+").find(pattern[0]) != std::string::npos) {
      quantifier = pattern[0];
      pattern = pattern.substr(2);
    }
    std::regex re(pattern);
    size_t n = 0;
    size_t most = quantifier == '*' || quantifier == '+' ? got.size() : 1;
    while (n < most && g < got.size() && std::regex_match(got[g], re)) ++g, ++n;
    if (n == 0 && quantifier != '?' && quantifier != '*')
      return "expected line " + std::to_string(e + 1) + " \"" + expected[e] + "\", got " +
             (g < got.size() ? "\"" + got[g] + "\"" : "the end of the log");
  }
  if (g < got.size()) return "unexpected line \"" + got[g] + "\"";
  return "";
}

std::string Program(const std::string& name) {
  return testfiles::BesideTestProgram(name);
}

std::string SourceDir() {
  const char* dir = std::getenv("TARNVEL_SOURCE_DIR");
  return std::string(dir ? dir : ".") + "/tests/pm/programs";
}

struct Sample {
  const char* name;
  const char* title;
  const char* script;  // under the null driver
  const char* xinput;  // xdotool commands under Xvfb, after the screenshot
  const char* first;   // the first line of the log on a real display
  const char* seen;    // a line the input makes there
};

const Sample kSamples[] = {
    {"ticker", "Ticker", "wait 1000; close", "", "client WM_CREATE", "client WM_TIMER 1 ticks 3"},
    {"menu", "Menu sample", "menu 24; key n+ctrl; key w+alt; key w+alt; key o+ctrl; menu 12; menu 101; key F3",
     "key ctrl+n F3", "client WM_CREATE",
     "client WM_COMMAND 11 source 3"},
    {"entry", "Entry sample", "type Ann; key TAB; type Rome; key TAB; key DOWN; key ENTER", "type Ann",
     "dialog WM_INITDLG", "dialog WM_CONTROL 101 code 4"},
    {"mouse", "Mouse sample",
     "move 5 5; down 20 20; move 30 25; move 900 -40; move 40 30; up 40 30; move 50 50; move 900 -40; down2 50 50; "
     "up2 50 50; down3 10 10; up3 10 10; close",
     "mousemove --window \"$w\" 40 40 mousedown 1 mousemove --window \"$w\" 80 60 mouseup 1", "client WM_CREATE",
     "client WM_BUTTON1DOWN 40,.*"},
    {"hello", "Hello", "type ab; down 15 14; up 15 14; down 250 100; up 250 100; key ESC", "type x", "client WM_CREATE",
     "client WM_CHAR 'x' repeat 1"},
    {"ownerlb", "Owner-drawn list", "key DOWN; key DOWN; key ENTER; key DOWN; key ENTER", "key Down", "dialog WM_MEASUREITEM 201",
     "dialog Chosen: Green"},
    {"probe", "Probe window", "wait 200; close", "", "WinRegisterClass(Probe) = 1", "probe loop"},
    {"draw", "Drawing sample", "wait 200; close", "", "client WM_CREATE", "client pels box 13 circle 2 crossed 5 .*"},
    {"dialog", "Dialog sample",
     "key s+ctrl; type x; key ENTER; key BACKSPACE; key BACKSPACE; type 7; key TAB; key l; key b; key ENTER; close",
     "key ctrl+s", "client WM_CREATE", "client WM_COMMAND 11 source 3"},
    {"fonts", "Fonts sample", "wait 200; close", "", "client WM_CREATE", "client sets left 0 colour restored yes"},
    {"scroll", "Scroll sample",
     "key DOWN; key PAGEDOWN; down 304 4; up 304 4; down 304 20; up 304 20; key PAGEUP; key PAGEUP; "
     "down 304 141; move 304 100; move 304 71; up 304 71; move 304 100; down 304 168; up 304 168; key ESC",
     "key Page_Down", "client WM_CREATE", "client WM_VSCROLL 32774 cmd 4 pos 0"},
};

class Programs : public ::testing::TestWithParam<Sample> {};

TEST_P(Programs, NullDriverLogFollowsTheScript) {
  const Sample& s = GetParam();
  testfiles::TempDir dir("pmprog");
  childprocess::Outcome o = childprocess::Run({Program(std::string("pmprog_") + s.name + "_null")},
                                              {{"PMPROG_SCRIPT", s.script}}, dir.path(), 20000);
  ASSERT_TRUE(o.exited) << childprocess::Describe(o);
  EXPECT_EQ(o.code, 0) << childprocess::Describe(o);
  std::string expected = testfiles::ReadFile(SourceDir() + "/" + s.name + ".log");
  ASSERT_FALSE(expected.empty());
  std::string mismatch = Compare(Lines(expected), Lines(o.out));
  EXPECT_EQ(mismatch, "") << "log:\n" << o.out << o.err;
}

bool HaveTools(const char* tools) {
  return std::system((std::string("for t in ") + tools + "; do command -v $t >/dev/null || exit 1; done").c_str()) == 0;
}

TEST_P(Programs, RunsUnderXvfbForAScreenshot) {
  const Sample& s = GetParam();
  std::string program = Program(std::string("pmprog_") + s.name);
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "built without Qt";
  if (!HaveTools("Xvfb xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const char* shots = std::getenv("TARNVEL_SCREENSHOTS");
  std::string shot = std::string(shots ? shots : ".") + "/pmprog_" + s.name + ".png";
  mkdir(shots ? shots : ".", 0755);
  std::remove(shot.c_str());
  testfiles::TempDir dir("pmprog");
  // The program, then: its window, a screenshot, the input, and an end by SIGTERM if it is still there.
  std::string script = "Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3>" + dir / "display" +
                       " 2>/dev/null & xvfb=$!; "
                       "for i in $(seq 400); do [ \"$(wc -l < " + dir / "display" + ")\" -ge 1 ] && break; sleep 0.05; done; "
                       "export DISPLAY=:$(cat " + dir / "display" + "); "
                       "for i in $(seq 200); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done; "
                       "'" + program + "' & pid=$!; "
                       "w=$(timeout 20 xdotool search --sync --onlyvisible --name '^" + s.title + "$' | head -n 1); "
                       "sleep 0.5; "
                       "command -v import >/dev/null && import -window root '" + shot + "'; "
                       "[ -n \"$w\" ] && [ -n '" + s.xinput + "' ] && xdotool windowfocus --sync \"$w\" && "
                       "xdotool " + s.xinput + "; "
                       "sleep 0.5; kill $pid 2>/dev/null; wait $pid; kill $xvfb; wait $xvfb; [ -n \"$w\" ]";
  childprocess::Outcome o = childprocess::Run({"/bin/sh", "-c", script},
                                              {{"QT_QPA_PLATFORM", "xcb"},
                                               {"WAYLAND_DISPLAY", std::nullopt},
                                               {"ASAN_OPTIONS", childprocess::SanitizerOptions()}},
                                              dir.path(), 60000);
  ASSERT_TRUE(o.exited) << childprocess::Describe(o);
  EXPECT_EQ(o.code, 0) << "the window did not show: " << childprocess::Describe(o);
  EXPECT_EQ(o.out.substr(0, o.out.find('\n')), s.first) << o.out;
  bool seen = false;
  for (const std::string& line : Lines(o.out)) seen = seen || std::regex_match(line, std::regex(s.seen));
  EXPECT_TRUE(seen) << "no \"" << s.seen << "\" in:\n" << o.out;
  if (HaveTools("import")) {
    EXPECT_EQ(access(shot.c_str(), R_OK), 0) << shot;
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, Programs, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
