/* Dialog templates 100 (Encrypt file) and 200 (Decrypt file). */
#include <os2.h>

#include "crypt_dec.h"
#include "crypt_enc.h"

#define ARRAY_COUNT(a) (sizeof(a) / sizeof((a)[0]))

/* The styles the two templates share. */
#define DIALOG_STYLE (WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER)
#define GROUPBOX_STYLE (WS_VISIBLE | SS_GROUPBOX)
#define TEXT_STYLE (WS_VISIBLE | WS_GROUP | SS_TEXT)
#define PUSHBUTTON_STYLE (WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON)
#define RADIO_STYLE (WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON)
#define ENTRY_STYLE (WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOSCROLL | ES_MARGIN)

static const PRESPARAMDEF statusColour[] = {{PP_FOREGROUNDCOLOR, 0x006400, NULL}};

static const DLGITEMDEF encryptItems[] = {
    {ENC_DIALOG, WC_FRAME, "Tarnvel - Encypt file", DIALOG_STYLE, 14, 4, 236, 137, FCF_TITLEBAR | FCF_SYSMENU, 0, NULL},
    {ENC_KEYS_GROUP, WC_STATIC, "Keys", GROUPBOX_STYLE, 10, 52, 96, 32, 0, 0, NULL},
    {ENC_FILE_LIST, WC_BUTTON, "~File list...", PUSHBUTTON_STYLE, 67, 4, 40, 14, 0, 0, NULL},
    {ENC_SOURCE, WC_ENTRYFIELD, "", ENTRY_STYLE, 11, 113, 211, 8, 0, 0, NULL},
    {ENC_SOURCE_LABEL, WC_STATIC, "File to encrypt :", TEXT_STYLE, 9, 124, 92, 8, 0, 0, NULL},
    {ENC_START, WC_BUTTON, "~Encrypt", PUSHBUTTON_STYLE | BS_DEFAULT, 9, 4, 40, 14, 0, 0, NULL},
    {ENC_HELP, WC_BUTTON, "~Help", PUSHBUTTON_STYLE | BS_HELP, 128, 4, 40, 14, 0, 0, NULL},
    {ENC_SELECTED_KEYS, WC_BUTTON, "Use selected keys", RADIO_STYLE, 15, 66, 85, 10, 0, 0, NULL},
    {ENC_ONE_TIME_KEYS, WC_BUTTON, "One time keys", RADIO_STYLE, 15, 54, 73, 10, 0, 0, NULL},
    {ENC_CANCEL, WC_BUTTON, "~Cancel", PUSHBUTTON_STYLE, 188, 4, 40, 14, 0, 0, NULL},
    {ENC_TARGET, WC_ENTRYFIELD, "", ENTRY_STYLE | WS_GROUP, 11, 90, 211, 8, 0, 0, NULL},
    {ENC_TARGET_LABEL, WC_STATIC, "Encrypted file :", TEXT_STYLE, 9, 101, 92, 8, 0, 0, NULL},
    {ENC_STATUS, WC_STATIC, "Inactive", TEXT_STYLE, 109, 51, 119, 8, 0, ARRAY_COUNT(statusColour), statusColour},
    {ENC_STATUS_LABEL, WC_STATIC, "Status :", TEXT_STYLE, 108, 60, 39, 8, 0, 0, NULL},
    {ENC_STOP, WC_BUTTON, "~Stop", PUSHBUTTON_STYLE | WS_DISABLED, 188, 25, 40, 14, 0, 0, NULL},
    {ENC_SCALE_END, WC_STATIC, "100%", TEXT_STYLE, 146, 38, 20, 8, 0, 0, NULL},
    {ENC_SCALE_START, WC_STATIC, "0%", TEXT_STYLE, 11, 38, 13, 8, 0, 0, NULL},
    {ENC_PERCENT, WC_STATIC, " ", TEXT_STYLE, 67, 38, 15, 8, 0, 0, NULL},
    {ENC_PERCENT_SIGN, WC_STATIC, "%", TEXT_STYLE, 85, 38, 8, 8, 0, 0, NULL},
    {ENC_BAR, WC_STATIC, "", TEXT_STYLE, 11, 27, 154, 10, 0, 0, NULL},
    {ENC_BAR_RECT, WC_STATIC, "", WS_VISIBLE | WS_GROUP | SS_FGNDRECT, 11, 32, 154, 5, 0, 0, NULL},
};

