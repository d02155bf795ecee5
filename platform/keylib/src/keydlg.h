// Dialog 300, the key dialog, and the resources of the module that hold its template.
#pragma once

#include <os2.h>

#include "shell/records.h"

namespace keylib {

inline constexpr ULONG kDialogKeys = 300;
inline constexpr ULONG kIdPassphrase = 305;
inline constexpr ULONG kIdFirstWord = 306;  // 306..313, the eight key words
inline constexpr ULONG kIdLastWord = 313;
inline constexpr ULONG kIdRandom = 314;
inline constexpr ULONG kIdOk = 315;
inline constexpr ULONG kIdCancel = 316;
inline constexpr ULONG kIdHelp = 317;
inline constexpr ULONG kIdShowKey = 318;
inline constexpr ULONG kIdCheckValue = 319;

// Longest pass phrase in bytes of UTF-8.
inline constexpr ULONG kPassphraseLimit = 255;

// The set the next dialog works on; the dialog has no creation data.
void SetDialogKeySet(KeySet* keySet);

MRESULT KeyDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Registers the module's resource table (the template of dialog 300) under hmod.
void RegisterKeyDialogResources(HMODULE hmod);

}  // namespace keylib
