/* Settings dialog template 500. */
#include <os2.h>

#include "crypt_settings.h"

static const DLGITEMDEF settingsItems[] = {
  { DLG_SETTINGS, WC_FRAME, "Tarnvel - Settings",
    WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER, 13, 11, 273, 124,
    FCF_SYSMENU | FCF_TITLEBAR, 0, NULL },
  { DID_SET_MISCBOX, WC_STATIC, "Miscellaneous ", WS_VISIBLE | SS_GROUPBOX, 4, 41, 263, 33, 0, 0, NULL },
  { DID_SET_DETAILSBOX, WC_STATIC, "File details", WS_VISIBLE | SS_GROUPBOX, 4, 77, 263, 42, 0, 0, NULL },
  { DID_SET_OK, WC_BUTTON, "~OK", WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP,
    107, 5, 40, 14, 0, 0, NULL },
  { DID_SET_HELP, WC_BUTTON, "~Help", WS_VISIBLE | BS_PUSHBUTTON | BS_HELP | WS_TABSTOP,
    227, 5, 40, 14, 0, 0, NULL },
  { DID_SET_PATH, WC_ENTRYFIELD, "", WS_VISIBLE | ES_LEFT | ES_AUTOSCROLL | ES_MARGIN | WS_TABSTOP,
    44, 88, 184, 9, 0, 0, NULL },
  { DID_SET_DETAILSTEXT, WC_STATIC, "Default drive, path & extension", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP,
    12, 99, 139, 8, 0, 0, NULL },
  { DID_SET_EXTENSION, WC_ENTRYFIELD, "", WS_VISIBLE | ES_LEFT | ES_AUTOSCROLL | ES_MARGIN | WS_TABSTOP,
    238, 88, 21, 9, 0, 0, NULL },
  { DID_SET_DEFAULTKEYS, WC_BUTTON, "~Default keys", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP,
    4, 5, 60, 14, 0, 0, NULL },
  { DID_SET_REMOVEINCOMPLETE, WC_BUTTON, "Remove incomplete files", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP,
    12, 55, 114, 10, 0, 0, NULL },
  { DID_SET_INFORM, WC_BUTTON, "Inform on completion", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP,
    12, 44, 104, 10, 0, 0, NULL },
  { DID_SET_CANCEL, WC_BUTTON, "~Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP,
    168, 5, 40, 14, 0, 0, NULL },
  { DID_SET_DRIVE, WC_COMBOBOX, "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP,
    11, 58, 25, 40, 0, 0, NULL },
  { DID_SET_SHOWPROGRESS, WC_BUTTON, "Show progress", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP,
    142, 55, 76, 10, 0, 0, NULL },
  { DID_SET_SAVEPOSITION, WC_BUTTON, "Save window position", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP,
    142, 44, 104, 10, 0, 0, NULL }
};

static const DLGTEMPLATEDEF settingsDialog = {
  850, 0, sizeof(settingsItems) / sizeof(settingsItems[0]), settingsItems
};

static const RESOURCEDEF settingsResources[] = {
  { RT_DIALOG, DLG_SETTINGS, &settingsDialog }
};

[[maybe_unused]] static const APIRET settingsResourcesRegistered =
  LxRegisterResources(NULLHANDLE, settingsResources, sizeof(settingsResources) / sizeof(settingsResources[0]));
