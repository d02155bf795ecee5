// Strings from the resource registry of the Control Program layer; pointers.
#include <cstring>

#include <bseerr.h>
#include "driver.h"
#include <os2lx.h>
#include "threads.h"
#include "utf8cut.h"
#include "window.h"

namespace os2pm {
namespace {

HPOINTER& CurrentPointer() {
  static HPOINTER current = kSysPointerBase + SPTR_ARROW;
  return current;
}

}  // namespace

const void* QueryResource(HMODULE hmod, ULONG type, ULONG id) {
  const void* data = nullptr;
  if (LxQueryResource(hmod, type, id, &data) != NO_ERROR) return nullptr;
  return data;
}

BOOL FaultHit(const char* service) {
  APIRET rc = 0;
  return LxFaultHit(service, &rc);
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

LONG APIENTRY WinLoadString(HAB, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer) {
  if (!pchBuffer || cchMax <= 0) return 0;
  pchBuffer[0] = 0;
  auto* table = static_cast<const STRINGTABLEDEF*>(QueryResource(hmod, RT_STRING, 0));
  if (!table) return 0;
  for (ULONG i = 0; i < table->cStrings; ++i) {
    const STRINGDEF& s = table->aStrings[i];
    if (s.id != id || !s.pszText) continue;
    return (LONG)os2text::CopyUtf8Cut(s.pszText, pchBuffer, size_t(cchMax));
  }
  return 0;
}

HPOINTER APIENTRY WinQuerySysPointer(HWND, LONG iptr, BOOL) {
  if (iptr < SPTR_ARROW || iptr > 40) return NULLHANDLE;
  return kSysPointerBase + iptr;
}

HPOINTER APIENTRY WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
  if (HPOINTER r; RanOnWindowThread([&] { return WinLoadPointer(HWND_DESKTOP, hmod, idres); }, &r)) return r;
  return Driver().LoadPointer(hmod, idres);
}

BOOL APIENTRY WinSetPointer(HWND, HPOINTER hptrNew) {
  if (RefusedOffWindowThread() || !OnGuiThread()) return FALSE;
  if (!Driver().SetPointer(hptrNew)) return FALSE;
  CurrentPointer() = hptrNew ? hptrNew : kSysPointerBase + SPTR_ARROW;
  return TRUE;
}

BOOL APIENTRY WinShowPointer(HWND, BOOL fShow) {
  if (RefusedOffWindowThread() || !OnGuiThread()) return FALSE;
  static LONG level = 0;  // the pointer shows while the count is not below 0
  const bool wasShown = level >= 0;
  level += fShow ? 1 : -1;
  if (wasShown != (level >= 0)) Driver().ShowPointer(level >= 0);
  return TRUE;
}

HPOINTER APIENTRY WinQueryPointer(HWND) {
  if (HPOINTER r; RanOnWindowThread([&] { return WinQueryPointer(HWND_DESKTOP); }, &r)) return r;
  return CurrentPointer();
}

ULONG APIENTRY WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
  // A box needs the window services' thread (the one with the message queue).
  if (RefusedOffWindowThread() || !OnGuiThread()) return MBID_ERROR;
  return MessageBox(hwndOwner, pszText, pszCaption, idWindow, flStyle);
}

HWND APIENTRY WinFileDlg(HWND, HWND hwndOwner, PFILEDLG pfild) {
  if (!pfild || RefusedOffWindowThread() || !OnGuiThread()) return NULLHANDLE;
  HWND hwnd = Driver().FileDialog(hwndOwner, pfild);
  RestoreFocusAfterModal(hwndOwner);
  return hwnd;
}

}  // extern "C"
