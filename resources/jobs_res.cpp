/* Dialog templates 100 (Encrypt file) and 200 (Decrypt file). */
#include <os2.h>

#include "jobs/crypt_dec.h"
#include "jobs/crypt_enc.h"

#define ARRAY_COUNT(a) (sizeof(a) / sizeof((a)[0]))

static const PRESPARAMDEF statusColour[] = {{PP_FOREGROUNDCOLOR, 0x006400, NULL}};

static const DLGITEMDEF encryptItems[] = {
    {ENC_DIALOG, WC_FRAME, "Tarnvel - Encypt file", 0x94000080, 14, 4, 236, 137, FCF_TITLEBAR | FCF_SYSMENU, 0, NULL},
    {ENC_KEYS_GROUP, WC_STATIC, "Keys", 0x80000002, 10, 52, 96, 32, 0, 0, NULL},
    {ENC_FILE_LIST, WC_BUTTON, "~File list...", 0x80020000, 67, 4, 40, 14, 0, 0, NULL},
    {ENC_SOURCE, WC_ENTRYFIELD, "", 0x8002000C, 11, 113, 211, 8, 0, 0, NULL},
    {ENC_SOURCE_LABEL, WC_STATIC, "File to encrypt :", 0x80010001, 9, 124, 92, 8, 0, 0, NULL},
    {ENC_START, WC_BUTTON, "~Encrypt", 0x80020400, 9, 4, 40, 14, 0, 0, NULL},
    {ENC_HELP, WC_BUTTON, "~Help", 0x80020100, 128, 4, 40, 14, 0, 0, NULL},
    {ENC_SELECTED_KEYS, WC_BUTTON, "Use selected keys", 0x80020004, 15, 66, 85, 10, 0, 0, NULL},
    {ENC_ONE_TIME_KEYS, WC_BUTTON, "One time keys", 0x80020004, 15, 54, 73, 10, 0, 0, NULL},
    {ENC_CANCEL, WC_BUTTON, "~Cancel", 0x80020000, 188, 4, 40, 14, 0, 0, NULL},
    {ENC_TARGET, WC_ENTRYFIELD, "", 0x8003000C, 11, 90, 211, 8, 0, 0, NULL},
    {ENC_TARGET_LABEL, WC_STATIC, "Encrypted file :", 0x80010001, 9, 101, 92, 8, 0, 0, NULL},
    {ENC_STATUS, WC_STATIC, "Inactive", 0x80010001, 109, 51, 119, 8, 0, ARRAY_COUNT(statusColour), statusColour},
    {ENC_STATUS_LABEL, WC_STATIC, "Status :", 0x80010001, 108, 60, 39, 8, 0, 0, NULL},
    {ENC_STOP, WC_BUTTON, "~Stop", 0xC0020000, 188, 25, 40, 14, 0, 0, NULL},
    {ENC_SCALE_END, WC_STATIC, "100%", 0x80010001, 146, 38, 20, 8, 0, 0, NULL},
    {ENC_SCALE_START, WC_STATIC, "0%", 0x80010001, 11, 38, 13, 8, 0, 0, NULL},
    {ENC_PERCENT, WC_STATIC, " ", 0x80010001, 67, 38, 15, 8, 0, 0, NULL},
    {ENC_PERCENT_SIGN, WC_STATIC, "%", 0x80010001, 85, 38, 8, 8, 0, 0, NULL},
    {ENC_BAR, WC_STATIC, "", 0x80010001, 11, 27, 154, 10, 0, 0, NULL},
    {ENC_BAR_RECT, WC_STATIC, "", 0x80010005, 11, 32, 154, 5, 0, 0, NULL},
};

static const DLGITEMDEF decryptItems[] = {
    {DEC_DIALOG, WC_FRAME, "Tarnvel - Decrypt file", 0x94000080, 14, 4, 236, 137, FCF_TITLEBAR | FCF_SYSMENU, 0, NULL},
    {DEC_KEYS_GROUP, WC_STATIC, "Keys", 0x80000002, 10, 52, 96, 32, 0, 0, NULL},
    {DEC_FILE_LIST, WC_BUTTON, "~File list...", 0x80020000, 67, 4, 40, 14, 0, 0, NULL},
    {DEC_SOURCE, WC_ENTRYFIELD, "", 0x8002000C, 11, 113, 211, 8, 0, 0, NULL},
    {DEC_TARGET_LABEL, WC_STATIC, "Decrypted file :", 0x80010001, 9, 101, 92, 8, 0, 0, NULL},
    {DEC_START, WC_BUTTON, "~Decrypt", 0x80020400, 9, 4, 40, 14, 0, 0, NULL},
    {DEC_HELP, WC_BUTTON, "~Help", 0x80020100, 128, 4, 40, 14, 0, 0, NULL},
    {DEC_SELECTED_KEYS, WC_BUTTON, "Use selected keys", 0x80020004, 15, 66, 85, 10, 0, 0, NULL},
    {DEC_ONE_TIME_KEYS, WC_BUTTON, "One time keys", 0x80020004, 15, 54, 73, 10, 0, 0, NULL},
    {DEC_CANCEL, WC_BUTTON, "~Cancel", 0x80020000, 188, 4, 40, 14, 0, 0, NULL},
    {DEC_TARGET, WC_ENTRYFIELD, "", 0x8003000C, 11, 90, 211, 8, 0, 0, NULL},
    {DEC_SOURCE_LABEL, WC_STATIC, "Encrypted file :", 0x80010001, 11, 125, 92, 8, 0, 0, NULL},
    {DEC_STATUS, WC_STATIC, "Inactive", 0x80010001, 109, 51, 119, 8, 0, ARRAY_COUNT(statusColour), statusColour},
    {DEC_STATUS_LABEL, WC_STATIC, "Status :", 0x80010001, 108, 60, 39, 8, 0, 0, NULL},
    {DEC_STOP, WC_BUTTON, "~Stop", 0xC0020000, 188, 25, 40, 14, 0, 0, NULL},
    {DEC_SCALE_END, WC_STATIC, "100%", 0x80010001, 146, 38, 20, 8, 0, 0, NULL},
    {DEC_SCALE_START, WC_STATIC, "0%", 0x80010001, 11, 38, 13, 8, 0, 0, NULL},
    {DEC_PERCENT, WC_STATIC, " ", 0x80010001, 67, 38, 15, 8, 0, 0, NULL},
    {DEC_PERCENT_SIGN, WC_STATIC, "%", 0x80010001, 85, 38, 8, 8, 0, 0, NULL},
    {DEC_BAR, WC_STATIC, "", 0x80001501, 11, 28, 156, 9, 0, 0, NULL},
    {DEC_BAR_RECT, WC_STATIC, "", 0x80010005, 11, 32, 155, 5, 0, 0, NULL},
};

static const DLGTEMPLATEDEF encryptTemplate = {850, 0, ARRAY_COUNT(encryptItems), encryptItems};
static const DLGTEMPLATEDEF decryptTemplate = {850, 0, ARRAY_COUNT(decryptItems), decryptItems};

static const RESOURCEDEF jobResources[] = {
    {RT_DIALOG, ENC_DIALOG, &encryptTemplate},
    {RT_DIALOG, DEC_DIALOG, &decryptTemplate},
};

[[maybe_unused]] static const APIRET registered = LxRegisterResources(NULLHANDLE, jobResources, ARRAY_COUNT(jobResources));
