// The window services' meaning without a display: dialogs, controls, keys, focus, menus and
// the order of messages, against the null driver. No Qt in this binary.
//
// Sequences are checked the way message tests are usually written: every window procedure of
// interest records what it gets, and ok_sequence compares the record with a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "helphook.h"
#include <os2lx.h>
#include <os2res.h>
#include <pmwin.h>

namespace {

// Ids of the windows in the templates; kHook marks a call of the help hook in a record.
constexpr ULONG kDlg = 900, kMainRes = 901;
// The numbers of ID_OK and ID_CANCEL are those of DID_OK and DID_CANCEL, so the WM_COMMAND that
// Esc posts carries the Cancel button's id as well.
constexpr ULONG ID_ENTRY = 10, ID_CHECK = 11, ID_RADIO1 = 12, ID_RADIO2 = 13, ID_COMBO = 14, ID_OK = 1,
                ID_CANCEL = 2, ID_CUSTOM = 15, ID_LABEL = 16, ID_NAME = 17;
constexpr ULONG IDM_FILE = 100, IDM_OPEN = 101, IDM_EXIT = 102;
// Too large for a 16-bit message number, so a row for the hook cannot be mistaken for one of the
// window messages recorded here.
constexpr ULONG kHook = 0xFFFF0001;
constexpr char kRecorderClass[] = "Recorder";

// optional: PM may send the message there or not; the comparison goes on either way.
enum : unsigned { sent = 1, posted = 2, mp1Checked = 4, mp2Checked = 8, optional = 16 };

// One expected row. A table ends at the first row whose msg is 0, so every table needs that
// closing row and message number 0 cannot be expected.
struct message {
  ULONG id;   // window id (the dialog's is kDlg)
  ULONG msg;
  unsigned flags;
  ULONG mp1 = 0, mp2 = 0;
};

struct Recorded {
  ULONG id, msg, mp1, mp2;
  bool posted;
};

// One record is shared by all the procedures and the help hook, which gives the order across
// windows. It has no lock, so only code on the thread that runs the window procedures may touch
// it; the worker thread test keeps its own list for that reason.
std::vector<Recorded>& Record() {
  static std::vector<Recorded> record;
  return record;
}

// The flag covers everything that happens during the dispatch. A message sent from inside the
// handler of a posted one is therefore recorded as posted too.
bool inDispatch = false;  // a message handed out by WinPeekMsg is being dispatched

void Add(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Record().push_back({WinQueryWindowUShort(hwnd, QWS_ID), msg, LONGFROMMP(mp1), LONGFROMMP(mp2), inDispatch});
}

std::string ToHex(ULONG v) {
  char buf[16];
  snprintf(buf, sizeof buf, "%lx", (unsigned long)v);
  return buf;
}

// Only the messages to the windows in `ids` (all when empty) are compared.
void ok_sequence(const message* expected, const char* context, std::vector<ULONG> ids = {}) {
  std::vector<Recorded> got;
  for (const Recorded& r : Record())
    if (ids.empty() || std::find(ids.begin(), ids.end(), r.id) != ids.end()) got.push_back(r);
  Record().clear();
  std::string all;
  for (const Recorded& r : got) all += " " + std::to_string(r.id) + ":0x" + ToHex(r.msg);
  SCOPED_TRACE("the messages were" + all);
  size_t i = 0, g = 0;
  for (; expected[i].msg; ++i) {
    const message& e = expected[i];
    const bool here = g < got.size() && got[g].msg == e.msg && got[g].id == e.id;
    if (!here && (e.flags & optional)) continue;
    if (g >= got.size()) {
      ADD_FAILURE() << context << ": message " << i << " (0x" << std::hex << e.msg << " to " << std::dec << e.id
                    << ") did not come";
      return;
    }
    const Recorded& r = got[g++];
    EXPECT_EQ(r.msg, e.msg) << context << ": message " << i;
    EXPECT_EQ(r.id, e.id) << context << ": window of message " << i;
    if (e.flags & (posted | sent)) {
      EXPECT_EQ(r.posted, bool(e.flags & posted)) << context << ": message " << i << " posted or sent";
    }
    if (e.flags & mp1Checked) {
      EXPECT_EQ(r.mp1, e.mp1) << context << ": mp1 of message " << i;
    }
    if (e.flags & mp2Checked) {
      EXPECT_EQ(r.mp2, e.mp2) << context << ": mp2 of message " << i;
    }
  }
  EXPECT_EQ(got.size(), g) << context << ": " << got.size() - g << " more messages than expected, the next 0x"
                           << std::hex << (got.size() > g ? got[g].msg : 0);
}

// Takes what is in the queue and returns without waiting, since WinPeekMsg does not block.
// Messages posted by a handler during the loop are taken in the same call, which is how an F1
// key's posted WM_HELP gets as far as the hook.
void Pump() {
  QMSG qmsg;
  while (WinPeekMsg(0, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
    inDispatch = true;
    WinDispatchMsg(0, &qmsg);
    inDispatch = false;
  }
}

BOOL helpAnswer = FALSE;
// The request is fitted into the columns of a message: the window id as id, the item as mp1 and
// the menu flag as mp2. The return value tells the caller whether help was given, so helpAnswer
// chooses between the two paths of the F1 test.
BOOL RecordHelp(const HelpRequest& request) {
  Record().push_back({request.idWindow, kHook, request.idItem, request.fMenu, inDispatch});
  return helpAnswer;
}

MRESULT EXPENTRY RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Add(hwnd, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

ULONG dismissOnCommand = 0;  // a WM_COMMAND with this value dismisses with it

// WM_COMMAND stops here in either case, because WinDefDlgProc would dismiss the dialog on it and
// the key tests need the dialog to live on after Esc and Enter. With dismissOnCommand at 0 no
// command dismisses.
MRESULT EXPENTRY DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Add(hwnd, msg, mp1, mp2);
  if (msg == WM_COMMAND && dismissOnCommand && SHORT1FROMMP(mp1) == dismissOnCommand) {
    WinDismissDlg(hwnd, dismissOnCommand);
    return 0;
  }
  if (msg == WM_COMMAND) return 0;  // the tests end the dialog themselves
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// A subclassed control records its messages; keys in `swallow` go no further.
std::vector<std::pair<HWND, PFNWP>>& Previous() {
  static std::vector<std::pair<HWND, PFNWP>> previous;
  return previous;
}
// A single character; 0 swallows nothing. Keys without a character, such as Esc, carry 0 in that
// half of mp2 and so pass even while a letter is set.
char swallow = 0;

// Records first and swallows second, so a swallowed key still shows in the record. Other messages
// go to the procedure the window had before, found by its handle; a window that is not in the list
// gets 0.
MRESULT EXPENTRY SubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Add(hwnd, msg, mp1, mp2);
  if (msg == WM_CHAR && swallow && SHORT1FROMMP(mp2) == (USHORT)swallow) return (MRESULT)TRUE;
  for (auto& [h, proc] : Previous())
    if (h == hwnd) return proc(hwnd, msg, mp1, mp2);
  return 0;
}

// WinSubclassWindow returns the procedure it replaces, and that is what SubclassProc needs to pass
// messages on.
void Subclass(HWND hwnd) { Previous().emplace_back(hwnd, WinSubclassWindow(hwnd, SubclassProc)); }

// The first row is the dialog's frame and the rest are its controls. Their order is part of the
// tests: Tab follows it, the label must stand directly before the entry field for its mnemonic to
// lead there, and Cancel must stay the last tab stop for Shift+Tab to wrap to it. Two has no
// WS_TABSTOP and is reached by the arrow keys within the group that WS_GROUP on One begins and
// WS_GROUP on the combo box ends.
const DLGITEMDEF kItems[] = {
    {kDlg, WC_FRAME, "Semantics", FS_DLGBORDER, 10, 10, 200, 120, FCF_TITLEBAR | FCF_SYSMENU, 0, nullptr},
    {ID_LABEL, WC_STATIC, "~Name", WS_VISIBLE | SS_TEXT | DT_MNEMONIC, 6, 100, 40, 8, 0, 0, nullptr},
    {ID_ENTRY, WC_ENTRYFIELD, "abc", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 50, 100, 100, 8, 0, 0, nullptr},
    {ID_CHECK, WC_BUTTON, "~Check", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 80, 60, 10, 0, 0, nullptr},
    {ID_RADIO1, WC_BUTTON, "One", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 6, 66, 60, 10, 0, 0,
     nullptr},
    {ID_RADIO2, WC_BUTTON, "Two", WS_VISIBLE | BS_AUTORADIOBUTTON, 6, 56, 60, 10, 0, 0, nullptr},
    {ID_COMBO, WC_COMBOBOX, "", WS_VISIBLE | WS_GROUP | WS_TABSTOP | CBS_DROPDOWNLIST, 80, 40, 60, 40, 0, 0, nullptr},
    {ID_CUSTOM, kRecorderClass, "", WS_VISIBLE, 150, 60, 20, 20, 0, 0, nullptr},
    {ID_NAME, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP, 80, 20, 60, 8, 0, 0, nullptr},
    {ID_OK, WC_BUTTON, "~OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 6, 4, 40, 14, 0, 0, nullptr},
    {ID_CANCEL, WC_BUTTON, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 50, 4, 40, 14, 0, 0, nullptr},
};
// ID_ENTRY names the control that gets the focus first, which WM_INITDLG reports in mp1. The count
// includes the frame's row.
const DLGTEMPLATEDEF kTemplate = {850, ID_ENTRY, sizeof kItems / sizeof kItems[0], kItems};

// The first column is the depth: 0 is an item of the bar, 1 an item in the submenu of the depth 0
// item above it. The bar itself therefore counts one item, not three.
const MENUITEMDEF kMenuItems[] = {
    {0, IDM_FILE, MIS_TEXT | MIS_SUBMENU, 0, "~File"},
    {1, IDM_OPEN, MIS_TEXT, 0, "~Open"},
    {1, IDM_EXIT, MIS_TEXT, 0, "E~xit\tF3"},
};
const MENUDEF kMenu = {sizeof kMenuItems / sizeof kMenuItems[0], kMenuItems};
const ACCEL kAccels[] = {{AF_VIRTUALKEY, VK_F3, IDM_EXIT}, {AF_CHAR | AF_CONTROL, 'o', IDM_OPEN}};
// The count is written out, so it has to change together with kAccels.
const ACCELTABLEDEF kAccelTable = {850, 2, kAccels};

// Menu and accelerator table share the id kMainRes and are told apart by type, because a frame is
// given one resource id for both.
const RESOURCEDEF kResources[] = {
    {RT_DIALOG, kDlg, &kTemplate}, {RT_MENU, kMainRes, &kMenu}, {RT_ACCELTABLE, kMainRes, &kAccelTable}};

// The initializer of the static runs once, at the first call, so the module and its resources are
// registered a single time however many tests ask for the handle.
HMODULE Module() {
  static HMODULE hmod = [] {
    HMODULE h = LxRegisterModule("PMSEMANTICS");
    LxRegisterResources(h, kResources, sizeof kResources / sizeof kResources[0]);
    return h;
  }();
  return hmod;
}

// Packs a WM_CHAR: mp1 holds the flags, a repeat count of 1 and a scan code of 0; mp2 holds the
// character in its low half and the virtual key in its high half.
MPARAM Char(USHORT fs, USHORT ch, USHORT vk, MPARAM* mp2) {
  *mp2 = MPFROM2SHORT(ch, vk);
  return MPFROMSH2CH(fs, 1, 0);
}

// What a key typed into hwnd does: the message a driver sends for it.
MRESULT Key(HWND hwnd, USHORT fs, USHORT ch, USHORT vk = 0) {
  MPARAM mp2;
  // A statement of its own, because Char also fills mp2. Inside the WinSendMsg call the order of
  // evaluating the arguments would not be fixed, and mp2 could be read before it is set.
  MPARAM mp1 = Char(fs, ch, vk, &mp2);
  return WinSendMsg(hwnd, WM_CHAR, mp1, mp2);
}
// The cast to UCHAR keeps a char above 0x7F from being sign-extended into the upper byte of ch.
MRESULT Letter(HWND hwnd, char c, USHORT more = 0) { return Key(hwnd, KC_CHAR | more, (UCHAR)c); }
MRESULT Virtual(HWND hwnd, USHORT vk, USHORT more = 0) { return Key(hwnd, KC_VIRTUALKEY | more, 0, vk); }

std::string Text(HWND hwnd) {
  char buf[128];
  WinQueryWindowText(hwnd, sizeof buf, buf);
  return buf;
}

class Semantics : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(WinInitialize(0), NULLHANDLE) << "the null driver works without a display";
    ASSERT_TRUE(WinRegisterClass(0, kRecorderClass, RecorderProc, 0, 0));
  }

  void SetUp() override {
    Record().clear();
    // The old procedures stay listed through TearDown on purpose: destroying a subclassed control
    // still sends it messages through SubclassProc, which has to find them. They are dropped only
    // here, when that dialog is gone.
    Previous().clear();
    swallow = 0;
    dismissOnCommand = 0;
    helpAnswer = FALSE;
    LxSetHelpHandler(RecordHelp);
    dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, DlgProc, Module(), kDlg, (PVOID)(uintptr_t)0x1234);
    ASSERT_NE(dlg, NULLHANDLE);
    entry = WinWindowFromID(dlg, ID_ENTRY);
    // Loading the dialog has recorded WM_CREATE and WM_INITDLG; each test starts with an empty
    // record.
    Record().clear();
  }

