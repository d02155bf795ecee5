/* DSKAUX drive queries: QueryDrives, QueryDriveName, QueryVolumeLabel, QueryDiskSpace. */
#include "dskaux.h"

#include <string.h>

#define ATTACH_BUFFER_SIZE 1024
#define FSNAME_COPY 15
#define DEVICE_PARAMS_SIZE 36

/* Device-type names; index 10 is the library's own "not ready" code. */
static const CHAR driveTypeNames[11][16] = {
    "LD Floppy",   "HD Floppy",  "3.5 Floppy", "8 SD Floppy", "8 HD Floppy",    "Fixed Disk",
    "Tape Drive",  "Unknown",    "R/W Optical", "3.5 4MB Floppy", "Not Ready"};

static const CHAR szLocal[] = "Local";
static const CHAR szRemote[] = "Remote";
static const CHAR szYes[] = "Yes";
static const CHAR szNo[] = "No";
static const CHAR szFAT[] = "FAT";

/* The driver name behind the device name in the attach information, or an
 * empty text when the lengths point outside the buffer. */
static PCSZ AttachDriverName(const BYTE* buffer)
{
  const FSQBUFFER2* info = (const FSQBUFFER2*)buffer;
  ULONG offset = offsetof(FSQBUFFER2, szName) + info->cbName + 1;

  if (offset >= ATTACH_BUFFER_SIZE || memchr(buffer + offset, 0, ATTACH_BUFFER_SIZE - offset) == NULL)
    return "";
  return (PCSZ)(buffer + offset);
}

static VOID FillNotReady(DriveInfo* drive, CHAR letter)
{
  drive->letter[0] = letter;
  drive->letter[1] = '\0';
  strcpy(drive->location, szLocal);
  strcpy(drive->removable, szYes);
  memcpy(drive->fileSystem, szFAT, sizeof(szFAT));
  drive->deviceType = DRIVE_NOT_READY;
}

/* Device type and attribute word of an attached drive, from its device parameters. */
static VOID QueryDeviceParams(PCSZ driveName, ULONG* deviceType, USHORT* deviceAttr)
{
  HFILE handle = NULLHANDLE;
  ULONG action = 0;
  BYTE command = 0;
  ULONG paramLength = 1;
  ULONG dataLength = DEVICE_PARAMS_SIZE;
  BIOSPARAMETERBLOCK params;
  APIRET rc;

  *deviceAttr = 0;
  rc = DosOpen(driveName, &handle, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
               OPEN_FLAGS_DASD | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, NULL);
  if (rc != NO_ERROR) {
    *deviceType = DEVTYPE_UNKNOWN;
    *deviceAttr = DEVATTR_NONREMOVABLE;
    return;
  }

  memset(&params, 0, sizeof(params));
  rc = DosDevIOCtl(handle, IOCTL_DISK, DSK_GETDEVICEPARAMS, &command, 1, &paramLength, &params,
                   DEVICE_PARAMS_SIZE, &dataLength);
  DosClose(handle);
  if (rc != NO_ERROR) {
    /* No parameters to go on: listed like a drive that cannot be opened. */
    *deviceType = DEVTYPE_UNKNOWN;
    *deviceAttr = DEVATTR_NONREMOVABLE;
    return;
  }
  *deviceType = params.bDeviceType;
  *deviceAttr = params.fsDeviceAttr;
}

static VOID FillAttached(DriveInfo* drive, CHAR letter, PCSZ driveName, const BYTE* attach)
{
  const FSQBUFFER2* info = (const FSQBUFFER2*)attach;
  ULONG deviceType;
  USHORT deviceAttr;

  QueryDeviceParams(driveName, &deviceType, &deviceAttr);

  drive->letter[0] = letter;
  drive->letter[1] = '\0';
  strcpy(drive->location, info->iType == FSAT_REMOTEDRV ? szRemote : szLocal);
  strcpy(drive->removable, (deviceAttr & DEVATTR_NONREMOVABLE) ? szNo : szYes);
  drive->deviceType = deviceType < DRIVE_NOT_READY ? deviceType : DEVTYPE_UNKNOWN;
  /* At most 15 bytes, zero-filled; the 16th byte is left as it was. */
  strncpy(drive->fileSystem, AttachDriverName(attach), FSNAME_COPY);
}

