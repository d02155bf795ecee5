/* The Settings dialog. */
#ifndef SETTINGSDLG_H
#define SETTINGSDLG_H

#include <os2.h>

MRESULT EXPENTRY SettingsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

/* Stores the settings record in the profile, the position of hwndPositionFrame with it when
 * that is to be saved. When the store fails the user is told, in a box owned by hwndOwner,
 * that the settings could not be saved and where: always when asked is TRUE (Settings OK),
 * otherwise only when nothing has told them yet in this run. */
BOOL StoreSettings(HWND hwndOwner, HWND hwndPositionFrame, BOOL asked);

#endif