  void TearDown() override {
    LxSetHelpHandler(nullptr);
    // A test may have destroyed the dialog itself, as the dismissal test does.
    if (WinIsWindow(0, dlg)) WinDestroyWindow(dlg);
    // Messages still queued would otherwise be dispatched by the next test's first Pump and appear
    // in its record.
    Pump();
  }

  HWND Item(ULONG id) const { return WinWindowFromID(dlg, id); }

  HWND dlg = NULLHANDLE, entry = NULLHANDLE;
};

// Before WM_INITDLG the controls are made: a control of a registered class gets WM_CREATE,
// then, placed and shown, WM_ADJUSTWINDOWPOS, WM_SIZE and WM_SHOW. WM_INITDLG carries the
// control that will get the focus and the creation parameters.
TEST_F(Semantics, DialogCreationSendsWmInitDlgLast) {
  WinDestroyWindow(dlg);
  Record().clear();
  dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, DlgProc, Module(), kDlg, (PVOID)(uintptr_t)0x1234);
  ASSERT_NE(dlg, NULLHANDLE);
  const ULONG focus = ULONG(WinWindowFromID(dlg, ID_ENTRY));
  const message expected[] = {
      {ID_CUSTOM, WM_CREATE, sent},
      {ID_CUSTOM, WM_ADJUSTWINDOWPOS, sent},
      {ID_CUSTOM, WM_SIZE, sent | mp1Checked | mp2Checked, MAKEULONG(0, 0), MAKEULONG(30, 30)},
      {ID_CUSTOM, WM_SHOW, sent | mp1Checked, TRUE},
      {kDlg, WM_INITDLG, sent | mp1Checked | mp2Checked, focus, 0x1234},
      // The focus goes to the entry field, and with it the activation to the dialog.
      {kDlg, WM_ACTIVATE, sent | mp1Checked, TRUE},
      {kDlg, WM_CONTROL, sent | mp1Checked, MAKEULONG(ID_ENTRY, EN_SETFOCUS)},
      {0, 0, 0},
  };
  ok_sequence(expected, "WinLoadDlg", {ID_CUSTOM, kDlg});
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, ID_ENTRY));
  EXPECT_FALSE(WinIsWindowVisible(dlg)) << "the template's frame is not WS_VISIBLE";
  EXPECT_EQ(Text(WinWindowFromID(dlg, ID_ENTRY)), "abc");
}

// A command the dialog procedure answers with WinDismissDlg ends WinProcessDlg with its value;
// the dialog is hidden (WM_SHOW), and destroying it sends WM_DESTROY to it before its controls.
const message WmDismissSeq[] = {
    {kDlg, WM_SHOW, mp1Checked, TRUE},  // WinProcessDlg shows it
    {kDlg, WM_COMMAND, posted | mp1Checked, ID_OK},
    {kDlg, WM_SHOW, mp1Checked, FALSE},
    // Hidden, the active dialog loses the focus and the activation.
    {kDlg, WM_CONTROL, mp1Checked, MAKEULONG(ID_ENTRY, EN_KILLFOCUS)},
    {kDlg, WM_ACTIVATE, mp1Checked, FALSE},
    {kDlg, WM_DESTROY, sent},
    {ID_CUSTOM, WM_DESTROY, sent},
    {0, 0, 0},
};

