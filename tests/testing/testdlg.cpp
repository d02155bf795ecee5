#include "testdlg.h"

#include <cstdlib>
#include <map>

#include <os2res.h>

namespace testdlg {
namespace {

const DLGITEMDEF kItems[] = {
    {USHORT(kDialog), WC_FRAME, "Driver test", FS_DLGBORDER | WS_VISIBLE, 40, 40, 200, 120,
     FCF_TITLEBAR | FCF_SYSMENU, 0, nullptr},
    {USHORT(kEntry), WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_VISIBLE, 10, 92, 120, 10, 0, 0,
     nullptr},
    {USHORT(kCheck), WC_BUTTON, "~Check me", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 10, 80, 80, 10, 0, 0, nullptr},
    {USHORT(kAlpha), WC_BUTTON, "~Alpha", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 10, 70, 60, 10, 0,
     0, nullptr},
    {USHORT(kBeta), WC_BUTTON, "~Beta", BS_AUTORADIOBUTTON | WS_VISIBLE, 80, 70, 60, 10, 0, 0, nullptr},
    {USHORT(kCombo), WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 10, 20, 100, 45, 0, 0,
     nullptr},
    {USHORT(kLabel), WC_STATIC, "Label text", SS_TEXT | DT_LEFT | WS_VISIBLE, 120, 55, 70, 8, 0, 0, nullptr},
    {USHORT(kPress), WC_BUTTON, "~Press", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 120, 30, 50, 14, 0, 0, nullptr},
    {USHORT(kHidden), WC_STATIC, "Hidden", SS_TEXT | DT_LEFT, 120, 45, 50, 8, 0, 0, nullptr},
    {USHORT(kDisabled), WC_BUTTON, "~Never", BS_PUSHBUTTON | WS_DISABLED | WS_TABSTOP | WS_VISIBLE, 120, 10, 50, 14,
     0, 0, nullptr},
    {DID_OK, WC_BUTTON, "~OK", BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 10, 4, 40, 14, 0, 0,
     nullptr},
    {DID_CANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 55, 4, 40, 14, 0, 0, nullptr},
};
const DLGTEMPLATEDEF kTemplate = {0, USHORT(kEntry), ULONG(std::size(kItems)), kItems};
const RESOURCEDEF kResources[] = {{RT_DIALOG, kDialog, &kTemplate}};

std::map<HWND, Record*>& Records() {
  static std::map<HWND, Record*> records;
  return records;
}

}  // namespace

HAB Session() {
  static HAB hab = [] {
    HAB h = WinInitialize(0);
    if (!h) std::abort();
    WinCreateMsgQueue(h, 0);
    LxRegisterResources(NULLHANDLE, kResources, ULONG(std::size(kResources)));
    return h;
  }();
  return hab;
}

MRESULT EXPENTRY TestDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) Records()[hwnd] = static_cast<Record*>(mp2);
  if (msg == WM_DESTROY) Records().erase(hwnd);
  const auto found = Records().find(hwnd);
  Record* record = found == Records().end() ? nullptr : found->second;
  switch (msg) {
    case WM_INITDLG:
      for (const char* item : {"First", "Second", "Third"})
        WinSendDlgItemMsg(hwnd, kCombo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPARAM(item));
      WinSendDlgItemMsg(hwnd, kCombo, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
      return MRESULT(FALSE);
    case WM_CONTROL:
      if (record && SHORT1FROMMP(mp1) == kEntry && SHORT2FROMMP(mp1) == EN_CHANGE) ++record->entryChanges;
      return MRESULT(0);
    case WM_TEST_COUNT:
      if (record) {
        if (ULONG(uintptr_t(mp1)) != record->posted) record->postedInOrder = false;
        ++record->posted;
      }
      return MRESULT(0);
    case WM_COMMAND: {
      const ULONG id = SHORT1FROMMP(mp1);
      if (id == DID_OK || id == DID_CANCEL) break;  // WinDefDlgProc dismisses
      if (record) record->commands.push_back(id);
      if (id == kPress && record && record->nestOnPress) {
        const ULONG answer = WinMessageBox(HWND_DESKTOP, hwnd, "Open another?", "Nesting", 0, MB_YESNO | MB_QUERY);
        record->nestedResults.push_back(answer);
        if (answer == MBID_YES)
          record->nestedResults.push_back(WinDlgBox(HWND_DESKTOP, hwnd, TestDlgProc, NULLHANDLE, kDialog, record));
      }
      return MRESULT(0);
    }
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace testdlg
