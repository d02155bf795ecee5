/* The Settings dialog. */
#ifndef SETTINGSDLG_H
#define SETTINGSDLG_H

#include <os2.h>

MRESULT EXPENTRY SettingsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
