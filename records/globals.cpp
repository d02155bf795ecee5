#include "globals.h"

/* Zero until start-up. */
HAB hab;
HWND hwndFrame;
CHAR profileName[50];
CHAR keyLibraryName[50];

SettingsRecord settings;
KeySet selectedKeys;
KeySet defaultKeys;
KeySet workingKeys;
