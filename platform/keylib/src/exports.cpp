// The module's entry points and its registration under the name "Tarnvel.dll".
#include <os2.h>

#include "tarnvel.h"
#include "keydlg.h"
#include "keys.h"
#include "profile.h"

namespace {

// Registers the module and its resources when the module is loaded, so that
// DosQueryModuleHandle finds it and WinDlgBox finds dialog 300 under its handle.
const HMODULE moduleHandle = [] {
  HMODULE hmod = LxRegisterModule("Tarnvel.dll");
  keylib::RegisterKeyDialogResources(hmod);
  return hmod;
}();

}  // namespace

extern "C" {

VOID APIENTRY clrKeys(KeySet* keySet) {
  if (keySet) keylib::Wipe(keySet, sizeof *keySet);
}

VOID APIENTRY cryptDll_GrkInit(KeySet* keySet, HAB) { keylib::SetDialogKeySet(keySet); }

MRESULT EXPENTRY cryptGenRand_dllFunc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return keylib::KeyDialogProc(hwnd, msg, mp1, mp2);
}

VOID APIENTRY iniSetDefaults(SettingsRecord* record) {
  if (record) keylib::DefaultSettings(record);
}

VOID APIENTRY iniGetDetails(HAB, PCSZ profile, SettingsRecord* record) {
  if (!record) return;
  if (profile) keylib::ReadProfile(profile, record);
  else keylib::DefaultSettings(record);
}

ULONG APIENTRY iniPutDetails(HAB, HWND hwndFrame, PCSZ profile, SettingsRecord* record) {
  if (!record || !profile) return ERROR_INVALID_PARAMETER;
  SWP swp;
  if (hwndFrame != NULLHANDLE && record->saveWindowPosition && WinQueryWindowPos(hwndFrame, &swp)) {
    record->x = swp.x;
    record->y = swp.y;
    record->cx = swp.cx;
    record->cy = swp.cy;
  }
  // A profile that cannot be written leaves the old one; the caller tells the user.
  return keylib::WriteProfile(profile, *record);
}

}  // extern "C"
