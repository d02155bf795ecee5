/* The disk utility library DSKAUX: drive queries and directory tree creation,
 * as the program calls it and the library implements it. */
#ifndef CONTRACTS_DSKAUX_H
#define CONTRACTS_DSKAUX_H

#include <os2.h>

#include <stddef.h>

typedef struct _DriveInfo {
  CHAR letter[2];      /* "C" */
  CHAR location[7];    /* "Local" or "Remote" */
  CHAR removable[4];   /* "Yes" or "No" */
  CHAR fileSystem[16]; /* driver name, at most 15 characters */
  ULONG deviceType;    /* index into driveTypeNames, 0 to 10 */
} DriveInfo;

static_assert(offsetof(DriveInfo, location) == 2 && offsetof(DriveInfo, removable) == 9 &&
                  offsetof(DriveInfo, fileSystem) == 13 && offsetof(DriveInfo, deviceType) == 32 &&
                  sizeof(DriveInfo) == 36,
              "drive record layout");

#define DRIVE_NOT_READY 10

OS2_BEGIN_DECLS
ULONG APIENTRY QueryDrives(DriveInfo* drives, PULONG count);
ULONG APIENTRY createDirTree(PCSZ path, PEAOP2 eaop);
ULONG APIENTRY QueryDiskSpace(ULONG drive, PULONG total, PULONG used, PULONG freeBytes);
ULONG APIENTRY QueryDriveName(ULONG index, PSZ name);
ULONG APIENTRY QueryVolumeLabel(ULONG drive, PSZ label);
OS2_END_DECLS

#endif
