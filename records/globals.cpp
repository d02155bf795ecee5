#include "globals.h"

/* Zero until start-up. */
HAB hab;
HWND hwndFrame;
CHAR profileName[CCHMAXPROFILE];
CHAR keyLibraryName[50];
BOOL profileProblemTold;

SettingsRecord settings;

KeySetPage keySetPage;
KeySet& selectedKeys = keySetPage.selected;
KeySet& defaultKeys = keySetPage.defaults;
KeySet& workingKeys = keySetPage.working;