ULONG APIENTRY QueryDrives(DriveInfo* drives, PULONG count)
{
  BYTE* attach = NULL;
  DriveInfo* next = drives;
  CHAR driveName[3];
  CHAR letter;
  ULONG length;
  APIRET rc;

  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
  *count = 0;

  rc = DosAllocMem((PPVOID)&attach, ATTACH_BUFFER_SIZE, PAG_READ | PAG_WRITE | PAG_EXECUTE | PAG_COMMIT | OBJ_TILE);
  if (rc != NO_ERROR || attach == NULL) {
    DosError(FERR_ENABLEHARDERR);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    return 0;
  }

  DosError(FERR_DISABLEHARDERR);

  driveName[1] = ':';
  driveName[2] = '\0';
  for (letter = 'A'; letter <= 'Z'; letter++) {
    driveName[0] = letter;
    length = ATTACH_BUFFER_SIZE;
    rc = DosQueryFSAttach(driveName, 0, FSAIL_QUERYNAME, (PFSQBUFFER2)attach, &length);
    if (rc == ERROR_INVALID_DRIVE)
      continue;
    if (rc == ERROR_NOT_READY) {
      FillNotReady(next, letter);
    } else {
      /* Any other failure leaves no attach information: a local drive without a driver name. */
      if (rc != NO_ERROR)
        memset(attach, 0, ATTACH_BUFFER_SIZE);
      FillAttached(next, letter, driveName, attach);
    }
    next++;
    (*count)++;
  }

  DosError(FERR_ENABLEHARDERR);
  DosFreeMem(attach);
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  return 0;
}

ULONG APIENTRY QueryDriveName(ULONG index, PSZ name)
{
  /* Codes outside the table are shown as unknown devices. */
  if (index > DRIVE_NOT_READY)
    index = DEVTYPE_UNKNOWN;
  strcpy(name, driveTypeNames[index]);
  return (ULONG)strlen(name) + 1;
}

ULONG APIENTRY QueryVolumeLabel(ULONG drive, PSZ label)
{
  FSINFO info;
  APIRET rc;

  DosError(FERR_DISABLEHARDERR);
  memset(&info, 0, sizeof(info));
  rc = DosQueryFSInfo(drive, FSIL_VOLSER, &info, sizeof(info));
  if (rc == NO_ERROR) {
    info.vol.szVolLabel[sizeof(info.vol.szVolLabel) - 1] = '\0';
    strcpy(label, info.vol.szVolLabel);
  } else {
    label[0] = '\0';
  }
  return DosError(FERR_ENABLEHARDERR);
}

/* units * unitBytes, or 0xFFFFFFFF when that does not fit 32 bits. */
static ULONG SaturatedBytes(ULONGLONG units, ULONGLONG unitBytes)
{
  ULONGLONG bytes;

  if (__builtin_mul_overflow(units, unitBytes, &bytes) || bytes > 0xFFFFFFFFULL)
    return 0xFFFFFFFFUL;
  return (ULONG)bytes;
}

ULONG APIENTRY QueryDiskSpace(ULONG drive, PULONG total, PULONG used, PULONG freeBytes)
{
  FSALLOCATE alloc;
  ULONGLONG unitBytes;
  ULONGLONG usedUnits;
  APIRET rc;

  DosError(FERR_DISABLEHARDERR);
  memset(&alloc, 0, sizeof(alloc));
  rc = DosQueryFSInfo(drive, FSIL_ALLOC, &alloc, sizeof(alloc));
  if (rc == NO_ERROR) {
    /* Sizes that do not fit 32 bits saturate rather than wrap. The used bytes come
     * from the unsaturated unit counts, so they stay right as long as they fit. */
    unitBytes = (ULONGLONG)alloc.cSectorUnit * alloc.cbSector;
    usedUnits = alloc.cUnit >= alloc.cUnitAvail ? alloc.cUnit - alloc.cUnitAvail : 0;
    *total = SaturatedBytes(alloc.cUnit, unitBytes);
    *freeBytes = SaturatedBytes(alloc.cUnitAvail, unitBytes);
    *used = SaturatedBytes(usedUnits, unitBytes);
  } else {
    *total = 0;
    *used = 0;
    *freeBytes = 0;
  }
  return DosError(FERR_ENABLEHARDERR);
}
