// The window services ask the help manager for help through this hook.
#ifndef OS2PM_HELPHOOK_H
#define OS2PM_HELPHOOK_H

#include <os2def.h>

// hwndActive: the dialog or frame where help was asked; idWindow: its window id (dialog id / frame id);
// idItem: the focused control's id (dialog) or the highlighted menu item (fMenu true).
struct HelpRequest {
  HWND hwndActive;
  ULONG idWindow;
  ULONG idItem;
  bool fMenu;
};

// The handler returns TRUE when it handled the request.
using HelpHandler = BOOL (*)(const HelpRequest&);

// Called on F1 in a dialog or frame, on F1 over a highlighted menu item, and by
// WinDefDlgProc/WinDefWindowProc on WM_HELP. nullptr removes the handler.
void LxSetHelpHandler(HelpHandler handler);

#endif
