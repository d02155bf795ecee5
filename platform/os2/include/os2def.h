/* Basic types and macros of the OS/2 API as this layer provides it.
 * Handles are 32-bit values; message parameters and results are pointer-sized,
 * because a message may carry the address of a text. */
#ifndef OS2DEF_H
#define OS2DEF_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define OS2_EXTERN_C extern "C"
#define OS2_BEGIN_DECLS extern "C" {
#define OS2_END_DECLS }
#else
#define OS2_EXTERN_C
#define OS2_BEGIN_DECLS
#define OS2_END_DECLS
#endif

/* Calling conventions are the platform's own on Linux. */
#define APIENTRY
#define EXPENTRY
#define APIENTRY16
/* The compilers' linkage keywords of the platform, as programs written for them spell them. */
#ifndef _System
#define _System
#endif
#ifndef _Optlink
#define _Optlink
#endif

#define VOID void
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef ULONG BOOL;
typedef ULONG BOOL32;
typedef ULONG APIRET;
typedef ULONG ERRORID;
typedef int INT;
typedef unsigned int UINT;
typedef INT* PINT;
typedef UINT* PUINT;
typedef LONG COLOR, *PCOLOR;
typedef LONG FIXED, *PFIXED;
typedef int (APIENTRY* PFN)(void);

typedef void* PVOID;
typedef PVOID* PPVOID;
typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef USHORT* PUSHORT;
typedef SHORT* PSHORT;
typedef UCHAR* PUCHAR;
typedef BYTE* PBYTE;
typedef CHAR* PCH;
typedef CHAR* PCHAR;
typedef const CHAR* PCCH;
typedef CHAR* PSZ;
typedef const CHAR* PCSZ;
typedef PSZ* PAPSZ;
typedef BOOL* PBOOL;
typedef LONGLONG* PLONGLONG;

#define TRUE 1
#define FALSE 0
#ifndef NULL
#define NULL 0
#endif
#define NULLHANDLE ((LHANDLE)0)

typedef ULONG LHANDLE;
typedef LHANDLE HWND, *PHWND;
typedef LHANDLE HAB, *PHAB;
typedef LHANDLE HMQ, *PHMQ;
typedef LHANDLE HPS, *PHPS;
typedef LHANDLE HPOINTER, *PHPOINTER;
typedef LHANDLE HMODULE, *PHMODULE;
typedef LHANDLE HFILE, *PHFILE;
typedef LHANDLE HEV, *PHEV;
typedef LHANDLE HSEM, *PHSEM;
typedef LHANDLE HACCEL;
typedef LHANDLE HBITMAP, *PHBITMAP;
typedef LHANDLE HRGN, *PHRGN;
typedef LHANDLE HDC, *PHDC;
typedef LHANDLE HSWITCH, *PHSWITCH;
typedef LHANDLE HATOMTBL;
typedef ULONG ATOM;
typedef ULONG TID, *PTID;
typedef ULONG PID, *PPID;

typedef PVOID MPARAM, *PMPARAM;
typedef PVOID MRESULT, *PMRESULT;

typedef MRESULT(EXPENTRY FNWP)(HWND, ULONG, MPARAM, MPARAM);
typedef FNWP* PFNWP;

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;

typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

typedef struct _POINTS {
  SHORT x;
  SHORT y;
} POINTS, *PPOINTS;

/* Word and byte access. */
#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))
#define MAKEUSHORT(l, h) ((USHORT)(((UCHAR)(l)) | ((USHORT)((UCHAR)(h))) << 8))
#define MAKESHORT(l, h) ((SHORT)MAKEUSHORT(l, h))
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l)) >> 16))
#define LOUCHAR(w) ((UCHAR)(w))
#define HIUCHAR(w) ((UCHAR)(((USHORT)(w)) >> 8))

/* Message parameters: 32-bit values travel in the low half of the pointer-sized word. */
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(ULONG)(h))
#define MPFROMCHAR(c) ((MPARAM)(uintptr_t)(USHORT)(c))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) ((MPARAM)(uintptr_t)MAKEULONG(s1, s2))
#define MPFROMSH2CH(s, c1, c2) ((MPARAM)(uintptr_t)MAKEULONG(s, MAKEUSHORT(c1, c2)))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(ULONG)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)(uintptr_t)(mp))
#define CHAR2FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))

#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(uintptr_t)MAKEULONG(s1, s2))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

#endif
