// The template of dialog 300, in dialog units with the origin at the lower left. The tables
// are constant data; the window services read them only when the dialog is loaded.
#include "keydlg.h"

namespace keylib {

namespace {

// DT_MNEMONIC makes the tilde mark the letter after it. The label of the key check value leaves
// the flag out, since its text has no tilde.
constexpr ULONG kLabel = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC;
// Shared by the pass phrase and the eight key words. ES_UNREADABLE masks the text, so all nine
// fields open hidden, in step with Show key, which starts unchecked.
constexpr ULONG kWord = WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL | ES_UNREADABLE | ES_LXSECRET;
constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// The first entry is the dialog window itself, the rest are its controls from the top row down.
// Word fields are 44 wide and start 48 apart (80, 128, 176, 224), so the last ends at 268, as do
// the pass phrase field (80 + 188) and the Random keys and Help buttons. WS_GROUP on word 1 alone
// keeps the eight words in one group.
const DLGITEMDEF kItems[] = {
    {DLG_GENKEYS, WC_FRAME, "Tarnvel - Generate keys", FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS,
     40, 40, 280, 138, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, 0, nullptr},
    {0xFFFF, WC_STATIC, "~Pass phrase:", kLabel, 8, 112, 70, 8, 0, 0, nullptr},
    {kIdPassphrase, WC_ENTRYFIELD, "", WS_GROUP | kWord, 80, 112, 188, 8, 0, 0, nullptr},
    {0xFFFF, WC_STATIC, "~Key words:", kLabel | WS_GROUP, 8, 94, 70, 8, 0, 0, nullptr},
    {DID_KEY_WORD1, WC_ENTRYFIELD, "", WS_GROUP | kWord, 80, 94, 44, 8, 0, 0, nullptr},
    {DID_KEY_WORD2, WC_ENTRYFIELD, "", kWord, 128, 94, 44, 8, 0, 0, nullptr},
    {DID_KEY_WORD3, WC_ENTRYFIELD, "", kWord, 176, 94, 44, 8, 0, 0, nullptr},
    {DID_KEY_WORD4, WC_ENTRYFIELD, "", kWord, 224, 94, 44, 8, 0, 0, nullptr},
    {DID_KEY_WORD5, WC_ENTRYFIELD, "", kWord, 80, 80, 44, 8, 0, 0, nullptr},
    {DID_KEY_WORD6, WC_ENTRYFIELD, "", kWord, 128, 80, 44, 8, 0, 0, nullptr},
    {DID_KEY_WORD7, WC_ENTRYFIELD, "", kWord, 176, 80, 44, 8, 0, 0, nullptr},
    {DID_KEY_WORD8, WC_ENTRYFIELD, "", kWord, 224, 80, 44, 8, 0, 0, nullptr},
    {kIdShowKey, WC_BUTTON, "~Show key", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 78, 62, 70, 10, 0, 0,
     nullptr},
    {kIdRandom, WC_BUTTON, "~Random keys", kButton | WS_GROUP, 198, 60, 70, 14, 0, 0, nullptr},
    {0xFFFF, WC_STATIC, "Key check value:", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER | WS_GROUP, 8, 44, 70, 8, 0,
     0, nullptr},
    {kIdCheckValue, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, 80, 44, 60, 8, 0, 0, nullptr},
    {kIdOk, WC_BUTTON, "~OK", kButton | WS_GROUP | BS_DEFAULT, 8, 8, 50, 14, 0, 0, nullptr},
    {kIdCancel, WC_BUTTON, "~Cancel", kButton, 62, 8, 50, 14, 0, 0, nullptr},
    {kIdHelp, WC_BUTTON, "Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 218, 8, 50, 14, 0, 0, nullptr},
};

const DLGTEMPLATEDEF kTemplate = {850, kIdPassphrase, sizeof kItems / sizeof kItems[0], kItems};

const RESOURCEDEF kResources[] = {{RT_DIALOG, DLG_GENKEYS, &kTemplate}};

}  // namespace

// kResources points to kTemplate and that to kItems, so all three need static storage: they are
// read after this call has returned.
void RegisterKeyDialogResources(HMODULE hmod) {
  LxRegisterResources(hmod, kResources, sizeof kResources / sizeof kResources[0]);
}

}  // namespace keylib
