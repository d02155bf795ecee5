/* Control Program services: files, memory, threads, event semaphores, modules,
 * drives and directories, file-system and device queries, hard-error control. */
#ifndef BSEDOS_H
#define BSEDOS_H

#include "os2def.h"
#include "bseerr.h"

#define CCHMAXPATH 260
#define CCHMAXPATHCOMP 256

/* DosOpen: action flags (what to do when the file exists / does not exist). */
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010

/* DosOpen: open mode. */
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_NO_LOCALITY 0x0000
#define OPEN_FLAGS_SEQUENTIAL 0x0100
#define OPEN_FLAGS_RANDOM 0x0200
#define OPEN_FLAGS_RANDOMSEQUENTIAL 0x0300
#define OPEN_FLAGS_NO_CACHE 0x1000
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_WRITE_THROUGH 0x4000
#define OPEN_FLAGS_DASD 0x8000

/* DosOpen: action taken, returned through pulAction. */
#define FILE_EXISTED 0x0001
#define FILE_CREATED 0x0002
#define FILE_TRUNCATED 0x0003

/* File attributes. */
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020

/* DosQueryPathInfo levels. */
#define FIL_STANDARD 1
#define FIL_QUERYFULLNAME 5

/* DosSetFilePtr methods. */
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

/* DosAllocMem flags. */
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_GUARD 0x0008
#define PAG_COMMIT 0x0010
#define OBJ_TILE 0x0040
/* DosAllocSharedMem: an object another process may be given or get (the clipboard's). */
#define OBJ_GETTABLE 0x0100
#define OBJ_GIVEABLE 0x0200
#define fPERM (PAG_READ | PAG_WRITE | PAG_EXECUTE)
#define PAG_SHARED 0x2000

/* Threads. */
#define EXIT_THREAD 0
#define EXIT_PROCESS 1
#define CREATE_READY 0
#define CREATE_SUSPENDED 1
#define STACK_SPARSE 0
#define STACK_COMMITTED 2
#define DCWW_WAIT 0
#define DCWW_NOWAIT 1

/* Semaphores. */
#define DC_SEM_SHARED 0x01
#define SEM_INDEFINITE_WAIT ((ULONG)-1)
#define SEM_IMMEDIATE_RETURN 0

/* DosQuerySysInfo. */
#define QSV_MAX_PATH_LENGTH 1
#define QSV_MAX_TEXT_SESSIONS 2
#define QSV_BOOT_DRIVE 5
#define QSV_PAGE_SIZE 10
#define QSV_VERSION_MAJOR 11
#define QSV_VERSION_MINOR 12
#define QSV_VERSION_REVISION 13
#define QSV_MS_COUNT 14   /* milliseconds since the system started (wraps), as WinGetCurrentTime */
#define QSV_TIME_LOW 15   /* seconds since 1970-01-01 UTC: the low and high halves */
#define QSV_TIME_HIGH 16
#define QSV_TOTPHYSMEM 17 /* bytes, at most 4 GiB - 1 */
#define QSV_TOTAVAILMEM 19
#define QSV_MAX_COMP_LENGTH 23
#define QSV_NUMPROCESSORS 26

/* DosError. */
#define FERR_DISABLEHARDERR 0x0000
#define FERR_ENABLEHARDERR 0x0001
#define FERR_ENABLEEXCEPTION 0x0000
#define FERR_DISABLEEXCEPTION 0x0002

/* DosQueryFSAttach. */
#define FSAIL_QUERYNAME 1
#define FSAIL_DEVNUMBER 2
#define FSAIL_DRVNUMBER 3
#define FSAT_CHARDEV 1
#define FSAT_PSEUDODEV 2
#define FSAT_LOCALDRV 3
#define FSAT_REMOTEDRV 4

/* DosQueryFSInfo levels. */
#define FSIL_ALLOC 1
#define FSIL_VOLSER 2

