/* The settings record and the key set, handed by address to the outside
 * libraries: their layout is part of that contract. */
#ifndef CONTRACTS_RECORDS_H
#define CONTRACTS_RECORDS_H

#include <os2.h>

#include <stddef.h>

typedef struct _SettingsRecord {
  CHAR drive[2];            /* "A".."Z" and a zero */
  CHAR path[65];            /* without drive letter; at most 64 characters */
  CHAR extension[4];        /* without the dot; at most 3 characters */
  LONG removeIncomplete;    /* option words: 0 or 1 */
  LONG informOnCompletion;
  LONG showProgress;
  LONG saveWindowPosition;
  LONG x;                   /* main frame window, screen coordinates */
  LONG y;
  LONG cx;
  LONG cy;
} SettingsRecord;

typedef struct _KeySet {
  ULONG valid;              /* 1: holds keys; 0: cleared */
  ULONG libraryWord1;       /* the key library's; copied with the set */
  BYTE keyMaterial[32];     /* the 256-bit key the cipher receives */
  ULONG libraryWord10;      /* the key library's; 0 in a copy of defaultKeys */
} KeySet;

/* Natural alignment: one byte of padding after extension. */
static_assert(sizeof(SettingsRecord) == 104, "settings record layout");
static_assert(offsetof(SettingsRecord, path) == 2 && offsetof(SettingsRecord, extension) == 67 &&
                  offsetof(SettingsRecord, removeIncomplete) == 72 && offsetof(SettingsRecord, showProgress) == 80 &&
                  offsetof(SettingsRecord, x) == 88 && offsetof(SettingsRecord, cy) == 100,
              "settings record field offsets");
static_assert(sizeof(KeySet) == 44 && offsetof(KeySet, keyMaterial) == 8 && offsetof(KeySet, libraryWord10) == 40,
              "key set layout");

#endif
