// The standard window: a frame with the controls its FCF_* flags ask for and a client of a
// registered class, as one call.
#include "window.h"

extern "C" {

HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                 PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                                 PHWND phwndClient) {
  if (phwndClient) *phwndClient = NULLHANDLE;
  FRAMECDATA fcd{sizeof(FRAMECDATA), pflCreateFlags ? *pflCreateFlags : 0, (USHORT)hmod, (USHORT)idResources};
  HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, flStyle & ~WS_VISIBLE, 0, 0, 0, 0, NULLHANDLE,
                               HWND_TOP, idResources, &fcd, nullptr);
  if (!frame) return NULLHANDLE;
  HWND client = NULLHANDLE;
  if (pszClientClass && (os2pm::IsPreregisteredClass(pszClientClass) || *pszClientClass)) {
    // The client shows with its frame whatever its own style says.
    client = WinCreateWindow(frame, pszClientClass, nullptr, styleClient | WS_VISIBLE, 0, 0, 0, 0, frame,
                             HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    if (!client) {
      WinDestroyWindow(frame);
      return NULLHANDLE;
    }
  }
  if (phwndClient) *phwndClient = client;
  if (flStyle & WS_VISIBLE) WinShowWindow(frame, TRUE);
  return frame;
}

}  // extern "C"