TEST_F(Semantics, WinDismissDlgEndsTheModalLoopWithItsValue) {
  dismissOnCommand = ID_OK;
  WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(ID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
  inDispatch = true;  // what WinProcessDlg dispatches was posted
  ULONG result = WinProcessDlg(dlg);
  inDispatch = false;
  EXPECT_EQ(result, ID_OK);
  EXPECT_FALSE(WinIsWindowVisible(dlg));
  EXPECT_TRUE(WinIsWindow(0, dlg)) << "dismissed, not yet destroyed";
  WinDestroyWindow(dlg);
  ok_sequence(WmDismissSeq, "WinDismissDlg and WinDestroyWindow", {ID_CUSTOM, kDlg});
}

// The owner hears of every change a control makes, by the user or by a message; inserting an
// item selects nothing.
TEST_F(Semantics, ControlsNotifyTheirOwnerWithWmControl) {
  // The steps build on each other: the item that one step inserts is selected by the next, and
  // selecting it again must stay silent because the selection does not change. An empty seq means
  // the owner hears nothing.
  HWND check = Item(ID_CHECK), combo = Item(ID_COMBO), radio2 = Item(ID_RADIO2);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<message> seq;
  } steps[] = {
      {"BM_CLICK on an auto check box", [&] { WinSendMsg(check, BM_CLICK, 0, 0); },
       {{kDlg, WM_CONTROL, sent | mp1Checked, MAKEULONG(ID_CHECK, BN_CLICKED)}}},
      {"BM_CLICK on an auto radio button", [&] { WinSendMsg(radio2, BM_CLICK, 0, 0); },
       {{kDlg, WM_CONTROL, sent | mp1Checked, MAKEULONG(ID_RADIO2, BN_CLICKED)}}},
      {"WinSetWindowText on an entry field, even to the same text",
       [&] { WinSetWindowText(entry, "abc"); },
       {{kDlg, WM_CONTROL, sent | mp1Checked, MAKEULONG(ID_ENTRY, EN_CHANGE)}}},
      {"LM_INSERTITEM", [&] { WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("one")); }, {}},
      {"LM_SELECTITEM", [&] { WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE)); },
       {{kDlg, WM_CONTROL, sent | mp1Checked, MAKEULONG(ID_COMBO, CBN_LBSELECT)}}},
      {"LM_SELECTITEM of the selected item", [&] { WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE)); },
       {}},
      {"BM_SETCHECK", [&] { WinSendMsg(check, BM_SETCHECK, MPFROMSHORT(0), 0); }, {}},
  };
  for (Step& step : steps) {
    step.act();
    step.seq.push_back({0, 0, 0});
    ok_sequence(step.seq.data(), step.what);
  }
  // The click at the start set the box and BM_SETCHECK in the last step cleared it again, this
  // time without a notification.
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_CHECK), 0);
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_RADIO2), 1);
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_RADIO1), 0) << "one of a group";
  EXPECT_EQ(Text(combo), "one");
}

// A key goes to the focus window first. A subclass sees it and may swallow it; the entry
// field takes characters; what it does not take goes on to its owner, the dialog.
TEST_F(Semantics, WmCharReachesTheSubclassFirstThenTheControlThenTheDialog) {
  Subclass(entry);
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), entry);

  Letter(entry, 'd');
  const message typed[] = {{ID_ENTRY, WM_CHAR, sent | mp2Checked, 0, MAKEULONG('d', 0)},
                           {kDlg, WM_CONTROL, sent | mp1Checked, MAKEULONG(ID_ENTRY, EN_CHANGE)},
                           {0, 0, 0}};
  ok_sequence(typed, "a character");
  EXPECT_EQ(Text(entry), "abcd");

  swallow = 'x';
  EXPECT_TRUE(Letter(entry, 'x'));
  const message swallowed[] = {{ID_ENTRY, WM_CHAR, sent}, {0, 0, 0}};
  ok_sequence(swallowed, "a key the subclass swallows");
  EXPECT_EQ(Text(entry), "abcd");

  // The entry field does not use Esc, so its owner gets the same WM_CHAR and posts the command.
  // The command is queued, hence the Pump before comparing. DlgProc only records it, so the dialog
  // is still there for Enter.
  Virtual(entry, VK_ESC);
  Pump();
  const message esc[] = {{ID_ENTRY, WM_CHAR, sent},
                         {kDlg, WM_CHAR, sent},
                         {kDlg, WM_COMMAND, posted | mp1Checked, DID_CANCEL},
                         {0, 0, 0}};
  ok_sequence(esc, "Esc");

  // Same route as Esc, but the command carries ID_OK, the button with BS_DEFAULT, although the
  // focus stays in the entry field.
  Virtual(entry, VK_NEWLINE);
  Pump();
  const message enter[] = {{ID_ENTRY, WM_CHAR, sent},
                           {kDlg, WM_CHAR, sent},
                           {kDlg, WM_COMMAND, posted | mp1Checked, ID_OK},
                           {0, 0, 0}};
  ok_sequence(enter, "Enter presses the default button");

  Key(entry, KC_CHAR | KC_VIRTUALKEY | KC_KEYUP, 'd');
  EXPECT_EQ(Text(entry), "abcd") << "a key's release types nothing";
  // The release was recorded as well, but only its lack of effect on the text is of interest.
  Record().clear();
}

TEST_F(Semantics, TabArrowsAndMnemonicsMoveTheFocusInTheDialog) {
  // Each case sets its own starting focus, so the focus of one does not depend on the one before.
  // The check states do carry over, and the expectations after the loop rely on that.
  struct Case {
    const char* what;
    HWND from;
    std::function<void(HWND)> key;
    ULONG focus;  // the control that has the focus after the key
  } cases[] = {
      {"Tab", entry, [](HWND h) { Virtual(h, VK_TAB); }, ID_CHECK},
      {"Tab past a group to its first tab stop", Item(ID_CHECK), [](HWND h) { Virtual(h, VK_TAB); }, ID_RADIO1},
      {"Shift+Tab", Item(ID_CHECK), [](HWND h) { Virtual(h, VK_BACKTAB, KC_SHIFT); }, ID_ENTRY},
      {"Shift+Tab round the dialog", entry, [](HWND h) { Virtual(h, VK_BACKTAB, KC_SHIFT); }, ID_CANCEL},
      {"Down in a radio group", Item(ID_RADIO1), [](HWND h) { Virtual(h, VK_DOWN); }, ID_RADIO2},
      {"Down wraps round the group", Item(ID_RADIO2), [](HWND h) { Virtual(h, VK_DOWN); }, ID_RADIO1},
      {"a label's mnemonic gives the next control the focus", Item(ID_CHECK), [](HWND h) { Letter(h, 'n'); },
       ID_ENTRY},
      {"Alt+letter from inside an entry field", entry, [](HWND h) { Letter(h, 'c', KC_ALT); }, ID_CHECK},
  };
  for (const Case& c : cases) {
    WinSetFocus(HWND_DESKTOP, c.from);
    c.key(c.from);
    EXPECT_EQ(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID), c.focus) << c.what;
  }
  // Down from One checked Two, then Down from Two wrapped and checked One again, so One is the
  // button left checked.
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_RADIO1), 1) << "moving in the group checks";
  // Only the Alt+C case clicks the box. A second click would have switched it off again.
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_CHECK), 1) << "the check box's mnemonic clicked it";
  Pump();
  Record().clear();

  // A mnemonic of a disabled button does nothing.
  WinEnableWindow(Item(ID_OK), FALSE);
  WinSetFocus(HWND_DESKTOP, Item(ID_CHECK));
  Letter(Item(ID_CHECK), 'o', KC_ALT);
  Pump();
  // Other messages are allowed in the record; only the command that a pressed OK button would post
  // must be absent.
  for (const Recorded& r : Record()) EXPECT_NE(r.msg, ULONG(WM_COMMAND)) << "a disabled OK button";
  Record().clear();
}

