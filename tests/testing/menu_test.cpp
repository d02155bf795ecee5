// Menus of a frame through the driver, with the program's own kind of message loop on the GUI thread.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <vector>

#include "helphook.h"
#include <os2res.h>
#include <os2test.h>
#include "testdlg.h"

using namespace os2test;

namespace {

constexpr ULONG kFrame = 950;
constexpr USHORT kFile = 960, kOpen = 961, kDisabled = 962, kMore = 963, kDeep = 964, kHelp = 970, kIndex = 971;

const MENUITEMDEF kMenuItems[] = {
    {0, kFile, MIS_TEXT | MIS_SUBMENU, 0, "~File"},
    {1, kOpen, MIS_TEXT, 0, "~Open\tCtrl+O"},
    {1, 0, MIS_SEPARATOR, 0, nullptr},
    {1, kDisabled, MIS_TEXT, MIA_DISABLED, "~Disabled"},
    {1, kMore, MIS_TEXT | MIS_SUBMENU, 0, "~More"},
    {2, kDeep, MIS_TEXT, 0, "~Deep"},
    {0, kHelp, MIS_TEXT | MIS_SUBMENU, 0, "~Help"},
    {1, kIndex, MIS_TEXT, 0, "Help ~index"},
};
const MENUDEF kMenu = {ULONG(std::size(kMenuItems)), kMenuItems};
const RESOURCEDEF kResources[] = {{RT_MENU, kFrame, &kMenu}};

struct Seen {
  std::vector<ULONG> commands, initMenus;
};
Seen g_seen;

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND:
      g_seen.commands.push_back(SHORT1FROMMP(mp1));
      return MRESULT(0);
    case WM_INITMENU:
      g_seen.initMenus.push_back(SHORT1FROMMP(mp1));
      break;
    case WM_PAINT: {
      RECTL r;
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
      WinFillRect(hps, &r, CLR_PALEGRAY);
      WinEndPaint(hps);
      return MRESULT(0);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HelpRequest g_help;
int g_helpCalls = 0;

bool Has(const std::vector<ULONG>& v, ULONG id) { return std::find(v.begin(), v.end(), id) != v.end(); }

TEST(Menus, SelectsItemsThroughThePullDownsAndAsksForMenuHelp) {
  const HAB hab = testdlg::Session();
  LxRegisterResources(NULLHANDLE, kResources, ULONG(std::size(kResources)));
  ASSERT_TRUE(WinRegisterClass(hab, "TestingClient", ClientProc, CS_SIZEREDRAW, 0));
  LxSetHelpHandler([](const HelpRequest& r) -> BOOL {
    g_help = r;
    ++g_helpCalls;
    return TRUE;
  });
  g_seen = {};

  RunScript(
      [] {
        const HWND frame = WaitForFrame();
        ASSERT_NE(frame, NULLHANDLE);
        const auto seen = [](auto pick) { return OnGuiValue<std::vector<ULONG>>([&] { return pick(g_seen); }); };
        const auto commands = [&] { return seen([](const Seen& s) { return s.commands; }); };
        const auto initMenus = [&] { return seen([](const Seen& s) { return s.initMenus; }); };

        EXPECT_TRUE(SelectMenuItem(frame, kOpen));
        EXPECT_TRUE(WaitFor([&] { return Has(g_seen.commands, kOpen); }));
        EXPECT_TRUE(Has(initMenus(), kFile));

        EXPECT_FALSE(SelectMenuItem(frame, kDisabled));
        EXPECT_TRUE(SelectMenuItem(frame, kDeep));
        EXPECT_TRUE(WaitFor([&] { return Has(g_seen.commands, kDeep); }));
        EXPECT_TRUE(Has(initMenus(), kMore));
        EXPECT_FALSE(Has(commands(), kDisabled));
        EXPECT_FALSE(SelectMenuItem(frame, 4711));
        EXPECT_FALSE(OnGuiValue<bool>([] { return QApplication::activePopupWidget() != nullptr; }));

        EXPECT_TRUE(HighlightMenuItemAndPressF1(frame, kIndex));
        EXPECT_TRUE(WaitFor([] { return g_helpCalls == 1; }, 1000));
        OnGui([&] {
          EXPECT_TRUE(g_help.fMenu);
          EXPECT_EQ(g_help.idItem, ULONG(kIndex));
          EXPECT_EQ(g_help.hwndActive, frame);
        });
        EXPECT_FALSE(OnGuiValue<bool>([] { return QApplication::activePopupWidget() != nullptr; }));

        EXPECT_TRUE(Screenshot(frame, "testing_frame"));
        EXPECT_TRUE(WinPostMsg(frame, WM_CLOSE, 0, 0));
      },
      [hab] {
        FRAMECDATA fcd = {sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER, 0, kFrame};
        const HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Menus", 0, 50, 50, 320, 200, NULLHANDLE,
                                           HWND_TOP, kFrame, &fcd, nullptr);
        ASSERT_NE(frame, NULLHANDLE);
        ASSERT_NE(WinCreateWindow(frame, "TestingClient", "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                                  nullptr, nullptr),
                  NULLHANDLE);
        WinShowWindow(frame, TRUE);
        // The program's own loop: WM_CLOSE ends it through WM_QUIT.
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
        WinDestroyWindow(frame);
      });
  LxSetHelpHandler(nullptr);
}

}  // namespace