/* DosDevIOCtl. */
#define IOCTL_DISK 0x0008
#define DSK_GETDEVICEPARAMS 0x0063
#define DEVTYPE_48TPI 0
#define DEVTYPE_96TPI 1
#define DEVTYPE_35 2
#define DEVTYPE_8SD 3
#define DEVTYPE_8DD 4
#define DEVTYPE_FIXED 5
#define DEVTYPE_TAPE 6
#define DEVTYPE_UNKNOWN 7
#define DEVTYPE_OPTICAL 8
#define DEVTYPE_35_4MB 9
#define DEVATTR_NONREMOVABLE 0x0001
#define DEVATTR_CHANGELINE 0x0002

typedef struct _FDATE {
  USHORT packed;
} FDATE;
typedef struct _FTIME {
  USHORT packed;
} FTIME;

#pragma pack(push, 1)

/* Attach information: the device name, then directly behind it the driver name, then its data. */
typedef struct _FSQBUFFER2 {
  USHORT iType;
  USHORT cbName;
  USHORT cbFSDName;
  USHORT cbFSAData;
  UCHAR szName[1];
  UCHAR szFSDName[1];
  UCHAR rgFSAData[1];
} FSQBUFFER2, *PFSQBUFFER2;

typedef struct _BIOSPARAMETERBLOCK {
  USHORT usBytesPerSector;
  BYTE bSectorsPerCluster;
  USHORT usReservedSectors;
  BYTE cFATs;
  USHORT cRootEntries;
  USHORT cSectors;
  BYTE bMedia;
  USHORT usSectorsPerFAT;
  USHORT usSectorsPerTrack;
  USHORT cHeads;
  ULONG cHiddenSectors;
  ULONG cLargeSectors;
  BYTE abReserved[6];
  USHORT cCylinders;
  BYTE bDeviceType;
  USHORT fsDeviceAttr;
} BIOSPARAMETERBLOCK, *PBIOSPARAMETERBLOCK;

typedef struct _VOLUMELABEL {
  BYTE cch;
  CHAR szVolLabel[12];
} VOLUMELABEL;

typedef struct _FSINFO {
  FDATE fdateCreation;
  FTIME ftimeCreation;
  VOLUMELABEL vol;
} FSINFO, *PFSINFO;

#pragma pack(pop)

/* FIL_STANDARD: dates and times of creation (the last status change on Linux), last access
 * and last write; size (clamped to 32 bits) and allocation; attributes (FILE_*). */
typedef struct _FILESTATUS3 {
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONG cbFile;
  ULONG cbFileAlloc;
  ULONG attrFile;
} FILESTATUS3, *PFILESTATUS3;

typedef struct _FSALLOCATE {
  ULONG idFileSystem;
  ULONG cSectorUnit;
  ULONG cUnit;
  ULONG cUnitAvail;
  USHORT cbSector;
} FSALLOCATE, *PFSALLOCATE;

#ifdef __cplusplus
static_assert(sizeof(BIOSPARAMETERBLOCK) == 36, "device parameter block is 36 bytes");
static_assert(sizeof(FSINFO) == 17, "volume information is 17 bytes");
static_assert(sizeof(FSALLOCATE) == 20, "allocation information is 20 bytes");
static_assert(sizeof(FILESTATUS3) == 24, "file status is 24 bytes");
#endif

/* Extended attributes are accepted and ignored. */
typedef struct _EAOP2 {
  PVOID fpGEA2List;
  PVOID fpFEA2List;
  ULONG oError;
} EAOP2, *PEAOP2;

typedef VOID(APIENTRY FNTHREAD)(ULONG);
typedef FNTHREAD* PFNTHREAD;

OS2_BEGIN_DECLS

/* Files. Names are drive-letter names (X:\dir\file, \dir\file, dir\file, X:file); both
 * separators are accepted. */
APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                        ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2);
APIRET APIENTRY DosClose(HFILE hFile);
APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
/* Writes the whole buffer or reports why not: never success for fewer bytes than asked. */
APIRET APIENTRY DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual);
/* A position that does not fit 32 bits is an error, never a truncated value. */
APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET APIENTRY DosSetFilePtrL(HFILE hFile, LONGLONG ib, ULONG method, PLONGLONG ibActual);
APIRET APIENTRY DosDelete(PCSZ pszFile);
/* FIL_STANDARD: a FILESTATUS3 of the file or directory (links followed); ERROR_FILE_NOT_FOUND,
 * or ERROR_PATH_NOT_FOUND when a directory on the way is missing. FIL_QUERYFULLNAME: the full
 * drive-letter name of the file the name leads to. Symbolic links are followed, the last one
 * too when its target does not exist yet, so the answer names the file an open of pszPathName
 * reads or creates. */
APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf);

/* Memory. */
APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
APIRET APIENTRY DosFreeMem(PVOID pb);
/* An unnamed shared object (pszName NULL; named ones are not kept): committed pages below
 * 4 GiB, so that its address fits a ULONG as the clipboard's calls pass it. Freed by DosFreeMem. */
APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag);
/* The object at pb (its base address): *pcb its size in bytes, *pFlag its PAG_* access with
 * PAG_COMMIT, and PAG_SHARED for a shared one; ERROR_INVALID_ADDRESS for no object. */
APIRET APIENTRY DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag);

/* The local date and time. timezone is the minutes the local time is behind UTC (negative east
 * of Greenwich); weekday 0 is Sunday. */
typedef struct _DATETIME {
  UCHAR hours;
  UCHAR minutes;
  UCHAR seconds;
  UCHAR hundredths;
  UCHAR day;
  UCHAR month;
  USHORT year;
  SHORT timezone;
  UCHAR weekday;
} DATETIME, *PDATETIME;
APIRET APIENTRY DosGetDateTime(PDATETIME pdt);

/* Threads. */
APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack);
VOID APIENTRY DosExit(ULONG action, ULONG result);
APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option);
APIRET APIENTRY DosSleep(ULONG msec);

/* A tone of 37 to 32767 Hz for duration ms; returns when it is over. */
APIRET APIENTRY DosBeep(ULONG frequency, ULONG duration);

/* Event semaphores; names live in a per-process name space. */
APIRET APIENTRY DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL32 fState);
APIRET APIENTRY DosOpenEventSem(PCSZ pszName, PHEV phev);
APIRET APIENTRY DosCloseEventSem(HEV hev);
APIRET APIENTRY DosResetEventSem(HEV hev, PULONG pulPostCt);
APIRET APIENTRY DosPostEventSem(HEV hev);
APIRET APIENTRY DosWaitEventSem(HEV hev, ULONG ulTimeout);
APIRET APIENTRY DosQueryEventSem(HEV hev, PULONG pulPostCt);

/* Modules. */
APIRET APIENTRY DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod);

/* Drives and directories. Drive numbers: 0 current, 1 A, 2 B, ... */
APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
APIRET APIENTRY DosSetDefaultDisk(ULONG disknum);
APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);
APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir);
APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2);
APIRET APIENTRY DosDeleteDir(PCSZ pszDir);

/* A plain sentence for a return code, about the drive-letter name pszName (NULL or "" when
 * there is none): "The folder C:\tmp\x does not exist." A text longer than the buffer is
 * cut at a character boundary, terminated, and answered with ERROR_BUFFER_OVERFLOW. */
APIRET APIENTRY DosQueryErrorText(APIRET rc, PCSZ pszName, PCHAR pszBuf, ULONG cbBuf);

APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);
APIRET APIENTRY DosError(ULONG error);

/* File systems and devices. */
APIRET APIENTRY DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb,
                                 PULONG pcbBuffLength);
APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                            PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen);
APIRET APIENTRY DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf);

OS2_END_DECLS

#endif