// F1 asks the help hook for the focused control; a hook that does not handle it leaves a WM_HELP
// for the dialog, which WinDefDlgProc hands to the hook again.
TEST_F(Semantics, F1AsksForHelpOnTheFocusedControl) {
  const message help[] = {{ID_ENTRY, WM_CHAR, sent},
                          {kDlg, WM_CHAR, sent},
                          {kDlg, kHook, mp1Checked, ID_ENTRY},
                          {kDlg, WM_HELP, posted | mp1Checked, ID_ENTRY},
                          {kDlg, kHook, mp1Checked, ID_ENTRY},
                          {0, 0, 0}};
  Subclass(entry);
  Record().clear();
  Virtual(entry, VK_F1);
  Pump();
  ok_sequence(help, "F1 with a hook that declines");

  helpAnswer = TRUE;
  WinSetFocus(HWND_DESKTOP, Item(ID_CHECK));
  Virtual(Item(ID_CHECK), VK_F1);
  Pump();
  const message handled[] = {{ID_ENTRY, WM_SETFOCUS, sent | mp2Checked, 0, FALSE},
                             {kDlg, WM_CONTROL, sent | mp1Checked, MAKEULONG(ID_ENTRY, EN_KILLFOCUS)},
                             {kDlg, WM_CHAR, sent},
                             {kDlg, kHook, mp1Checked, ID_CHECK},
                             {0, 0, 0}};
  ok_sequence(handled, "F1 with a hook that handles it");
}

TEST_F(Semantics, EntryFieldKeepsItsLimitInBytes) {
  HWND name = Item(ID_NAME);
  WinSendMsg(name, EM_SETTEXTLIMIT, MPFROMSHORT(4), 0);
  WinSetWindowText(name, "ab\xc3\xa4xyz");  // "abäxyz": the cut keeps the ä whole
  EXPECT_EQ(Text(name), "ab\xc3\xa4");
  WinSetFocus(HWND_DESKTOP, name);
  Letter(name, 'q');
  EXPECT_EQ(Text(name), "ab\xc3\xa4") << "a character past the limit is refused";
  Key(name, KC_CHAR, 0x01);
  EXPECT_EQ(Text(name), "ab\xc3\xa4") << "a control character is refused";
  // The selection is the core's, in bytes, never inside a character.
  EXPECT_TRUE(WinSendMsg(name, EM_SETSEL, MPFROM2SHORT(3, 1), 0));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(name, EM_QUERYSEL, 0, 0)), MAKEULONG(1, 2));
  Virtual(name, VK_BACKSPACE);
  EXPECT_EQ(Text(name), "a\xc3\xa4") << "Backspace takes the selection";
  EXPECT_EQ(LONGFROMMR(WinSendMsg(name, EM_QUERYSEL, 0, 0)), MAKEULONG(1, 1)) << "the cursor after the edit";
  EXPECT_TRUE(WinSendMsg(name, EM_QUERYCHANGED, 0, 0));
  EXPECT_FALSE(WinSendMsg(name, EM_QUERYCHANGED, 0, 0)) << "the query resets it";
  char small[3];
  WinSetWindowText(name, "\xc3\xa4\xc3\xa4");
  EXPECT_EQ(WinQueryWindowText(name, sizeof small, small), 2);
  EXPECT_STREQ(small, "\xc3\xa4");
  Record().clear();
}

// The focus moves with PM's messages: WM_SETFOCUS (FALSE) to the window losing it,
// WM_ACTIVATE (FALSE) to the frame left, WM_ACTIVATE (TRUE) to the frame entered (which hands it
// to its client), WM_SETFOCUS (TRUE) to the window receiving it; entry fields tell their owner.
TEST_F(Semantics, FocusAndActivationMoveInPmOrder) {
  constexpr ULONG kFrame = 7;
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR, 0, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Other", WS_VISIBLE, 0, 0, 200, 100, HWND_DESKTOP, HWND_TOP,
                               kFrame, &fcd, nullptr);
  HWND client = WinCreateWindow(frame, kRecorderClass, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                                nullptr, nullptr);
  ASSERT_NE(client, NULLHANDLE);
  Subclass(frame);
  Subclass(entry);
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
  Record().clear();

  struct Step {
    const char* what;
    HWND to;
    std::vector<message> seq;
    HWND active;
  } steps[] = {
      {"to another frame's client", client,
       {{ID_ENTRY, WM_SETFOCUS, sent | mp2Checked, 0, FALSE},
        {kDlg, WM_CONTROL, sent | mp1Checked, MAKEULONG(ID_ENTRY, EN_KILLFOCUS)},
        {kDlg, WM_ACTIVATE, sent | mp1Checked, FALSE},
        {kFrame, WM_ACTIVATE, sent | mp1Checked, TRUE},
        {FID_CLIENT, WM_ACTIVATE, sent | mp1Checked, TRUE},
        {FID_CLIENT, WM_SETFOCUS, sent | mp2Checked, 0, TRUE}},
       frame},
      {"back into the dialog", entry,
       {{FID_CLIENT, WM_SETFOCUS, sent | mp2Checked, 0, FALSE},
        {kFrame, WM_ACTIVATE, sent | mp1Checked, FALSE},
        {FID_CLIENT, WM_ACTIVATE, sent | mp1Checked, FALSE},
        {kDlg, WM_ACTIVATE, sent | mp1Checked, TRUE},
        {ID_ENTRY, WM_SETFOCUS, sent | mp2Checked, 0, TRUE},
        {kDlg, WM_CONTROL, sent | mp1Checked, MAKEULONG(ID_ENTRY, EN_SETFOCUS)}},
       0},
      {"within the dialog", Item(ID_NAME),
       {{ID_ENTRY, WM_SETFOCUS, sent | mp2Checked, 0, FALSE},
        {kDlg, WM_CONTROL, sent | mp1Checked, MAKEULONG(ID_ENTRY, EN_KILLFOCUS)},
        {kDlg, WM_CONTROL, sent | mp1Checked, MAKEULONG(ID_NAME, EN_SETFOCUS)}},
       0},
      {"to the frame itself, which hands it to its client", frame,
       {{kDlg, WM_CONTROL, sent | mp1Checked, MAKEULONG(ID_NAME, EN_KILLFOCUS)},
        {kDlg, WM_ACTIVATE, sent | mp1Checked, FALSE},
        {kFrame, WM_ACTIVATE, sent | mp1Checked, TRUE},
        {FID_CLIENT, WM_ACTIVATE, sent | mp1Checked, TRUE},
        {kFrame, WM_SETFOCUS, sent | mp2Checked, 0, TRUE},
        {kFrame, WM_SETFOCUS, sent | mp2Checked, 0, FALSE},
        {FID_CLIENT, WM_SETFOCUS, sent | mp2Checked, 0, TRUE}},
       frame},
  };
  for (Step& step : steps) {
    WinSetFocus(HWND_DESKTOP, step.to);
    step.seq.push_back({0, 0, 0});
    ok_sequence(step.seq.data(), step.what);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), step.to == frame ? client : step.to) << step.what;
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), step.active ? step.active : dlg) << step.what;
  }
  // Activating the dialog again gives the keyboard back to the control that had it.
  WinSetActiveWindow(HWND_DESKTOP, dlg);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Item(ID_NAME));
  WinDestroyWindow(frame);
  Record().clear();
}

// A dialog ending gives the keyboard back to the window of its owner that had it.
TEST_F(Semantics, TheFocusGoesBackToTheOwnerWhenADialogEnds) {
  constexpr ULONG kFrame = 7;
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR, 0, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Owner", WS_VISIBLE, 0, 0, 200, 100, HWND_DESKTOP, HWND_TOP,
                               kFrame, &fcd, nullptr);
  HWND client = WinCreateWindow(frame, kRecorderClass, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                                nullptr, nullptr);
  WinSetFocus(HWND_DESKTOP, client);
  HWND owned = WinLoadDlg(HWND_DESKTOP, client, DlgProc, Module(), kDlg, nullptr);
  ASSERT_NE(owned, NULLHANDLE);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), owned);
  Subclass(frame);
  dismissOnCommand = ID_OK;
  WinPostMsg(owned, WM_COMMAND, MPFROMSHORT(ID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
  Record().clear();
  EXPECT_EQ(WinProcessDlg(owned), ID_OK);
  // The owner is disabled while the dialog is up, and hears of it (WM_ENABLE).
  const message ended[] = {{kFrame, WM_ENABLE, sent | mp1Checked, FALSE},
                           {kDlg, WM_SHOW, mp1Checked, TRUE},
                           {kDlg, WM_COMMAND, mp1Checked, ID_OK},
                           {kDlg, WM_SHOW, mp1Checked, FALSE},
                           {kDlg, WM_CONTROL, mp1Checked, MAKEULONG(ID_ENTRY, EN_KILLFOCUS)},
                           {kDlg, WM_ACTIVATE, mp1Checked, FALSE},
                           {kFrame, WM_ENABLE, sent | mp1Checked, TRUE},
                           {kFrame, WM_ACTIVATE, sent | mp1Checked, TRUE},
                           {FID_CLIENT, WM_ACTIVATE, sent | mp1Checked, TRUE},
                           {FID_CLIENT, WM_SETFOCUS, sent | mp2Checked, 0, TRUE},
                           {0, 0, 0}};
  ok_sequence(ended, "WinProcessDlg", {kDlg, kFrame, FID_CLIENT});
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
  WinDestroyWindow(owned);
  WinDestroyWindow(frame);
  Record().clear();
}

// The message box is a dialog of the core: the same buttons, default, Esc rule and answer on
// every driver. The script runs inside the box's modal loop, from a posted message.
struct BoxCase {
  const char* name;
  ULONG style;
  std::vector<ULONG> buttons;  // left to right
  ULONG enter;                 // the default button's answer
  ULONG escape;                // 0: Esc leaves the box open
};

std::function<void(HWND)> boxScript;
MRESULT EXPENTRY BoxScriptProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) boxScript(WinQueryActiveWindow(HWND_DESKTOP));
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

