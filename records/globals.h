/* The program's global state: written by start-up and the dialogs on the main
 * thread, read by the job worker while a job runs. */
#ifndef GLOBALS_H
#define GLOBALS_H

#include <os2.h>

#include "contracts/records.h"

extern HAB hab;
extern HWND hwndFrame;
extern CHAR profileName[50];
extern CHAR keyLibraryName[50];

extern SettingsRecord settings;
extern KeySet selectedKeys;
extern KeySet defaultKeys;
extern KeySet workingKeys;

#endif
