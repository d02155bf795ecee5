// Keys under a Cyrillic layout: WM_CHAR carries the Cyrillic character, and mnemonics and
// accelerators still match the key's Latin letter.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "pmtest_support.h"

using namespace pmtest;

namespace {

std::vector<USHORT> chars;
MRESULT EXPENTRY RecordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP)) chars.push_back(SHORT1FROMMP(mp2));
  if (msg == WM_COMMAND) return 0;
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) Log().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A key of the ru layout as X reports it: the Cyrillic character, the key's code (evdev + 8).
void CyrillicKey(QWidget* w, char16_t cyrillic, int evdev, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const QString text = QString(QChar(cyrillic));
  const int key = QChar(cyrillic).toUpper().unicode();
  QKeyEvent press(QEvent::KeyPress, key, mods, quint32(evdev + 8), 0, 0, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, quint32(evdev + 8), 0, 0, text);
  QApplication::sendEvent(w, &release);
}

constexpr char16_t kEs = 0x0441;  // on the C key
constexpr char16_t kPe = 0x043F;  // on the G key
constexpr int kEvdevC = 46, kEvdevG = 34;

TEST(Layouts, MnemonicsMatchTheLatinLetterOfACyrillicKey) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, RecordingDlgProc, Module(), kDlgControls, nullptr);
  ASSERT_NE(dlg, NULLHANDLE);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(dlg)));
  chars.clear();
  // Without Alt on a focused push button, with Alt from a text field ("~Check me").
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_OK));
  CyrillicKey(Item(dlg, ID_OK), kEs, kEvdevC);
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_CHECK), 1);
  ASSERT_FALSE(chars.empty());
  EXPECT_EQ(chars.back(), kEs) << "WM_CHAR keeps the character typed";
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_ENTRY));
  CyrillicKey(Item(dlg, ID_ENTRY), kEs, kEvdevC, Qt::AltModifier);
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_CHECK), 0);
  // Without Alt a text field keeps the letter.
  CyrillicKey(Item(dlg, ID_ENTRY), kEs, kEvdevC);
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_CHECK), 0);
  char text[16];
  WinQueryDlgItemText(dlg, ID_ENTRY, sizeof text, text);
  EXPECT_STREQ(text, "\xD1\x81");
  WinDestroyWindow(dlg);
}

TEST(Layouts, AcceleratorsMatchTheLatinLetterOfACyrillicKey) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  ASSERT_TRUE(WinRegisterClass(Anchor(), "PMLAYOUTCLIENT", ClientProc, 0, 0));
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_ACCELTABLE, (USHORT)Module(),
                 kFrameRes};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Layouts", 0, 0, 0, 0, 0, HWND_DESKTOP, HWND_TOP, 1, &fcd,
                               nullptr);
  HWND client = WinCreateWindow(frame, "PMLAYOUTCLIENT", "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                                nullptr, nullptr);
  ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 40, 60, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE));
  Log().clear();
  CyrillicKey(Widget(frame), kPe, kEvdevG, Qt::AltModifier);
  ASSERT_TRUE(PumpUntil([] { return !LogOf(WM_COMMAND).empty(); }));
  EXPECT_EQ(LogOf(WM_COMMAND)[0].mp1, IDM_GENERATE);
  Log().clear();
  CyrillicKey(Widget(frame), kPe, kEvdevG);
  Pump(20);
  EXPECT_TRUE(LogOf(WM_COMMAND).empty()) << "without Alt no accelerator";
  WinDestroyWindow(client);
  WinDestroyWindow(frame);
}

}  // namespace