ULONG AskBox(HWND owner, ULONG style, PCSZ title, std::function<void(HWND)> script) {
  static const bool registered = WinRegisterClass(0, "BoxScript", BoxScriptProc, 0, 0);
  EXPECT_TRUE(registered);
  HWND actor = WinCreateWindow(HWND_OBJECT, "BoxScript", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 0, nullptr, nullptr);
  boxScript = std::move(script);
  WinPostMsg(actor, WM_USER, 0, 0);
  const ULONG result = WinMessageBox(HWND_DESKTOP, owner, "Text of the box", title, 42, style);
  WinDestroyWindow(actor);
  return result;
}

std::vector<ULONG> ButtonsOf(HWND box) {
  std::vector<ULONG> ids;
  for (HWND h = WinQueryWindow(box, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    if (WinQueryWindowUShort(h, QWS_ID) >= MBID_OK && WinQueryWindowUShort(h, QWS_ID) <= MBID_ENTER)
      ids.push_back(WinQueryWindowUShort(h, QWS_ID));
  return ids;
}

TEST_F(Semantics, MessageBoxButtonsDefaultEscapeAndAnswer) {
  const BoxCase cases[] = {
      {"ok", MB_OK, {MBID_OK}, MBID_OK, MBID_OK},
      {"okcancel", MB_OKCANCEL | MB_INFORMATION, {MBID_OK, MBID_CANCEL}, MBID_OK, MBID_CANCEL},
      {"abortretryignore", MB_ABORTRETRYIGNORE | MB_ERROR, {MBID_ABORT, MBID_RETRY, MBID_IGNORE}, MBID_ABORT, 0},
      {"yesno_def2", MB_YESNO | MB_DEFBUTTON2, {MBID_YES, MBID_NO}, MBID_NO, MBID_NO},
      {"yesnocancel_def3", MB_YESNOCANCEL | MB_DEFBUTTON3, {MBID_YES, MBID_NO, MBID_CANCEL}, MBID_CANCEL, MBID_CANCEL},
      {"ok_def3_out_of_range", MB_OK | MB_DEFBUTTON3, {MBID_OK}, MBID_OK, MBID_OK},
      {"entercancel", MB_ENTERCANCEL, {MBID_ENTER, MBID_CANCEL}, MBID_ENTER, MBID_CANCEL},
      {"ok_help", MB_OK | MB_HELP, {MBID_OK, MBID_HELP}, MBID_OK, MBID_OK},
  };
  WinShowWindow(dlg, TRUE);
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AskBox(dlg, c.style, "Title", [&](HWND box) {
                EXPECT_EQ(ButtonsOf(box), c.buttons);
                EXPECT_EQ(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID), c.enter) << "on the default";
                EXPECT_FALSE(WinIsWindowEnabled(dlg)) << "the owner is locked";
                Virtual(WinQueryFocus(HWND_DESKTOP), VK_NEWLINE);
              }),
              c.enter);
    EXPECT_EQ(AskBox(dlg, c.style, "Title", [&](HWND box) {
                Virtual(WinQueryFocus(HWND_DESKTOP), VK_ESC);
                Pump();
                if (c.escape == 0) {
                  EXPECT_TRUE(WinIsWindowVisible(box)) << "nothing to cancel with";
                  WinSendMsg(WinWindowFromID(box, MBID_IGNORE), BM_CLICK, 0, 0);
                }
              }),
              c.escape ? c.escape : ULONG(MBID_IGNORE));
  }
  EXPECT_TRUE(WinIsWindowEnabled(dlg));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry) << "the keyboard is back where it was";
  Pump();
  Record().clear();
}

TEST_F(Semantics, MessageBoxTextTitleMnemonicsAndHelp) {
  EXPECT_EQ(AskBox(dlg, MB_YESNOCANCEL, nullptr, [](HWND box) {
              EXPECT_EQ(Text(box), "Error") << "a box without a title";
              bool shown = false;
              for (HWND h = WinQueryWindow(box, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
                shown |= Text(h) == "Text of the box";
              EXPECT_TRUE(shown);
              Letter(WinQueryFocus(HWND_DESKTOP), 'n', KC_ALT);
            }),
            ULONG(MBID_NO));
  Record().clear();
  EXPECT_EQ(AskBox(dlg, MB_OK | MB_HELP, "Title", [](HWND box) {
              WinSendMsg(WinWindowFromID(box, MBID_HELP), BM_CLICK, 0, 0);
              Pump();
              EXPECT_TRUE(WinIsWindowVisible(box)) << "Help keeps the box open";
              WinSendMsg(WinWindowFromID(box, MBID_OK), BM_CLICK, 0, 0);
            }),
            ULONG(MBID_OK));
  size_t helps = 0;
  for (const Recorded& r : Record())
    if (r.id == kDlg && r.msg == WM_HELP && r.mp1 == 42) ++helps;
  EXPECT_EQ(helps, 1u) << "the owner is asked for help with the box's id";
  Record().clear();
}

// A frame's keys: the client sees WM_CHAR first, the frame translates accelerators into
// commands for the client.
TEST(SemanticsFrame, AcceleratorsReachTheClientAsCommands) {
  ASSERT_NE(WinInitialize(0), NULLHANDLE);
  // The frame creates its menu and loads its accelerators from the one id kMainRes, as the
  // creation flags ask.
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_MENU | FCF_ACCELTABLE, USHORT(Module()), kMainRes};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Main", 0, 0, 0, 300, 200, HWND_DESKTOP, HWND_TOP, 1, &fcd,
                               nullptr);
  ASSERT_NE(frame, NULLHANDLE);
  // The id FID_CLIENT makes this window the frame's client, where the frame directs its commands.
  HWND client = WinCreateWindow(frame, kRecorderClass, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                                nullptr, nullptr);
  ASSERT_NE(client, NULLHANDLE);
  Record().clear();
  Virtual(client, VK_F3);
  // The table has a small o, so the match with Ctrl must not depend on case. The z that follows
  // has no accelerator and yields no command.
  Letter(client, 'O', KC_CTRL);
  Letter(client, 'z');
  // Accelerator commands are posted, so all three WM_CHAR come first in the record and both
  // commands follow in the order of their keys.
  Pump();
  const message seq[] = {{FID_CLIENT, WM_CHAR, sent},
                         {FID_CLIENT, WM_CHAR, sent},
                         {FID_CLIENT, WM_CHAR, sent},
                         {FID_CLIENT, WM_COMMAND, posted | mp1Checked | mp2Checked, IDM_EXIT,
                          MAKEULONG(CMDSRC_ACCELERATOR, FALSE)},
                         {FID_CLIENT, WM_COMMAND, posted | mp1Checked, IDM_OPEN},
                         {0, 0, 0}};
  ok_sequence(seq, "accelerators");

  // The menu's items keep their attributes in the core.
  HWND bar = WinWindowFromID(frame, FID_MENU);
  ASSERT_NE(bar, NULLHANDLE);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMCOUNT, 0, 0)), 1);
  // TRUE in the second half of mp1 extends the search to submenus. It is needed because Open is an
  // item of the File submenu and not of the bar.
  EXPECT_TRUE(WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(IDM_OPEN, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED)));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMATTR, MPFROM2SHORT(IDM_OPEN, TRUE), MPFROMSHORT(MIA_DISABLED))),
            MIA_DISABLED);
  char text[16];
  // The length is that of the whole string: five characters in E~xit, the tab, and two in F3 make
  // 8, so tilde and tab are kept as given.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(IDM_EXIT, sizeof text), MPFROMP(text))), 8u);
  EXPECT_STREQ(text, "E~xit\tF3");
  WinDestroyWindow(frame);
  EXPECT_FALSE(WinIsWindow(0, client)) << "the client goes with its frame";
  Record().clear();
}

