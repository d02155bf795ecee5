// The template of dialog 300, in dialog units with the origin at the lower left. The tables
// are constant data; the window services read them only when the dialog is loaded.
#include "keydlg.h"

namespace keylib {

namespace {

constexpr ULONG kLabel = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC;
constexpr ULONG kWord = WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL | ES_UNREADABLE;
constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

const DLGITEMDEF kItems[] = {
    {kDialogKeys, WC_FRAME, "Tarnvel - Generate keys", FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS,
     40, 40, 236, 126, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, 0, nullptr},
    {0xFFFF, WC_STATIC, "~Pass phrase:", kLabel, 8, 106, 56, 8, 0, 0, nullptr},
    {kIdPassphrase, WC_ENTRYFIELD, "", WS_GROUP | kWord, 70, 106, 156, 8, 0, 0, nullptr},
    {0xFFFF, WC_STATIC, "~Key words:", kLabel | WS_GROUP, 8, 88, 56, 8, 0, 0, nullptr},
    {306, WC_ENTRYFIELD, "", WS_GROUP | kWord, 70, 88, 36, 8, 0, 0, nullptr},
    {307, WC_ENTRYFIELD, "", kWord, 110, 88, 36, 8, 0, 0, nullptr},
    {308, WC_ENTRYFIELD, "", kWord, 150, 88, 36, 8, 0, 0, nullptr},
    {309, WC_ENTRYFIELD, "", kWord, 190, 88, 36, 8, 0, 0, nullptr},
    {310, WC_ENTRYFIELD, "", kWord, 70, 74, 36, 8, 0, 0, nullptr},
    {311, WC_ENTRYFIELD, "", kWord, 110, 74, 36, 8, 0, 0, nullptr},
    {312, WC_ENTRYFIELD, "", kWord, 150, 74, 36, 8, 0, 0, nullptr},
    {313, WC_ENTRYFIELD, "", kWord, 190, 74, 36, 8, 0, 0, nullptr},
    {kIdShowKey, WC_BUTTON, "~Show key", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 68, 56, 70, 10, 0, 0,
     nullptr},
    {kIdRandom, WC_BUTTON, "~Random keys", kButton | WS_GROUP, 156, 54, 70, 14, 0, 0, nullptr},
    {0xFFFF, WC_STATIC, "Key check value:", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER | WS_GROUP, 8, 38, 60, 8, 0,
     0, nullptr},
    {kIdCheckValue, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, 70, 38, 60, 8, 0, 0, nullptr},
    {kIdOk, WC_BUTTON, "~OK", kButton | WS_GROUP | BS_DEFAULT, 8, 8, 50, 14, 0, 0, nullptr},
    {kIdCancel, WC_BUTTON, "~Cancel", kButton, 62, 8, 50, 14, 0, 0, nullptr},
    {kIdHelp, WC_BUTTON, "Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 176, 8, 50, 14, 0, 0, nullptr},
};

const DLGTEMPLATEDEF kTemplate = {850, kIdPassphrase, sizeof kItems / sizeof kItems[0], kItems};

const RESOURCEDEF kResources[] = {{RT_DIALOG, kDialogKeys, &kTemplate}};

}  // namespace

void RegisterKeyDialogResources(HMODULE hmod) {
  LxRegisterResources(hmod, kResources, sizeof kResources / sizeof kResources[0]);
}

}  // namespace keylib
