// Dialog 300, the key dialog, and the resources of the module that hold its template.
#pragma once

#include <os2.h>

#include "genkeys.h"
#include "records.h"

namespace keylib {

// The dialog and control ids are the program's contract (contracts/genkeys.h).
inline constexpr ULONG kIdPassphrase = DID_KEY_PASSPHRASE;
inline constexpr ULONG kIdFirstWord = DID_KEY_WORD1;  // the eight key words in reading order
inline constexpr ULONG kIdLastWord = DID_KEY_WORD8;
inline constexpr ULONG kIdRandom = DID_KEY_RANDOM;
inline constexpr ULONG kIdOk = DID_KEY_OK;
inline constexpr ULONG kIdCancel = DID_KEY_CANCEL;
inline constexpr ULONG kIdHelp = DID_KEY_HELP;
inline constexpr ULONG kIdShowKey = DID_KEY_SHOWKEY;
inline constexpr ULONG kIdCheckValue = DID_KEY_CHECKVALUE;

// The set the next dialog works on; the dialog has no creation data.
void SetDialogKeySet(KeySet* keySet);

MRESULT KeyDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Registers the module's resource table (the template of dialog 300) under hmod.
void RegisterKeyDialogResources(HMODULE hmod);

}  // namespace keylib
