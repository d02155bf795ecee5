/* The key and profile library "Tarnvel.dll", as the program calls it. */
#ifndef CONTRACTS_TARNVEL_H
#define CONTRACTS_TARNVEL_H

#include <os2.h>

#include "records.h"

OS2_BEGIN_DECLS
VOID APIENTRY clrKeys(KeySet* keySet);
VOID APIENTRY cryptDll_GrkInit(KeySet* keySet, HAB hab);
MRESULT EXPENTRY cryptGenRand_dllFunc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
VOID APIENTRY iniSetDefaults(SettingsRecord* record);
VOID APIENTRY iniGetDetails(HAB hab, PCSZ profile, SettingsRecord* record);
/* NO_ERROR, or why the profile could not be written (the old one then stays). */
ULONG APIENTRY iniPutDetails(HAB hab, HWND hwndFrame, PCSZ profile, SettingsRecord* record);
OS2_END_DECLS

#endif
