/* The program's global state: written by start-up and the dialogs on the main
 * thread, read by the job worker while a job runs. */
#ifndef GLOBALS_H
#define GLOBALS_H

#include <os2.h>

#include "records.h"

extern HAB hab;
extern HWND hwndFrame;
/* The profile's full native name, fixed once at start. */
#define CCHMAXPROFILE 4096
extern CHAR profileName[CCHMAXPROFILE];
extern CHAR keyLibraryName[50];
/* The user has been told in this run that the profile cannot be used or written. */
extern BOOL profileProblemTold;

extern SettingsRecord settings;

/* The three key sets fill one page of their own, which start-up locks in
 * memory and keeps out of core dumps. */
#define KEYSET_PAGE_SIZE 4096

typedef struct alignas(KEYSET_PAGE_SIZE) _KeySetPage {
  KeySet selected;
  KeySet defaults;
  KeySet working;
} KeySetPage;

static_assert(sizeof(KeySetPage) == KEYSET_PAGE_SIZE, "the key sets fill one page");

extern KeySetPage keySetPage;
extern KeySet& selectedKeys; /* keySetPage.selected */
extern KeySet& defaultKeys;  /* keySetPage.defaults */
extern KeySet& workingKeys;  /* keySetPage.working */

#endif