// The core keeps every rectangle: a frame's client lies inside its border, title bar and action
// bar, and each change brings WM_ADJUSTWINDOWPOS, WM_SIZE, WM_MOVE (CS_MOVENOTIFY) and WM_SHOW
// in that order. The frame's procedure may adjust the rectangle and the flags it is given; PM
// documents WM_SHOW alone for WinShowWindow.
LONG widestFrame = 0;
// Turns a show into a move to x 70, as a procedure may change the flags it is given.
bool showBecomesMove = false;
MRESULT EXPENTRY FrameSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PSWP swp = static_cast<PSWP>(PVOIDFROMMP(mp1));
  if (msg == WM_ADJUSTWINDOWPOS && widestFrame) swp->cx = std::min(swp->cx, widestFrame);
  if (msg == WM_ADJUSTWINDOWPOS && showBecomesMove && (swp->fl & SWP_SHOW)) {
    swp->fl = (swp->fl & ~SWP_SHOW) | SWP_MOVE;
    swp->x = 70;
  }
  return SubclassProc(hwnd, msg, mp1, mp2);
}

TEST(SemanticsFrame, GeometryIsTheCoresAndEachChangeIsAnnounced) {
  ASSERT_NE(WinInitialize(0), NULLHANDLE);
  Record().clear();
  Previous().clear();
  ASSERT_TRUE(WinRegisterClass(0, "MoveRecorder", RecorderProc, CS_MOVENOTIFY | CS_SIZEREDRAW, 0));
  constexpr ULONG kFrame = 7;
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MENU, USHORT(Module()), kMainRes};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Main", 0, 0, 0, 0, 0, HWND_DESKTOP, HWND_TOP, kFrame, &fcd,
                               nullptr);
  ASSERT_NE(frame, NULLHANDLE);
  Previous().emplace_back(frame, WinSubclassWindow(frame, FrameSubclass));
  HWND client = WinCreateWindow(frame, "MoveRecorder", "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                                nullptr, nullptr);
  ASSERT_NE(client, NULLHANDLE);
  const message created[] = {{FID_CLIENT, WM_CREATE, sent},
                             {FID_CLIENT, WM_SIZE, optional},  // laid out in an empty frame
                             {FID_CLIENT, WM_SHOW, sent | mp1Checked, TRUE},
                             {0, 0, 0}};
  ok_sequence(created, "a client made in its frame");

  // Border 4, title bar 20, action bar 18 in the null driver's metrics.
  WinSetWindowPos(frame, HWND_TOP, 10, 20, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  const message placed[] = {{kFrame, WM_ADJUSTWINDOWPOS, sent},
                            {kFrame, WM_SIZE, sent | mp1Checked | mp2Checked, MAKEULONG(0, 0), MAKEULONG(300, 200)},
                            {FID_CLIENT, WM_SIZE, sent | mp2Checked, 0, MAKEULONG(292, 154)},
                            {FID_CLIENT, WM_MOVE, sent},
                            {kFrame, WM_SHOW, sent | mp1Checked, TRUE},
                            {0, 0, 0}};
  ok_sequence(placed, "WinSetWindowPos: move, size and show");
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{10, 20, 300, 200}));
  EXPECT_EQ(swp.fl & (SWP_SHOW | SWP_HIDE), ULONG(SWP_SHOW));
  RECTL rcl;
  ASSERT_TRUE(WinQueryWindowRect(client, &rcl));
  EXPECT_EQ((std::vector<LONG>{rcl.xLeft, rcl.yBottom, rcl.xRight, rcl.yTop}), (std::vector<LONG>{0, 0, 292, 154}));
  ASSERT_TRUE(WinQueryWindowRect(WinWindowFromID(frame, FID_MENU), &rcl));
  EXPECT_EQ(rcl.yTop, 18) << "the action bar";

  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<message> seq;
  } steps[] = {
      {"a move alone", [&] { WinSetWindowPos(frame, NULLHANDLE, 50, 60, 0, 0, SWP_MOVE); },
       {{kFrame, WM_ADJUSTWINDOWPOS, sent}, {FID_CLIENT, WM_MOVE, sent}}},
      {"a size the frame's procedure narrows", [&] {
         widestFrame = 250;
         WinSetWindowPos(frame, NULLHANDLE, 0, 0, 400, 100, SWP_SIZE);
         widestFrame = 0;
       },
       {{kFrame, WM_ADJUSTWINDOWPOS, sent},
        {kFrame, WM_SIZE, sent | mp1Checked | mp2Checked, MAKEULONG(300, 200), MAKEULONG(250, 100)},
        {FID_CLIENT, WM_SIZE, sent | mp1Checked | mp2Checked, MAKEULONG(292, 154), MAKEULONG(242, 54)}}},
      {"the same place again", [&] { WinSetWindowPos(frame, NULLHANDLE, 50, 60, 250, 100, SWP_MOVE | SWP_SIZE | SWP_NOADJUST); },
       {}},
      {"hidden", [&] { WinShowWindow(frame, FALSE); }, {{kFrame, WM_SHOW, sent | mp1Checked, FALSE}}},
      {"hidden again", [&] { WinShowWindow(frame, FALSE); }, {}},
      {"a show the frame's procedure makes a move", [&] {
         showBecomesMove = true;
         WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_SHOW);
         showBecomesMove = false;
       },
       {{kFrame, WM_ADJUSTWINDOWPOS, sent}, {FID_CLIENT, WM_MOVE, sent}}},
      {"maximized", [&] { WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE); },
       {{kFrame, WM_ADJUSTWINDOWPOS, sent}}},
  };
  for (Step& step : steps) {
    step.act();
    step.seq.push_back({0, 0, 0});
    ok_sequence(step.seq.data(), step.what, {kFrame, FID_CLIENT});
  }
  ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{70, 60, 250, 100}));
  EXPECT_EQ(swp.fl & (SWP_MAXIMIZE | SWP_MINIMIZE | SWP_HIDE), ULONG(SWP_MAXIMIZE | SWP_HIDE));
  WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
  ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
  EXPECT_EQ(swp.fl & (SWP_MAXIMIZE | SWP_MINIMIZE), 0u);
  WinDestroyWindow(frame);
  Previous().clear();
  Record().clear();
}

