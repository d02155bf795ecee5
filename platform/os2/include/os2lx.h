/* Services of this layer that the real platform does not have: the module
 * registry, fault injection, the drive map and name translation, the replacing
 * open. The system's code uses none of them except to register its own
 * resources, to write a job's output whole and to hear a request to end; tests
 * and the libraries do. */
#ifndef OS2LX_H
#define OS2LX_H

#include "os2def.h"

OS2_BEGIN_DECLS

/* Module registry. A library registers its module name once when it is loaded
 * (from a static initialiser); DosQueryModuleHandle finds it, ignoring case.
 * Registering a name twice returns the first handle. The program's own module
 * is NULLHANDLE and is never registered. */
HMODULE APIENTRY LxRegisterModule(PCSZ pszModname);

/* Fault injection: the nth call from now of the named service (a Dos or Win
 * function name) fails with rc; n = 1 is the next call. The environment
 * variable OS2_FAULTS sets the same at start, counted from process start:
 * "DosRead:3=30,WinRegisterClass:1=0". LxFaultHit is how a service asks;
 * it counts the call and, when a fault is due, stores its code and answers TRUE. */
APIRET APIENTRY LxSetFault(PCSZ pszService, ULONG nth, APIRET rc);
VOID APIENTRY LxClearFaults(VOID);
BOOL APIENTRY LxFaultHit(PCSZ pszService, APIRET* prc);

/* Drive map. Lines "X: /native/dir [removable] [remote] [fstype=NAME]", '#' starts a comment.
 * Read from $OS2_DRIVEMAP if set, else $XDG_CONFIG_HOME/tarnvel/drives (~/.config/...), which is
 * written with the defaults when missing (C: /, H: home, mounted removable media from D:).
 * LxReloadDriveMap reads it again and resets every drive's current directory to its root,
 * then sets the current drive and directory from the process's working directory. */
APIRET APIENTRY LxReloadDriveMap(VOID);
/* Native root directory of a drive (1 = A); ERROR_INVALID_DRIVE when unmapped. */
APIRET APIENTRY LxQueryDriveRoot(ULONG disknum, PSZ pszRoot, ULONG cbRoot);
/* Drive-letter name to a native path, resolved against the per-drive current directories. */
APIRET APIENTRY LxPathToNative(PCSZ pszOs2Name, PSZ pszNative, ULONG cbNative);
/* Native path (a relative one against the working directory) to its drive-letter form (the
 * longest matching root wins). ERROR_INVALID_NAME for a name that would not come back: a
 * component below the drive's root with '\', a trailing '.' or a control character. */
APIRET APIENTRY LxPathFromNative(PCSZ pszNative, PSZ pszOs2Name, ULONG cbOs2Name);
/* The rule both mappings apply to each component of a name: NO_ERROR for one that maps to a
 * native name and back; ERROR_INVALID_NAME for "", ".", "..", a '\' or '/', a trailing '.'
 * or a control character. */
APIRET APIENTRY LxCheckNameComponent(PCSZ pszComponent);

/* Replaces the native file pszNative whole with cbData bytes: readers see the old file or
 * all of the new one, and file and directory are synced before NO_ERROR. The permissions of
 * the replaced file are kept; a symbolic link in its place is replaced, not followed.
 * Temporaries that dead processes left beside it ("<name>.tmp<pid>.<n>") are removed. */
APIRET APIENTRY LxReplaceFile(PCSZ pszNative, const VOID* pData, ULONG cbData);

/* An open mode bit of this layer, for DosOpen with OPEN_ACTION_REPLACE_IF_EXISTS and write
 * access: the name keeps the file it holds (or stays free) while the handle is open. The data
 * go to an unnamed file in the same folder, else to "<name>.tmp<pid>.<n>" beside it (one a
 * killed process left is removed by the next such open of that name). DosClose syncs the file
 * and puts it in the name's place, keeping the old file's permissions; LxDiscardFile closes
 * the handle and leaves the name as it was. The share modes are claimed on the file the name
 * holds, and through a symbolic link the file it leads to is replaced. pulAction answers
 * FILE_TRUNCATED for a name that holds a file, FILE_CREATED for a free one. A name that holds
 * no regular file (a device, a FIFO) is opened as without the bit. */
#define OPEN_FLAGS_LX_REPLACE 0x00010000
APIRET APIENTRY LxDiscardFile(HFILE hFile);

/* Requests from outside to end the program (SIGTERM, SIGINT, SIGHUP): the first posts hevEnd,
 * a second ends the process at once, by that signal. ERROR_ALREADY_EXISTS when called again. */
APIRET APIENTRY LxWatchEndSignals(HEV hevEnd);

/* What the native file pszNative may be used for, told without opening it (a FIFO in its
 * place cannot hang the caller). A symbolic link counts only when this user owns the link
 * and its target (the kernel's protected-symlinks rule); the permission bits decide
 * for root too, so a file made read-only is left alone. */
#define LXFILE_ABSENT 0      /* nothing by that name */
#define LXFILE_USABLE 1      /* a regular file this user may read and write */
#define LXFILE_NOTFILE 2     /* a directory, FIFO, device or socket */
#define LXFILE_NOACCESS 3    /* a regular file whose permissions bar reading or writing it */
#define LXFILE_FOREIGNLINK 4 /* a link of another user, to a file of another user, or to nothing */
APIRET APIENTRY LxQueryFileUse(PCSZ pszNative, PULONG pulUse);
/* A native name made full against the working directory (a full one is copied as it is). */
APIRET APIENTRY LxQueryFullNativeName(PCSZ pszNative, PSZ pszFull, ULONG cbFull);

/* Qt-free access to the posted-message queue, for code and tests that run
 * without the window services (the worker's tests under ThreadSanitizer).
 * A queue window only receives posted messages; LxTakePostedMsg removes the
 * oldest posted message of any queue window, waiting up to msTimeout. */
struct _QMSG;
HWND APIENTRY LxCreateQueueWindow(VOID);
BOOL APIENTRY LxDestroyQueueWindow(HWND hwnd);
BOOL APIENTRY LxTakePostedMsg(struct _QMSG* pqmsg, ULONG msTimeout);

/* Pointer input as a display gives it, for tests without one: the pointer moves to (x, y) on
 * the desktop and msg (WM_MOUSEMOVE, WM_BUTTONnDOWN, UP or DBLCLK) is posted where PM sends it:
 * to the capture window, else to the window under the pointer as its WM_HITTEST answers.
 * fsKeys: KC_SHIFT, KC_CTRL, KC_ALT. FALSE for any other message. */
BOOL APIENTRY LxPointerInput(ULONG msg, LONG x, LONG y, ULONG fsKeys);

/* The hard-error mode set last by DosError (FERR_ENABLEHARDERR or FERR_DISABLEHARDERR bits). */
ULONG APIENTRY LxQueryHardErrorMode(VOID);

OS2_END_DECLS

#endif