static const DLGITEMDEF decryptItems[] = {
    {DEC_DIALOG, WC_FRAME, "Tarnvel - Decrypt file", DIALOG_STYLE, 14, 4, 236, 137, FCF_TITLEBAR | FCF_SYSMENU, 0,
     NULL},
    {DEC_KEYS_GROUP, WC_STATIC, "Keys", GROUPBOX_STYLE, 10, 52, 96, 32, 0, 0, NULL},
    {DEC_FILE_LIST, WC_BUTTON, "~File list...", PUSHBUTTON_STYLE, 67, 4, 40, 14, 0, 0, NULL},
    {DEC_SOURCE, WC_ENTRYFIELD, "", ENTRY_STYLE, 11, 113, 211, 8, 0, 0, NULL},
    {DEC_TARGET_LABEL, WC_STATIC, "Decrypted file :", TEXT_STYLE, 9, 101, 92, 8, 0, 0, NULL},
    {DEC_START, WC_BUTTON, "~Decrypt", PUSHBUTTON_STYLE | BS_DEFAULT, 9, 4, 40, 14, 0, 0, NULL},
    {DEC_HELP, WC_BUTTON, "~Help", PUSHBUTTON_STYLE | BS_HELP, 128, 4, 40, 14, 0, 0, NULL},
    {DEC_SELECTED_KEYS, WC_BUTTON, "Use selected keys", RADIO_STYLE, 15, 66, 85, 10, 0, 0, NULL},
    {DEC_ONE_TIME_KEYS, WC_BUTTON, "One time keys", RADIO_STYLE, 15, 54, 73, 10, 0, 0, NULL},
    {DEC_CANCEL, WC_BUTTON, "~Cancel", PUSHBUTTON_STYLE, 188, 4, 40, 14, 0, 0, NULL},
    {DEC_TARGET, WC_ENTRYFIELD, "", ENTRY_STYLE | WS_GROUP, 11, 90, 211, 8, 0, 0, NULL},
    {DEC_SOURCE_LABEL, WC_STATIC, "Encrypted file :", TEXT_STYLE, 11, 125, 92, 8, 0, 0, NULL},
    {DEC_STATUS, WC_STATIC, "Inactive", TEXT_STYLE, 109, 51, 119, 8, 0, ARRAY_COUNT(statusColour), statusColour},
    {DEC_STATUS_LABEL, WC_STATIC, "Status :", TEXT_STYLE, 108, 60, 39, 8, 0, 0, NULL},
    {DEC_STOP, WC_BUTTON, "~Stop", PUSHBUTTON_STYLE | WS_DISABLED, 188, 25, 40, 14, 0, 0, NULL},
    {DEC_SCALE_END, WC_STATIC, "100%", TEXT_STYLE, 146, 38, 20, 8, 0, 0, NULL},
    {DEC_SCALE_START, WC_STATIC, "0%", TEXT_STYLE, 11, 38, 13, 8, 0, 0, NULL},
    {DEC_PERCENT, WC_STATIC, " ", TEXT_STYLE, 67, 38, 15, 8, 0, 0, NULL},
    {DEC_PERCENT_SIGN, WC_STATIC, "%", TEXT_STYLE, 85, 38, 8, 8, 0, 0, NULL},
    {DEC_BAR, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER | DT_HALFTONE, 11, 28, 156, 9, 0, 0, NULL},
    {DEC_BAR_RECT, WC_STATIC, "", WS_VISIBLE | WS_GROUP | SS_FGNDRECT, 11, 32, 155, 5, 0, 0, NULL},
};

static const DLGTEMPLATEDEF encryptTemplate = {850, 0, ARRAY_COUNT(encryptItems), encryptItems};
static const DLGTEMPLATEDEF decryptTemplate = {850, 0, ARRAY_COUNT(decryptItems), decryptItems};

static const RESOURCEDEF jobResources[] = {
    {RT_DIALOG, ENC_DIALOG, &encryptTemplate},
    {RT_DIALOG, DEC_DIALOG, &decryptTemplate},
};

[[maybe_unused]] static const APIRET registered =
    LxRegisterResources(NULLHANDLE, jobResources, ARRAY_COUNT(jobResources));