// WM_SHOW goes to the window whose WS_VISIBLE changes, never to descendants that appear or
// vanish with it; WM_ENABLE when the enabled state changes; SWP_ZORDER restacks siblings. The
// active frame, destroyed, is deactivated first, then WM_DESTROY goes parent before children.
TEST(SemanticsFrame, VisibilityEnablingOrderAndDestructionFollowPm) {
  ASSERT_NE(WinInitialize(0), NULLHANDLE);
  Record().clear();
  Previous().clear();
  ASSERT_TRUE(WinRegisterClass(0, kRecorderClass, RecorderProc, 0, 0));
  constexpr ULONG kFrame = 7, kA = 1, kB = 2;
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR, 0, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Frame", 0, 0, 0, 200, 100, HWND_DESKTOP, HWND_TOP, kFrame,
                               &fcd, nullptr);
  HWND client = WinCreateWindow(frame, kRecorderClass, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                                nullptr, nullptr);
  HWND a = WinCreateWindow(client, kRecorderClass, "", 0, 0, 0, 10, 10, client, HWND_BOTTOM, kA, nullptr, nullptr);
  HWND b = WinCreateWindow(client, kRecorderClass, "", 0, 0, 0, 10, 10, client, HWND_BOTTOM, kB, nullptr, nullptr);
  ASSERT_TRUE(frame && client && a && b);
  Subclass(frame);
  Record().clear();
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<message> seq;
  } steps[] = {
      {"a child shown in a hidden frame", [&] { WinShowWindow(a, TRUE); }, {{kA, WM_SHOW, sent | mp1Checked, TRUE}}},
      {"the frame shown", [&] { WinShowWindow(frame, TRUE); }, {{kFrame, WM_SHOW, sent | mp1Checked, TRUE}}},
      {"the frame hidden", [&] { WinShowWindow(frame, FALSE); }, {{kFrame, WM_SHOW, sent | mp1Checked, FALSE}}},
      {"B disabled", [&] { WinEnableWindow(b, FALSE); }, {{kB, WM_ENABLE, sent | mp1Checked, FALSE}}},
      {"B disabled again", [&] { WinEnableWindow(b, FALSE); }, {}},
      {"B enabled", [&] { WinEnableWindow(b, TRUE); }, {{kB, WM_ENABLE, sent | mp1Checked, TRUE}}},
      {"B to the top", [&] { WinSetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER); }, {{kB, WM_ADJUSTWINDOWPOS, sent}}},
      {"the frame shown and activated", [&] { WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE); },
       {{kFrame, WM_ADJUSTWINDOWPOS, sent},
        {kFrame, WM_SHOW, sent | mp1Checked, TRUE},
        {kFrame, WM_ACTIVATE, sent | mp1Checked, TRUE},
        {FID_CLIENT, WM_ACTIVATE, sent | mp1Checked, TRUE},
        {FID_CLIENT, WM_SETFOCUS, sent | mp2Checked, 0, TRUE}}},
      {"A disabled beside the focus", [&] { WinEnableWindow(a, FALSE); }, {{kA, WM_ENABLE, sent | mp1Checked, FALSE}}},
      // PM: disabling the focus window or one above it leaves no window with the focus.
      {"the client disabled with the focus", [&] { WinEnableWindow(client, FALSE); },
       {{FID_CLIENT, WM_SETFOCUS, sent | mp1Checked | mp2Checked, 0, FALSE},
        {FID_CLIENT, WM_ENABLE, sent | mp1Checked, FALSE}}},
      {"the client enabled", [&] { WinEnableWindow(client, TRUE); }, {{FID_CLIENT, WM_ENABLE, sent | mp1Checked, TRUE}}},
  };
  for (Step& step : steps) {
    step.act();
    step.seq.push_back({0, 0, 0});
    ok_sequence(step.seq.data(), step.what, {kFrame, FID_CLIENT, kA, kB});
  }
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), NULLHANDLE);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame) << "the frame stays active";
  WinEnableWindow(a, TRUE);
  WinSetFocus(HWND_DESKTOP, client);
  Record().clear();
  EXPECT_TRUE(WinIsWindowVisible(a));
  EXPECT_EQ(WinQueryWindow(client, QW_TOP), b);
  EXPECT_EQ(WinQueryWindow(b, QW_NEXT), a);
  // hwndInsertBehind must be a sibling.
  WinGetLastError(0);
  EXPECT_FALSE(WinSetWindowPos(a, frame, 0, 0, 0, 0, SWP_ZORDER));
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HWND);

  WinDestroyWindow(frame);
  const message destroyed[] = {{FID_CLIENT, WM_SETFOCUS, sent | mp2Checked, 0, FALSE},
                               {kFrame, WM_ACTIVATE, sent | mp1Checked, FALSE},
                               {FID_CLIENT, WM_ACTIVATE, sent | mp1Checked, FALSE},
                               {kFrame, WM_DESTROY, sent},
                               {FID_CLIENT, WM_DESTROY, sent},
                               {kB, WM_DESTROY, sent},
                               {kA, WM_DESTROY, sent},
                               {0, 0, 0}};
  ok_sequence(destroyed, "WinDestroyWindow of the active frame", {kFrame, FID_CLIENT, kA, kB});
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE);
  Previous().clear();
}

// A dialog owned by a frame's client goes with the frame while the client still exists: the
// frame destroys what it and its descendants own as it handles WM_DESTROY.
TEST(SemanticsFrame, AFramesOwnedWindowsGoBeforeItsChildren) {
  ASSERT_NE(WinInitialize(0), NULLHANDLE);
  ASSERT_TRUE(WinRegisterClass(0, kRecorderClass, RecorderProc, 0, 0));
  constexpr ULONG kFrame = 7;
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR, 0, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Owner", 0, 0, 0, 200, 100, HWND_DESKTOP, HWND_TOP, kFrame,
                               &fcd, nullptr);
  HWND client = WinCreateWindow(frame, kRecorderClass, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                                nullptr, nullptr);
  HWND dlg = WinLoadDlg(HWND_DESKTOP, client, DlgProc, Module(), kDlg, nullptr);
  ASSERT_TRUE(frame && client && dlg);
  Previous().clear();
  Subclass(frame);
  Record().clear();
  WinDestroyWindow(frame);
  const message destroyed[] = {{kFrame, WM_DESTROY, sent}, {kDlg, WM_DESTROY, sent}, {FID_CLIENT, WM_DESTROY, sent},
                               {0, 0, 0}};
  ok_sequence(destroyed, "WinDestroyWindow of the owner's frame", {kFrame, kDlg, FID_CLIENT});
  EXPECT_FALSE(WinIsWindow(0, dlg));
  Previous().clear();
}

// A client that moves the focus while its frame is being activated: the window that lost the
// focus is not told a second time, as no window has the focus then. NULLHANDLE takes it away.
TEST(SemanticsFrame, AFocusMovedWhileActivatingTellsTheLoserOnce) {
  ASSERT_NE(WinInitialize(0), NULLHANDLE);
  constexpr ULONG kChild = 1, kOther = 20;
  static HWND focusOnActivate = NULLHANDLE;
  ASSERT_TRUE(WinRegisterClass(0, kRecorderClass, RecorderProc, 0, 0));
  ASSERT_TRUE(WinRegisterClass(0, "Activator", [](HWND h, ULONG m, MPARAM mp1, MPARAM mp2) -> MRESULT {
    Add(h, m, mp1, mp2);
    if (m == WM_ACTIVATE && SHORT1FROMMP(mp1) && focusOnActivate) WinSetFocus(HWND_DESKTOP, focusOnActivate);
    return WinDefWindowProc(h, m, mp1, mp2);
  }, 0, 0));
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR, 0, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "One", WS_VISIBLE, 0, 0, 200, 100, HWND_DESKTOP, HWND_TOP, 7,
                               &fcd, nullptr);
  HWND client = WinCreateWindow(frame, "Activator", "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT, nullptr,
                                nullptr);
  HWND child = WinCreateWindow(client, kRecorderClass, "", WS_VISIBLE, 0, 0, 10, 10, client, HWND_TOP, kChild,
                               nullptr, nullptr);
  HWND other = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Two", WS_VISIBLE, 0, 0, 200, 100, HWND_DESKTOP, HWND_TOP, 8,
                               &fcd, nullptr);
  HWND otherChild = WinCreateWindow(other, kRecorderClass, "", WS_VISIBLE, 0, 0, 10, 10, other, HWND_TOP, kOther,
                                    nullptr, nullptr);
  ASSERT_TRUE(frame && client && child && other && otherChild);
  WinSetFocus(HWND_DESKTOP, otherChild);
  focusOnActivate = child;
  Record().clear();
  ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, frame));
  focusOnActivate = NULLHANDLE;
  const message activated[] = {{kOther, WM_SETFOCUS, sent | mp2Checked, 0, FALSE},
                               {FID_CLIENT, WM_ACTIVATE, sent | mp1Checked, TRUE},
                               {kChild, WM_SETFOCUS, sent | mp1Checked | mp2Checked, 0, TRUE},
                               {0, 0, 0}};
  ok_sequence(activated, "WinSetFocus from WM_ACTIVATE", {kOther, FID_CLIENT, kChild});
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), child);

  EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, NULLHANDLE));
  const message cleared[] = {{kChild, WM_SETFOCUS, sent | mp2Checked, 0, FALSE}, {0, 0, 0}};
  ok_sequence(cleared, "WinSetFocus(NULLHANDLE)", {kChild});
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), NULLHANDLE);
  WinDestroyWindow(frame);
  WinDestroyWindow(other);
  Record().clear();
}

// A window that destroys itself again from its WM_DESTROY gets one WM_DESTROY.
TEST(SemanticsFrame, DestroyingAgainFromWmDestroyEnds) {
  ASSERT_NE(WinInitialize(0), NULLHANDLE);
  static int destroys = 0;
  destroys = 0;
  ASSERT_TRUE(WinRegisterClass(0, "Redestroyer", [](HWND h, ULONG m, MPARAM mp1, MPARAM mp2) -> MRESULT {
    if (m == WM_DESTROY) {
      ++destroys;
      WinDestroyWindow(h);
    }
    return WinDefWindowProc(h, m, mp1, mp2);
  }, 0, 0));
  HWND hwnd = WinCreateWindow(HWND_DESKTOP, "Redestroyer", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1, nullptr,
                              nullptr);
  ASSERT_NE(hwnd, NULLHANDLE);
  EXPECT_TRUE(WinDestroyWindow(hwnd));
  EXPECT_EQ(destroys, 1);
  EXPECT_FALSE(WinIsWindow(0, hwnd));
}

// Posts and sends from another thread arrive on the GUI thread, in order, while it waits in
// WinGetMsg.
TEST(SemanticsThreads, PostsAndSendsFromAWorkerArriveInOrder) {
  ASSERT_NE(WinInitialize(0), NULLHANDLE);
  // These are static because the window procedure is a lambda converted to a function pointer,
  // which can capture nothing.
  static std::vector<ULONG> seen;
  static std::thread::id gui;
  static std::atomic<bool> sentOnGui{false};
  seen.clear();
  gui = std::this_thread::get_id();
  ASSERT_TRUE(WinRegisterClass(0, "Counter", [](HWND h, ULONG m, MPARAM mp1, MPARAM mp2) -> MRESULT {
    if (m == WM_USER) seen.push_back(LONGFROMMP(mp1));
    if (m == WM_USER + 1) {
      sentOnGui = std::this_thread::get_id() == gui;
      return (MRESULT)42;
    }
    return WinDefWindowProc(h, m, mp1, mp2);
  }, 0, 0));
  HWND obj = WinCreateWindow(HWND_OBJECT, "Counter", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 0, nullptr, nullptr);
  ASSERT_NE(obj, NULLHANDLE);
  constexpr ULONG kCount = 2000;
  MRESULT answer = 0;
  std::thread worker([&] {
    for (ULONG i = 0; i < kCount; ++i) WinPostMsg(obj, WM_USER, MPFROMLONG(i), 0);
    // The send waits for the answer of the GUI thread, so the worker goes on only after the window
    // procedure has returned 42.
    answer = WinSendMsg(obj, WM_USER + 1, 0, 0);
    // WM_QUIT makes WinGetMsg return FALSE and so ends the loop. Posted last, it comes after all
    // the numbered messages.
    WinPostMsg(obj, WM_QUIT, 0, 0);
  });
  QMSG qmsg;
  while (WinGetMsg(0, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(0, &qmsg);
  // The join comes before answer is read; it orders the worker's write to that plain variable
  // before the read.
  worker.join();
  EXPECT_EQ(answer, (MRESULT)42);
  EXPECT_TRUE(sentOnGui) << "a send from another thread runs on the GUI thread";
  ASSERT_EQ(seen.size(), kCount);
  for (ULONG i = 0; i < kCount; ++i) ASSERT_EQ(seen[i], i);
  WinDestroyWindow(obj);
}

// The threading contract: from a worker, the calls that run on the window thread do their
// work there (the GUI thread waits in WinGetMsg meanwhile), and the window thread's own calls
// fail with PMERR_CALL_FROM_WRONG_THREAD, touching nothing.
TEST(SemanticsThreads, EachCallFromAWorkerRunsOnTheWindowThreadOrFails) {
  ASSERT_NE(WinInitialize(0), NULLHANDLE);
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR, 0, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Frame", WS_VISIBLE, 0, 0, 300, 200, HWND_DESKTOP, HWND_TOP, 3,
                               &fcd, nullptr);
  HWND dlg = WinLoadDlg(HWND_DESKTOP, frame, DlgProc, Module(), kDlg, nullptr);
  ASSERT_NE(dlg, NULLHANDLE);
  HWND entry = WinWindowFromID(dlg, ID_ENTRY);
  std::vector<std::string> failures;
  std::thread worker([&] {
    auto check = [&](bool ok, const char* what) {
      if (!ok) failures.push_back(what);
    };
    // Run on the window thread.
    check(WinRegisterClass(0, "FromAWorker", RecorderProc, 0, 0), "WinRegisterClass");
    check(WinWindowFromID(dlg, ID_ENTRY) == entry, "WinWindowFromID");
    check(WinQueryWindow(entry, QW_PARENT) == dlg, "WinQueryWindow");
    check(WinSetWindowText(entry, "from a worker") && Text(entry) == "from a worker", "WinSetWindowText");
    check(WinQueryWindowTextLength(entry) == 13, "WinQueryWindowTextLength");
    check(WinSetDlgItemShort(dlg, ID_NAME, 42, FALSE), "WinSetDlgItemShort");
    char text[8] = "";
    check(WinQueryDlgItemText(dlg, ID_NAME, sizeof text, text) == 2 && std::string(text) == "42",
          "WinQueryDlgItemText");
    check(WinSetWindowPos(frame, HWND_TOP, 10, 20, 320, 240, SWP_MOVE | SWP_SIZE), "WinSetWindowPos");
    SWP swp{};
    check(WinQueryWindowPos(frame, &swp) && swp.x == 10 && swp.cx == 320, "WinQueryWindowPos");
    RECTL rcl{};
    check(WinQueryWindowRect(frame, &rcl) && rcl.yTop == 240, "WinQueryWindowRect");
    check(WinShowWindow(dlg, TRUE) && WinIsWindowVisible(dlg), "WinShowWindow");
    check(WinEnableWindow(entry, FALSE) && !WinIsWindowEnabled(entry) && WinEnableWindow(entry, TRUE),
          "WinEnableWindow");
    check(WinSetFocus(HWND_DESKTOP, entry) && WinQueryFocus(HWND_DESKTOP) == entry, "WinSetFocus");
    check(WinQueryActiveWindow(HWND_DESKTOP) == dlg, "WinQueryActiveWindow");
    check(WinSetActiveWindow(HWND_DESKTOP, frame) && WinQueryActiveWindow(HWND_DESKTOP) == frame,
          "WinSetActiveWindow");
    check(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) > 0, "WinQuerySysValue");
    check(WinAlarm(HWND_DESKTOP, WA_NOTE), "WinAlarm");
    PFNWP classProc = WinSubclassWindow(entry, RecorderProc);
    check(classProc != nullptr && WinSubclassWindow(entry, classProc) == RecorderProc, "WinSubclassWindow");
    check(WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(8), 0) != 0, "WinSendMsg");
    check(WinQueryPointer(HWND_DESKTOP) != NULLHANDLE, "WinQueryPointer");
    check(WinIsWindow(0, dlg), "WinIsWindow");

    // The window thread's own: refused.
    struct Refused {
      const char* what;
      std::function<bool()> failed;
    } refused[] = {
        {"WinCreateWindow", [&] { return !WinCreateWindow(dlg, WC_BUTTON, "x", 0, 0, 0, 9, 9, dlg, HWND_TOP, 99,
                                                          nullptr, nullptr); }},
        {"WinDestroyWindow", [&] { return !WinDestroyWindow(entry) && WinIsWindow(0, entry); }},
        {"WinLoadDlg", [&] { return !WinLoadDlg(HWND_DESKTOP, frame, DlgProc, Module(), kDlg, nullptr); }},
        {"WinDlgBox", [&] { return WinDlgBox(HWND_DESKTOP, frame, DlgProc, Module(), kDlg, nullptr) == DID_ERROR; }},
        {"WinProcessDlg", [&] { return WinProcessDlg(dlg) == DID_ERROR; }},
        {"WinMessageBox", [&] { return WinMessageBox(HWND_DESKTOP, dlg, "x", "y", 0, MB_OK) == MBID_ERROR; }},
        {"WinCreateMsgQueue", [&] { return !WinCreateMsgQueue((HAB)1, 0); }},
        {"WinPeekMsg", [&] {
           QMSG q;
           return !WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_NOREMOVE);
         }},
        {"WinQueryQueueStatus", [&] { return WinQueryQueueStatus(HWND_DESKTOP) == 0; }},
        {"WinGetPS", [&] { return !WinGetPS(entry); }},
        {"WinQueryWindowUShort", [&] { return WinQueryWindowUShort(entry, QWS_ID) == 0; }},
        {"WinStartTimer", [&] { return !WinStartTimer(0, dlg, 1, 100); }},
        {"WinSetPointer", [&] { return !WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE)); }},
    };
    for (const Refused& r : refused) {
      WinGetLastError(0);
      check(r.failed(), r.what);
      check(ERRORIDERROR(WinGetLastError(0)) == PMERR_CALL_FROM_WRONG_THREAD, r.what);
    }
    WinPostMsg(dlg, WM_QUIT, 0, 0);
  });
  QMSG qmsg;
  while (WinGetMsg(0, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(0, &qmsg);
  worker.join();
  EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_EQ(Text(entry), "from a worker");
  WinDestroyWindow(dlg);
  WinDestroyWindow(frame);
  Previous().clear();
  Record().clear();
}

}  // namespace
