/* Window services: windows, messages, dialogs, controls, menus, message boxes,
 * strings, pointers and the drawing calls that live in the window manager. */
#ifndef PMWIN_H
#define PMWIN_H

#include "os2def.h"
#include "os2res.h"

/* Predefined window handles. */
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

/* Preregistered window classes. */
#define WC_FRAME ((PCSZ)(uintptr_t)0xffff0001)
#define WC_COMBOBOX ((PCSZ)(uintptr_t)0xffff0002)
#define WC_BUTTON ((PCSZ)(uintptr_t)0xffff0003)
#define WC_MENU ((PCSZ)(uintptr_t)0xffff0004)
#define WC_STATIC ((PCSZ)(uintptr_t)0xffff0005)
#define WC_ENTRYFIELD ((PCSZ)(uintptr_t)0xffff0006)
#define WC_LISTBOX ((PCSZ)(uintptr_t)0xffff0007)
#define WC_SCROLLBAR ((PCSZ)(uintptr_t)0xffff0008)
#define WC_TITLEBAR ((PCSZ)(uintptr_t)0xffff0009)

/* Window styles. */
#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_ANIMATE 0x00400000UL
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL
#define WS_MULTISELECT 0x00040000UL

/* Class styles. */
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_PUBLIC 0x00000010UL
#define CS_FRAME 0x00000020UL
#define CS_CLIPCHILDREN 0x20000000UL
#define CS_CLIPSIBLINGS 0x10000000UL
#define CS_PARENTCLIP 0x08000000UL
#define CS_SAVEBITS 0x04000000UL
#define CS_SYNCPAINT 0x02000000UL

/* Frame styles. */
#define FS_ICON 0x00000001UL
#define FS_ACCELTABLE 0x00000002UL
#define FS_SHELLPOSITION 0x00000004UL
#define FS_TASKLIST 0x00000008UL
#define FS_NOBYTEALIGN 0x00000010UL
#define FS_NOMOVEWITHOWNER 0x00000020UL
#define FS_SYSMODAL 0x00000040UL
#define FS_DLGBORDER 0x00000080UL
#define FS_BORDER 0x00000100UL
#define FS_SCREENALIGN 0x00000200UL
#define FS_MOUSEALIGN 0x00000400UL
#define FS_SIZEBORDER 0x00000800UL
#define FS_AUTOICON 0x00001000UL

/* Frame creation flags. */
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX 0x00000030UL
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL
#define FCF_SYSMODAL 0x00010000UL
#define FCF_SCREENALIGN 0x00020000UL
#define FCF_MOUSEALIGN 0x00040000UL
#define FCF_AUTOICON 0x40000000UL
#define FCF_STANDARD 0x0000CC3FUL

/* Frame control ids. */
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

#pragma pack(push, 2)
typedef struct _FRAMECDATA {
  USHORT cb;
  ULONG flCreateFlags;
  USHORT hmodResources;
  USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(FRAMECDATA) == 10, "frame control data is 10 bytes");
#endif

/* Messages. */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_CALCVALIDRECTS 0x0009
#define WM_ACTIVATE 0x000d
#define WM_SETFOCUS 0x000f
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002a
#define WM_SYSCOLORCHANGE 0x002b
#define WM_PRESPARAMCHANGED 0x002f
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_DRAWITEM 0x0037
#define WM_MEASUREITEM 0x0038
#define WM_CONTROLPOINTER 0x0039
#define WM_QUERYDLGCODE 0x003a
#define WM_INITDLG 0x003b
#define WM_MATCHMNEMONIC 0x003d
#define WM_SAVEAPPLICATION 0x003e
#define WM_SETICON 0x0047
#define WM_QUERYICON 0x0048
#define WM_MSGBOXINIT 0x010e
#define WM_MSGBOXDISMISS 0x010f
#define WM_FORMATFRAME 0x0041
#define WM_MINMAXFRAME 0x0046
#define WM_ERASEBACKGROUND 0x004f
/* WM_QUERYCONVERTPOS: whether characters typed at the cursor may be converted in place. */
#define WM_QUERYCONVERTPOS 0x00b0
#define QCP_CONVERT 0x0001
#define QCP_NOCONVERT 0x0000
#define WM_HITTEST 0x000c
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_CHAR 0x007a
#define WM_MOUSEFIRST 0x0070
#define WM_MOUSELAST 0x0079
/* The layer's own: files or folders dropped from a file manager, sent to the dialog or frame
 * window they were dropped on once the drop is over; mp1 points to a DROPFILES that lives
 * until the message returns. TRUE: the window took them. */
#define WM_DROPFILES 0x0e00
#define WM_USER 0x1000

typedef struct _DROPFILES {
  ULONG cb;
  HWND hwndTarget;       /* the window under the pointer: a control, or the dialog or frame */
  ULONG cFiles;          /* files dropped */
  ULONG cDirectories;    /* folders dropped */
  CHAR szFullFile[260];  /* the one file or folder dropped, drive-letter form; else empty */
} DROPFILES, *PDROPFILES;

/* The parameters of WM_CHAR, the mouse messages and WM_COMMAND as records. PM's macros take
 * the address of the message and read the parameters that follow it on the stack; here they
 * read the window procedure's parameters by name, so they need them called mp1 and mp2, as
 * PM's own samples call them. */
typedef struct _CHARMSG {
  USHORT fs;        /* KC_* */
  UCHAR cRepeat;
  UCHAR scancode;
  USHORT chr;
  USHORT vkey;
} CHRMSG, *PCHRMSG;

typedef struct _MOUSEMSG {
  SHORT x;
  SHORT y;
  USHORT codeHitTest;
  USHORT fsInp;     /* KC_* */
} MSEMSG, *PMSEMSG;

typedef struct _COMMANDMSG {
  USHORT cmd;
  USHORT unused;
  USHORT source;    /* CMDSRC_* */
  USHORT fMouse;
} CMDMSG, *PCMDMSG;

#ifdef __cplusplus
template <typename T>
struct OS2_MSGVIEW {
  T value;
  const T* operator->() const { return &value; }
};
#define OS2_MSGRECORD(T, ...) (OS2_MSGVIEW<T>{T{__VA_ARGS__}})
#else
#define OS2_MSGRECORD(T, ...) (&(T){__VA_ARGS__})
#endif
#define CHARMSG(pmsg)                                                                              \
  ((void)(pmsg), OS2_MSGRECORD(CHRMSG, SHORT1FROMMP(mp1), CHAR3FROMMP(mp1), CHAR4FROMMP(mp1), \
                               SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)))
#define MOUSEMSG(pmsg)                                                                             \
  ((void)(pmsg), OS2_MSGRECORD(MSEMSG, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1),        \
                               SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)))
#define COMMANDMSG(pmsg) \
  ((void)(pmsg), OS2_MSGRECORD(CMDMSG, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)))

/* WM_HITTEST results. */
#define HT_NORMAL 0
#define HT_TRANSPARENT (-1)
#define HT_DISCARD (-2)
#define HT_ERROR (-3)

/* WM_COMMAND sources (low word of mp2). */
#define CMDSRC_OTHER 0
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_FONTDLG 4
#define CMDSRC_FILEDLG 5

/* WM_VSCROLL and WM_HSCROLL commands (high word of mp2; the low word is the slider's
 * position for SB_SLIDERTRACK and SB_SLIDERPOSITION). */
#define SB_LINEUP 1
#define SB_LINEDOWN 2
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

/* WM_SYSCOMMAND commands. */
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008
#define SC_TASKMANAGER 0x8011

/* WM_CHAR flags (low word of mp1). */
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100
/* Composition: the drivers give composed characters whole, so these come in no WM_CHAR. */
#define KC_DEADKEY 0x0200
#define KC_COMPOSITE 0x0400
#define KC_INVALIDCOMP 0x0800
#define KC_INVALIDCHAR 0x2000

/* Virtual keys. */
#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0a
#define VK_ALT 0x0b
#define VK_ALTGRAF 0x0c
#define VK_PAUSE 0x0d
#define VK_CAPSLOCK 0x0e
#define VK_ESC 0x0f
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1a
#define VK_DELETE 0x1b
#define VK_SCRLLOCK 0x1c
#define VK_NUMLOCK 0x1d
#define VK_ENTER 0x1e
#define VK_SYSRQ 0x1f
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2a
#define VK_F12 0x2b

/* Accelerator flags. */
#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
#define AF_LONEKEY 0x0040
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200

/* An accelerator table as WinCreateAccelTable takes it and WinCopyAccelTable gives it: cAccel
 * entries from aaccel. */
typedef struct _ACCELTABLE {
  USHORT cAccel;
  USHORT codepage;
  ACCEL aaccel[1];
} ACCELTABLE, *PACCELTABLE;

/* Dialog results. */
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xffff

/* Static control styles. */
#define SS_TEXT 0x0001L
#define SS_GROUPBOX 0x0002L
#define SS_ICON 0x0003L
#define SS_BITMAP 0x0004L
#define SS_FGNDRECT 0x0005L
#define SS_HALFTONERECT 0x0006L
#define SS_BKGNDRECT 0x0007L
#define SS_FGNDFRAME 0x0008L
#define SS_HALFTONEFRAME 0x0009L
#define SS_BKGNDFRAME 0x000aL
#define SS_SYSICON 0x000bL
#define SS_AUTOSIZE 0x0040L

/* Text drawing and static text alignment. */
#define DT_LEFT 0x00000000UL
#define DT_QUERYEXTENT 0x00000002UL
#define DT_UNDERSCORE 0x00000010UL
#define DT_STRIKEOUT 0x00000020UL
#define DT_TEXTATTRS 0x00000040UL
#define DT_EXTERNALLEADING 0x00000080UL
#define DT_CENTER 0x00000100UL
#define DT_RIGHT 0x00000200UL
#define DT_TOP 0x00000000UL
#define DT_VCENTER 0x00000400UL
#define DT_BOTTOM 0x00000800UL
#define DT_HALFTONE 0x00001000UL
#define DT_MNEMONIC 0x00002000UL
#define DT_WORDBREAK 0x00004000UL
#define DT_ERASERECT 0x00008000UL

/* Button styles, messages and notifications. */
#define BS_PUSHBUTTON 0L
#define BS_CHECKBOX 1L
#define BS_AUTOCHECKBOX 2L
#define BS_RADIOBUTTON 3L
#define BS_AUTORADIOBUTTON 4L
#define BS_3STATE 5L
#define BS_AUTO3STATE 6L
#define BS_USERBUTTON 7L
#define BS_PRIMARYSTYLES 0x000fL
#define BS_HELP 0x0100L
#define BS_SYSCOMMAND 0x0200L
#define BS_DEFAULT 0x0400L
#define BS_NOPOINTERFOCUS 0x0800L
#define BS_NOBORDER 0x1000L
#define BS_NOCURSORSELECT 0x2000L
#define BS_AUTOSIZE 0x4000L

#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126

#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

/* Entry field styles, messages and notifications. */
#define ES_LEFT 0x00000000L
#define ES_CENTER 0x00000001L
#define ES_RIGHT 0x00000002L
#define ES_AUTOSCROLL 0x00000004L
#define ES_MARGIN 0x00000008L
#define ES_AUTOTAB 0x00000010L
#define ES_READONLY 0x00000020L
#define ES_COMMAND 0x00000040L
#define ES_UNREADABLE 0x00000080L
#define ES_AUTOSIZE 0x00000200L
/* This layer's own: a field whose text is secret even when shown (key words). Its text, like
   that of an ES_UNREADABLE field, is wiped wherever the window services keep it and never
   goes to the clipboard. */
#define ES_LXSECRET 0x00004000L

#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014a
#define EM_SETREADONLY 0x014b
#define EM_SETINSERTMODE 0x014c

#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_MEMERROR 0x0010
#define EN_OVERFLOW 0x0020

/* Combination box and list box. */
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0004L

#define CBN_EFCHANGE 1
#define CBN_EFSCROLL 2
#define CBN_MEMERROR 3
#define CBN_LBSELECT 4
#define CBN_LBSCROLL 5
#define CBN_SHOWLIST 6
#define CBN_ENTER 7

/* List box styles and notifications (WM_CONTROL to the owner). */
#define LS_MULTIPLESEL 0x00000001L
#define LS_OWNERDRAW 0x00000002L
#define LS_NOADJUSTPOS 0x00000004L
#define LS_HORZSCROLL 0x00000008L
#define LS_EXTENDEDSEL 0x00000010L

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

/* LM_SEARCHSTRING: mp1 is MPFROM2SHORT(LSS_* flags, the item to start after or LIT_FIRST);
 * without LSS_PREFIX or LSS_SUBSTRING the whole text must match. Case does not matter
 * unless LSS_CASESENSITIVE. */
#define LSS_CASESENSITIVE 0x0001
#define LSS_PREFIX 0x0002
#define LSS_SUBSTRING 0x0004

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016a
#define LM_SEARCHSTRING 0x016b
#define LM_SETITEMHEIGHT 0x016c
#define LM_QUERYTOPINDEX 0x016d
#define LM_DELETEALL 0x016e
#define LM_INSERTMULTITEMS 0x016f
#define LM_SETITEMWIDTH 0x0660

/* Scroll bars (WC_SCROLLBAR). The owner hears WM_VSCROLL or WM_HSCROLL: mp1 the bar's id, mp2
 * MPFROM2SHORT(position, SB_* command); the position is given for SB_SLIDERTRACK and
 * SB_SLIDERPOSITION, 0 otherwise, and SB_ENDSCROLL follows each. The bar does not move its
 * slider itself: the owner answers with SBM_SETPOS. SBM_SETSCROLLBAR: mp1 the position,
 * mp2 MPFROM2SHORT(first, last). SBM_SETTHUMBSIZE: mp1 MPFROM2SHORT(visible, total).
 * SBM_QUERYRANGE answers MRFROM2SHORT(first, last). */
#define SBS_HORZ 0x00000000L
#define SBS_VERT 0x00000001L
#define SBS_THUMBSIZE 0x00000002L
#define SBS_AUTOTRACK 0x00000004L

#define SBM_SETSCROLLBAR 0x01a0
#define SBM_SETPOS 0x01a1
#define SBM_QUERYPOS 0x01a2
#define SBM_QUERYRANGE 0x01a3
#define SBM_SETTHUMBSIZE 0x01a6

/* LM_INSERTMULTITEMS: mp1 points to this, mp2 to the texts. */
typedef struct _LBOXINFO {
  LONG lItemIndex;
  ULONG ulItemCount;
  ULONG reserved;
  ULONG reserved2;
} LBOXINFO, *PLBOXINFO;

/* WM_DRAWITEM (mp1 the control id, mp2 this) asks the owner of an LS_OWNERDRAW list box to
 * draw an item into hps; it answers TRUE when it did. fsState says whether the item is
 * selected: if the owner leaves fsState different from fsStateOld, the list box inverts the
 * item to show the selection. WM_MEASUREITEM (mp1 the id) answers the items' height.
 * An item handle (LM_SETITEMHANDLE) is pointer-sized. */
typedef struct _OWNERITEM {
  HWND hwnd;
  HPS hps;
  ULONG fsState;
  ULONG fsAttribute;
  ULONG fsStateOld;
  ULONG fsAttributeOld;
  RECTL rclItem;
  LONG idItem;
  uintptr_t hItem;
} OWNERITEM, *POWNERITEM;

#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

/* Menus. */
#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_MEMERROR (-1)
#define MIT_ERROR (-1)

#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_MULTMENU 0x0020
#define MIS_SYSCOMMAND 0x0040
#define MIS_HELP 0x0080
#define MIS_STATIC 0x0100
#define MIS_BUTTONSEPARATOR 0x0200
#define MIS_BREAK 0x0400
#define MIS_BREAKSEPARATOR 0x0800

#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000

/* A menu item as MM_QUERYITEM and MM_INSERTITEM (mp2: its text) give it. */
typedef struct _MENUITEM {
  SHORT iPosition; /* MIT_END: the end */
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  HWND hwndSubMenu;
  ULONG hItem;
} MENUITEM, *PMENUITEM;

#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186
#define MM_REMOVEITEM 0x0188
#define MM_SELECTITEM 0x0189
#define MM_QUERYSELITEMID 0x018a
#define MM_QUERYITEMTEXT 0x018b
#define MM_QUERYITEMTEXTLENGTH 0x018c
#define MM_SETITEMTEXT 0x018e
#define MM_ITEMPOSITIONFROMID 0x018f
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191
#define MM_SETITEMATTR 0x0192
#define MM_ISITEMVALID 0x0193

/* Window positioning. */
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_EXTSTATECHANGE 0x0200
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

typedef struct _SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;

/* WinQueryWindow relations. */
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5

/* WM_CREATE's mp2: the arguments of WinCreateWindow. */
typedef struct _CREATESTRUCT {
  PVOID pPresParams;
  PVOID pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PCSZ pszText;
  PCSZ pszClass;
  HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

/* Window enumeration (WinBeginEnumWindows). */
typedef LHANDLE HENUM;

/* A registered class (WinQueryClassInfo). */
typedef struct _CLASSINFO {
  ULONG flClassStyle;
  PFNWP pfnWindowProc;
  ULONG cbWindowData;
} CLASSINFO, *PCLASSINFO;

/* WinFocusChange: the messages of a focus change that are left out. */
#define FC_NOSETFOCUS 0x0001
#define FC_NOBRINGTOTOP FC_NOSETFOCUS
#define FC_NOLOSEFOCUS 0x0002
#define FC_NOBRINGTOPFIRSTWINDOW FC_NOLOSEFOCUS
#define FC_NOSETACTIVE 0x0004
#define FC_NOLOSEACTIVE 0x0008
#define FC_NOSETSELECTION 0x0010
#define FC_NOLOSESELECTION 0x0020

/* Window word indices: 0 up are the class's cbWindowData bytes; a preregistered class's
 * window has the one 4-byte word QWL_USER. A pointer stored with
 * WinSetWindowPtr takes a 4-byte word, as on the platform. */
#define QWS_USER 0
#define QWL_USER 0
#define QWP_USER 0
#define QWS_ID (-1)
#define QWL_STYLE (-2)
#define QWP_PFNWP (-3)

/* Timers. Ids above TID_USERMAX are the system's. */
#define TID_USERMAX 0x7fff
#define TID_CURSOR 0xffff /* the text cursor's flashing */

/* System values (WinQuerySysValue); 0 for an index the layer does not know. */
#define SV_SWAPBUTTON 0
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_ALARM 6
#define SV_CURSORRATE 9
#define SV_FIRSTSCROLLRATE 10
#define SV_SCROLLRATE 11
#define SV_NUMBEREDLISTS 12
#define SV_WARNINGFREQ 13
#define SV_NOTEFREQ 14
#define SV_ERRORFREQ 15
#define SV_WARNINGDURATION 16
#define SV_NOTEDURATION 17
#define SV_ERRORDURATION 18
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXVSCROLL 22
#define SV_CYHSCROLL 23
#define SV_CYVSCROLLARROW 24
#define SV_CXHSCROLLARROW 25
#define SV_CXBORDER 26
#define SV_CYBORDER 27
#define SV_CXDLGFRAME 28
#define SV_CYDLGFRAME 29
#define SV_CYTITLEBAR 30
#define SV_CYVSLIDER 31
#define SV_CXHSLIDER 32
#define SV_CXMINMAXBUTTON 33
#define SV_CYMINMAXBUTTON 34
#define SV_CYMENU 35
#define SV_CXFULLSCREEN 36
#define SV_CYFULLSCREEN 37
#define SV_CXICON 38
#define SV_CYICON 39
#define SV_CXPOINTER 40
#define SV_CYPOINTER 41
#define SV_DEBUG 42
#define SV_CMOUSEBUTTONS 43
#define SV_CPOINTERBUTTONS 43
#define SV_POINTERLEVEL 44
#define SV_CURSORLEVEL 45
#define SV_TRACKRECTLEVEL 46
#define SV_CTIMERS 47
#define SV_MOUSEPRESENT 48
#define SV_CXBYTEALIGN 49
#define SV_CXALIGN 49
#define SV_CYBYTEALIGN 50
#define SV_CYALIGN 50
#define SV_INSERTMODE 59

/* System pointers. */
#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_SIZE 4
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9
#define SPTR_ILLEGAL 18
#define SPTR_APPICON 10
#define SPTR_ICONINFORMATION 11
#define SPTR_ICONQUESTION 12
#define SPTR_ICONERROR 13
#define SPTR_ICONWARNING 14

/* Colours: indexes of the default colour table, and system colours. */
#define CLR_ERROR (-255L)
#define CLR_DEFAULT (-3L)
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L

#define SYSCLR_SHADOWHILITEBGND (-50L)
#define SYSCLR_SHADOWHILITEFGND (-49L)
#define SYSCLR_SHADOWTEXT (-48L)
#define SYSCLR_ENTRYFIELD (-47L)
#define SYSCLR_MENUDISABLEDTEXT (-46L)
#define SYSCLR_MENUHILITE (-45L)
#define SYSCLR_MENUHILITEBGND (-44L)
#define SYSCLR_PAGEBACKGROUND (-43L)
#define SYSCLR_FIELDBACKGROUND (-42L)
#define SYSCLR_BUTTONLIGHT (-41L)
#define SYSCLR_BUTTONMIDDLE (-40L)
#define SYSCLR_BUTTONDARK (-39L)
#define SYSCLR_BUTTONDEFAULT (-38L)
#define SYSCLR_TITLEBOTTOM (-37L)
#define SYSCLR_SHADOW (-36L)
#define SYSCLR_ICONTEXT (-35L)
#define SYSCLR_DIALOGBACKGROUND (-34L)
#define SYSCLR_HILITEFOREGROUND (-33L)
#define SYSCLR_HILITEBACKGROUND (-32L)
#define SYSCLR_INACTIVETITLETEXTBGND (-31L)
#define SYSCLR_ACTIVETITLETEXTBGND (-30L)
#define SYSCLR_INACTIVETITLETEXT (-29L)
#define SYSCLR_ACTIVETITLETEXT (-28L)
#define SYSCLR_OUTPUTTEXT (-27L)
#define SYSCLR_WINDOWSTATICTEXT (-26L)
#define SYSCLR_SCROLLBAR (-25L)
#define SYSCLR_BACKGROUND (-24L)
#define SYSCLR_ACTIVETITLE (-23L)
#define SYSCLR_INACTIVETITLE (-22L)
#define SYSCLR_MENU (-21L)
#define SYSCLR_WINDOW (-20L)
#define SYSCLR_WINDOWFRAME (-19L)
#define SYSCLR_MENUTEXT (-18L)
#define SYSCLR_WINDOWTEXT (-17L)
#define SYSCLR_TITLETEXT (-16L)
#define SYSCLR_ACTIVEBORDER (-15L)
#define SYSCLR_INACTIVEBORDER (-14L)
#define SYSCLR_APPWORKSPACE (-13L)
#define SYSCLR_HELPBACKGROUND (-12L)
#define SYSCLR_HELPTEXT (-11L)
#define SYSCLR_HELPHILITE (-10L)

/* WinDrawPointer. */
#define DP_NORMAL 0x0000
#define DP_HALFTONED 0x0001
#define DP_INVERTED 0x0002
#define DP_MINI 0x0004

/* WinDrawBitmap flags. */
#define DBM_NORMAL 0x0000
#define DBM_INVERT 0x0001
#define DBM_HALFTONE 0x0002
#define DBM_STRETCH 0x0004
#define DBM_IMAGEATTRS 0x0008

/* WinDrawBorder flags. */
#define DB_PATCOPY 0x0000
#define DB_PATINVERT 0x0001
#define DB_DESTINVERT 0x0002
#define DB_AREAMIXMODE 0x0003
#define DB_ROP 0x0007
#define DB_INTERIOR 0x0008
#define DB_AREAATTRS 0x0010
#define DB_STANDARD 0x0100
#define DB_DLGBORDER 0x0200
#define DB_RAISED 0x0400
#define DB_DEPRESSED 0x0800

/* Presentation parameters. */
#define PP_FOREGROUNDCOLOR 1L
#define PP_FOREGROUNDCOLORINDEX 2L
#define PP_BACKGROUNDCOLOR 3L
#define PP_BACKGROUNDCOLORINDEX 4L
#define PP_HILITEFOREGROUNDCOLOR 5L
#define PP_HILITEFOREGROUNDCOLORINDEX 6L
#define PP_HILITEBACKGROUNDCOLOR 7L
#define PP_HILITEBACKGROUNDCOLORINDEX 8L
#define PP_DISABLEDFOREGROUNDCOLOR 9L
#define PP_DISABLEDFOREGROUNDCOLORINDEX 10L
#define PP_DISABLEDBACKGROUNDCOLOR 11L
#define PP_DISABLEDBACKGROUNDCOLORINDEX 12L
#define PP_BORDERCOLOR 13L
#define PP_BORDERCOLORINDEX 14L
#define PP_FONTNAMESIZE 15L

/* WinQueryPresParam: not from the owners; an index attribute's value as RGB. */
#define QPF_NOINHERIT 0x0001
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004
#define QPF_PURERGBCOLOR 0x0008
#define QPF_VALIDFLAGS 0x000F

/* WinCreateWindow's presentation parameters: cb bytes of PARAM records, each cb bytes of value. */
typedef struct _PARAM {
  ULONG id;
  ULONG cb;
  BYTE ab[1];
} PARAM, *PPARAM;
typedef struct _PRESPARAMS {
  ULONG cb;
  PARAM aparam[1];
} PRESPARAMS, *PPRESPARAMS;

/* Message boxes. */
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008
#define MB_NOICON 0x0000
#define MB_CUANOTIFICATION 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_CUAWARNING 0x0020
#define MB_CUACRITICAL 0x0040
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_ICONEXCLAMATION
#define MB_INFORMATION MB_ICONASTERISK
#define MB_CRITICAL MB_ICONHAND
#define MB_ERROR MB_ICONHAND
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000
#define MB_NONMODAL 0x8000

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xffff

/* Queue messages. */
typedef struct _QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
} QMSG, *PQMSG;

#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

/* The calling thread's queue, for the calls that take a queue handle. */
#define HMQ_CURRENT ((HMQ)1)

typedef struct _MQINFO {
  ULONG cb;
  PID pid;
  TID tid;
  ULONG cmsgs; /* the size asked of WinCreateMsgQueue (0: the default); the queue grows */
  PVOID pReserved;
} MQINFO, *PMQINFO;

/* WinQueryQueueStatus: what the queue holds (high word) and what came since the last call
 * (low word). Input is sent, never queued, in this layer: only posts, timers and paints show. */
#define QS_KEY 0x0001
#define QS_MOUSEBUTTON 0x0002
#define QS_MOUSEMOVE 0x0004
#define QS_MOUSE 0x0006
#define QS_TIMER 0x0008
#define QS_PAINT 0x0010
#define QS_POSTMSG 0x0020
#define QS_SEM1 0x0040
#define QS_SEM2 0x0080
#define QS_SEM3 0x0100
#define QS_SEM4 0x0200
#define QS_SENDMSG 0x0400

/* WinAlarm types. */
#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2

/* Button state helpers (WinCheckButton, WinQueryButtonCheckstate: at the end). */
#define WinEnableControl(hwndDlg, id, fEnable) WinEnableWindow(WinWindowFromID(hwndDlg, id), fEnable)
#define WinIsControlEnabled(hwndDlg, id) WinIsWindowEnabled(WinWindowFromID(hwndDlg, id))
#define WinQueryDlgItemTextLength(hwndDlg, idItem) WinQueryWindowTextLength(WinWindowFromID(hwndDlg, idItem))


/* Errors (WinGetLastError): severity in the high word, the code in the low word. */
#define SEVERITY_NOERROR 0x0000
#define SEVERITY_WARNING 0x0004
#define SEVERITY_ERROR 0x0008
#define MAKEERRORID(sev, error) ((ERRORID)(((ULONG)(sev) << 16) | (ULONG)(error)))
#define ERRORIDERROR(errid) ((USHORT)((errid) & 0xffff))
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_RESOURCE_NOT_FOUND 0x100a
#define PMERR_CALL_FROM_WRONG_THREAD 0x1009
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_INVALID_HENUM 0x101c
#define PMERR_INVALID_HACCEL 0x101f /* value unsure */

OS2_BEGIN_DECLS

/* Threads. Every window, presentation space, region and bitmap belongs to the window thread,
 * the one that called WinInitialize; its message queue is the only one.
 *
 * Any thread may call:
 *   WinPostMsg (never blocks; fails only for a window that is gone, and for NULLHANDLE off
 *   the window thread, which has the only queue), WinPostQueueMsg, WinInSendMsg, WinIsWindow,
 *   WinGetLastError (the calling thread's own), WinQuerySysPointer, WinLoadString,
 *   WinSetRect, WinInflateRect and the other rectangle calls, WinQueryDesktopWindow,
 *   WinQueryObjectWindow, WinGetCurrentTime.
 * Any thread may call, and the call runs on the window thread while the caller waits (so a
 * caller the window thread waits for must not make them):
 *   WinSendMsg, WinSendDlgItemMsg, WinRegisterClass, WinWindowFromID, WinQueryWindow,
 *   WinSubclassWindow, WinSetWindowPos, WinQueryWindowPos, WinQueryWindowRect, WinShowWindow,
 *   WinIsWindowVisible, WinEnableWindow, WinIsWindowEnabled, WinSetFocus, WinQueryFocus,
 *   WinQueryActiveWindow, WinSetActiveWindow, WinQueryAnchorBlock, WinSetWindowText, WinQueryWindowText,
 *   WinQueryWindowTextLength, WinSetDlgItemText, WinQueryDlgItemText, WinSetDlgItemShort,
 *   WinQuerySysValue, WinAlarm, WinDismissDlg, WinLoadPointer, WinQueryPointer, WinQueryDlgItemShort.
 * Only the window thread may call every other Win and Gpi call (creating and destroying
 * windows, dialogs, message boxes and file dialogs, the message loop, painting and drawing,
 * window words, timers, WinSetPointer, ...): from another thread such a call does nothing and
 * fails, and WinGetLastError tells PMERR_CALL_FROM_WRONG_THREAD. */
ERRORID APIENTRY WinGetLastError(HAB hab);

/* Anchor block and queue. */
HAB APIENTRY WinInitialize(ULONG flOptions);
BOOL APIENTRY WinTerminate(HAB hab);
/* Fails (NULLHANDLE) on a thread that cannot make windows: not the display's thread. */
HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
/* A message with no window (hwnd 0 in the QMSG) to the queue; WinDispatchMsg sends it nowhere. */
BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
/* Fails where the calling thread has no queue when hmq is HMQ_CURRENT. */
BOOL APIENTRY WinQueryQueueInfo(HMQ hmq, PMQINFO pmqi, ULONG cbCopy);
ULONG APIENTRY WinQueryQueueStatus(HWND hwndDesktop);
/* TRUE while the calling thread handles a message another thread sent (WinSendMsg). */
BOOL APIENTRY WinInSendMsg(HAB hab);

/* Windows. */
BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                              LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                              PVOID pPresParams);
BOOL APIENTRY WinDestroyWindow(HWND hwnd);
BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                 PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                                 PHWND phwndClient);
ULONG APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
/* fClient TRUE: the client's rectangle within the frame rectangle *prcl; FALSE: the frame's
 * rectangle around the client rectangle *prcl. */
BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);
BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid);
BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinIsWindowVisible(HWND hwnd);
BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND APIENTRY WinQueryFocus(HWND hwndDesktop);
HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);
BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
/* Mouse capture: while hwnd holds it, mouse messages go to hwnd in its coordinates wherever
 * the pointer is; NULLHANDLE or HWND_DESKTOP releases it. Destroying hwnd releases it too. */
BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryCapture(HWND hwndDesktop);
/* The child of hwndParent (HWND_DESKTOP: the top-level windows) under a point in hwndParent's
 * coordinates, with fChildren its deepest descendant there; hwndParent itself when no visible
 * child is there, NULLHANDLE when the point is outside hwndParent. */
HWND APIENTRY WinWindowFromPoint(HWND hwndParent, PPOINTL pptl, BOOL fChildren);
/* A virtual key's or pointer button's state (VK_BUTTON1..3, VK_SHIFT, ...) as the input that
 * came last left it: 0x8000 while it is down, 0x0001 while it is toggled. */
LONG APIENTRY WinGetKeyState(HWND hwndDesktop, LONG vkey);
/* The anchor block a window belongs to (NULLHANDLE for a handle that is no window). */
HAB APIENTRY WinQueryAnchorBlock(HWND hwnd);
BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);
BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);
BOOL APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);
LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);

/* Relations. A window given a new parent goes to the top of its new siblings; it cannot
 * become a child of itself or of one of its descendants. */
BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner);
/* TRUE when hwnd is hwndParent or one of its descendants. */
BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent);
/* The children of hwnd as they are at the call, from the top; windows destroyed meanwhile
 * are left out. */
HENUM APIENTRY WinBeginEnumWindows(HWND hwnd);
HWND APIENTRY WinGetNextWindow(HENUM henum);
BOOL APIENTRY WinEndEnumWindows(HENUM henum);
/* A registered class's name ("#1" ... for the preregistered ones) and its registration. */
LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);
BOOL APIENTRY WinQueryClassInfo(HAB hab, PCSZ pszClassName, PCLASSINFO pClassInfo);
/* WinSetFocus without the messages that flFocusChange (FC_*) leaves out. */
BOOL APIENTRY WinFocusChange(HWND hwndDesktop, HWND hwndSetFocus, ULONG flFocusChange);

/* Messages (see Threads above). WinPostMsg to NULLHANDLE posts to the calling thread's queue
 * as WinPostQueueMsg does. */
BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
/* The filters take messages for hwndFilter and its descendants only (NULLHANDLE: all), and
 * ids from msgFilterFirst to msgFilterLast (both 0: all; first above last: all but those
 * between them). Messages the filter leaves stay queued in order. */
BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
/* The time (ms) and the pointer's place on the screen of the message WinGetMsg or WinPeekMsg gave last. */
ULONG APIENTRY WinQueryMsgTime(HAB hab);
BOOL APIENTRY WinQueryMsgPos(HAB hab, PPOINTL pptl);
BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast,
                         ULONG fl);
MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

/* Timers: WM_TIMER (mp1 the id) comes when the queue holds nothing else for the window, at
 * most one per timer however many intervals passed. With no window the id is chosen and
 * returned, and the message has no window. */
ULONG APIENTRY WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL APIENTRY WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

/* Painting. */
HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL APIENTRY WinEndPaint(HPS hps);
HPS APIENTRY WinGetPS(HWND hwnd);
BOOL APIENTRY WinReleasePS(HPS hps);
BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL pwrc, BOOL fIncludeChildren);
/* Paints now: WM_PAINT goes to the window and its descendants with an invalid area before
 * this returns. */
BOOL APIENTRY WinUpdateWindow(HWND hwnd);
/* A region of rectangles (NULLHANDLE: the whole window). */
BOOL APIENTRY WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren);

/* WinScrollWindow moves the pixels of prclScroll (NULL: the whole window), within prclClip
 * (NULL: no further limit), by dx right and dy up. The area left uncovered is given in
 * hrgnUpdate and prclUpdate (its bounds) when they are not null, and invalidated with
 * SW_INVALIDATERGN; SW_SCROLLCHILDREN moves the children in prclScroll (NULL: all) with it.
 * Answers RGN_NULL, RGN_RECT or RGN_COMPLEX for the uncovered area, RGN_ERROR on failure. */
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATERGN 0x0002
LONG APIENTRY WinScrollWindow(HWND hwnd, LONG dx, LONG dy, PRECTL prclScroll, PRECTL prclClip, HRGN hrgnUpdate,
                              PRECTL prclUpdate, ULONG rgfsw);
/* The bounding rectangle of the invalid area; FALSE when there is none. */
BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
/* A window's device context, for GpiCreatePS: a presentation space of the window's own that
 * WinBeginPaint may be given. */
HDC APIENTRY WinOpenWindowDC(HWND hwnd);

/* System colours (SYSCLR_*, RGB values), the desktop's unless a program sets them; setting
 * them sends WM_SYSCOLORCHANGE to the top-level windows and draws them anew. */
LONG APIENTRY WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);
BOOL APIENTRY WinSetSysColors(HWND hwndDesktop, ULONG flOptions, ULONG flFormat, LONG clrFirst, ULONG cclr,
                              PLONG pclr);

/* Presentation parameters: a window's own, else its owners' (QPF_NOINHERIT: its own only).
 * A change is told with WM_PRESPARAMCHANGED to the window and to those below it that inherit it. */
BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                                 ULONG fs);
BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id);
BOOL APIENTRY WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd);
LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                          ULONG flCmd);
BOOL APIENTRY WinInvertRect(HPS hps, PRECTL prcl);
/* DBM_STRETCH: pptlDst points to the RECTL to fill; otherwise it is the lower left corner. */
BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore, LONG clrBack,
                            ULONG fl);
/* A pointer or icon with its lower left corner at x, y: 32 pels square, 16 with DP_MINI. */
BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs);
BOOL APIENTRY WinInflateRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
BOOL APIENTRY WinSetRect(HAB hab, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop);

/* Resources. */
LONG APIENTRY WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);
HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);

/* The text cursor: one for the queue, in a window, made hidden. CURSOR_DIR is taken and
 * ignored (value unsure). */
#define CURSOR_SOLID 0x0000
#define CURSOR_HALFTONE 0x0001
#define CURSOR_FRAME 0x0002
#define CURSOR_FLASH 0x0004
#define CURSOR_DIR 0x0008
#define CURSOR_SETPOS 0x8000

typedef struct _CURSORINFO {
  HWND hwnd;
  LONG x;
  LONG y;
  LONG cx;
  LONG cy;
  ULONG fs;
  RECTL rclClip;
} CURSORINFO, *PCURSORINFO;

BOOL APIENTRY WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, PRECTL prclClip);
BOOL APIENTRY WinShowCursor(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinDestroyCursor(HWND hwnd);
BOOL APIENTRY WinQueryCursorInfo(HWND hwndDesktop, PCURSORINFO pcsri);

/* Accelerator tables. hwndFrame NULLHANDLE: the queue's table, looked in after the frame's.
 * A table set into a frame is destroyed with the frame. */
HACCEL APIENTRY WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable);
HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel);
BOOL APIENTRY WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
HACCEL APIENTRY WinQueryAccelTable(HAB hab, HWND hwndFrame);
ULONG APIENTRY WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax);

/* Pointers. */
HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fLoad);
BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
HPOINTER APIENTRY WinQueryPointer(HWND hwndDesktop);
/* The pointer on the screen, PM coordinates. */
BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptlPoint);
BOOL APIENTRY WinSetPointerPos(HWND hwndDesktop, LONG x, LONG y);
/* A show count: TRUE adds one, FALSE takes one; the pointer shows while the count is not below 0. */
BOOL APIENTRY WinShowPointer(HWND hwndDesktop, BOOL fShow);
/* Points from one window's coordinates to another's (HWND_DESKTOP: the screen). */
BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);

/* Dialogs. Every modal loop pulls from the same queue, so posts keep being handled. */
ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                         PVOID pCreateParams);
HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                         PVOID pCreateParams);
/* A dialog from a template in memory (os2res.h), as WinLoadDlg makes one from a resource. */
struct _DLGTEMPLATEDEF;
HWND APIENTRY WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, const struct _DLGTEMPLATEDEF* pdlgt,
                           PVOID pCreateParams);
ULONG APIENTRY WinProcessDlg(HWND hwndDlg);
BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

/* Subclassing and the alarm. */
PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
BOOL APIENTRY WinAlarm(HWND hwndDesktop, ULONG rgfType);

/* The desktop and object windows of the screen (hab's; HWND_DESKTOP, HWND_OBJECT). */
HWND APIENTRY WinQueryDesktopWindow(HAB hab, HDC hdc);
/* Milliseconds since the system started (wrapping), the clock of DosQuerySysInfo(QSV_MS_COUNT). */
ULONG APIENTRY WinGetCurrentTime(HAB hab);
HWND APIENTRY WinQueryObjectWindow(HWND hwndDesktop);
/* A dialog item's text as a number, signed or not; FALSE when it is not one or out of range
 * (the value is then 0). */
BOOL APIENTRY WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned);

/* Rectangles. An empty rectangle has no width or no height; WinIntersectRect, WinUnionRect and
 * WinSubtractRect answer FALSE (and an empty rectangle) when the result is empty. */
BOOL APIENTRY WinCopyRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc);
BOOL APIENTRY WinSetRectEmpty(HAB hab, PRECTL prcl);
BOOL APIENTRY WinIsRectEmpty(HAB hab, const RECTL* prcl);
BOOL APIENTRY WinEqualRect(HAB hab, const RECTL* prcl1, const RECTL* prcl2);
BOOL APIENTRY WinOffsetRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
BOOL APIENTRY WinPtInRect(HAB hab, const RECTL* prcl, const POINTL* pptl);
BOOL APIENTRY WinIntersectRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc1, const RECTL* prclSrc2);
BOOL APIENTRY WinUnionRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc1, const RECTL* prclSrc2);
BOOL APIENTRY WinSubtractRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc1, const RECTL* prclSrc2);

/* Message boxes. With MB_NONMODAL the box is made and shown and the call returns its handle at
 * once; the owner hears WM_MSGBOXINIT (mp1 the box, mp2 idWindow) then, WM_MSGBOXDISMISS (mp1
 * the box, mp2 the MBID_ answer) when the user answers, and destroys the box itself. A box
 * without an owner destroys itself. Otherwise the call returns the answer (MBID_ERROR when the
 * box cannot be made). */
ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                             ULONG flStyle);

/* The clipboard (the window thread only). CF_TEXT is the one format: UTF-8 text ending in a
 * null, lines ending in CR LF, in a shared memory object of DosAllocSharedMem (OBJ_GIVEABLE)
 * passed by its address with CFI_POINTER. WinSetClipbrdData gives the object to the clipboard,
 * which frees it when emptied or given another; the text goes to the system clipboard.
 * WinQueryClipbrdData answers the address of an object the clipboard owns, valid until the
 * clipboard is next emptied, set or queried. Setting, emptying and querying need the clipboard
 * open (WinOpenClipbrd); a program keeps it open only for as long as it takes. Rendering on
 * request (ulData 0) and private objects are refused (FALSE, PMERR_PARAMETER_OUT_OF_RANGE). */
#define CF_TEXT 1
#define CFI_OWNERFREE 0x0001
#define CFI_OWNERDISPLAY 0x0002
#define CFI_HANDLE 0x0200
#define CFI_POINTER 0x0400
BOOL APIENTRY WinOpenClipbrd(HAB hab);
BOOL APIENTRY WinCloseClipbrd(HAB hab);
BOOL APIENTRY WinEmptyClipbrd(HAB hab);
BOOL APIENTRY WinSetClipbrdData(HAB hab, ULONG ulData, ULONG fmt, ULONG rgfFmtInfo);
ULONG APIENTRY WinQueryClipbrdData(HAB hab, ULONG fmt);
BOOL APIENTRY WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, PULONG prgfFmtInfo);
/* The format after fmt (0: the first) on the clipboard; 0 after the last. */
ULONG APIENTRY WinEnumClipbrdFmts(HAB hab, ULONG fmt);

/* Menus from a MENU resource. A frame without an action bar gets it as FID_MENU; for any other
 * window the menu is one to pop up (its top items the popup's). WinPopupMenu shows it over
 * hwndParent at x, y (hwndParent's coordinates, HWND_DESKTOP: the screen); the owner gets
 * WM_INITMENU, WM_MENUSELECT, WM_MENUEND and the chosen item's WM_COMMAND. With
 * PU_POSITIONONITEM or PU_SELECTITEM idItem is highlighted; the other PU_ flags are accepted,
 * and the display keeps the menu on the screen. */
#define PU_NONE 0x0000
#define PU_POSITIONONITEM 0x0001
#define PU_HCONSTRAIN 0x0002
#define PU_VCONSTRAIN 0x0004
#define PU_MOUSEBUTTON1DOWN 0x0008
#define PU_MOUSEBUTTON2DOWN 0x0010
#define PU_MOUSEBUTTON3DOWN 0x0018
#define PU_SELECTITEM 0x0020
#define PU_MOUSEBUTTON1 0x0040
#define PU_MOUSEBUTTON2 0x0080
#define PU_MOUSEBUTTON3 0x0100
#define PU_KEYBOARD 0x0200
HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs);

/* Pointers and icons of WinLoadPointer: a frame frees the icon it loaded for FCF_ICON itself,
 * never one a program gave it with WM_SETICON. */
BOOL APIENTRY WinDestroyPointer(HPOINTER hptr);

OS2_END_DECLS

/* Helpers over WinSendMsg. Functions rather than macros, so a result left unused is no warning. */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define OS2_INLINE inline
#else
#define OS2_INLINE __inline__
#endif

/* A button's check state: the one before (BM_SETCHECK), the one now (BM_QUERYCHECK). */
static OS2_INLINE USHORT WinCheckButton(HWND hwndDlg, ULONG id, USHORT usChkstate) {
  return SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, id, BM_SETCHECK, MPFROMSHORT(usChkstate), MPVOID));
}
static OS2_INLINE USHORT WinQueryButtonCheckstate(HWND hwndDlg, ULONG id) {
  return SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, id, BM_QUERYCHECK, MPVOID, MPVOID));
}

/* List boxes: indexes and counts are the list box's SHORT answers, LIT_NONE for none. */
static OS2_INLINE LONG WinQueryLboxCount(HWND hwndLbox) {
  return (SHORT)SHORT1FROMMR(WinSendMsg(hwndLbox, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
}
static OS2_INLINE LONG WinQueryLboxSelectedItem(HWND hwndLbox) {
  return (SHORT)SHORT1FROMMR(WinSendMsg(hwndLbox, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
}
static OS2_INLINE LONG WinInsertLboxItem(HWND hwndLbox, LONG index, PCSZ psz) {
  return (SHORT)SHORT1FROMMR(WinSendMsg(hwndLbox, LM_INSERTITEM, MPFROMSHORT(index), MPFROMP(psz)));
}
static OS2_INLINE LONG WinDeleteLboxItem(HWND hwndLbox, LONG index) {
  return (SHORT)SHORT1FROMMR(WinSendMsg(hwndLbox, LM_DELETEITEM, MPFROMSHORT(index), MPVOID));
}
static OS2_INLINE BOOL WinSetLboxItemText(HWND hwndLbox, LONG index, PCSZ psz) {
  return WinSendMsg(hwndLbox, LM_SETITEMTEXT, MPFROMSHORT(index), MPFROMP(psz)) != 0;
}
static OS2_INLINE LONG WinQueryLboxItemText(HWND hwndLbox, LONG index, PSZ psz, LONG cchMax) {
  return (SHORT)SHORT1FROMMR(WinSendMsg(hwndLbox, LM_QUERYITEMTEXT, MPFROM2SHORT(index, cchMax), MPFROMP(psz)));
}
static OS2_INLINE LONG WinQueryLboxItemTextLength(HWND hwndLbox, LONG index) {
  return (SHORT)SHORT1FROMMR(WinSendMsg(hwndLbox, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(index), MPVOID));
}

/* Menu item helpers; the item is looked for in the submenus too. */
static OS2_INLINE BOOL WinCheckMenuItem(HWND hwndMenu, USHORT id, BOOL fCheck) {
  return WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                    MPFROM2SHORT(MIA_CHECKED, fCheck ? MIA_CHECKED : 0)) != 0;
}
static OS2_INLINE BOOL WinIsMenuItemChecked(HWND hwndMenu, USHORT id) {
  return SHORT1FROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_CHECKED))) != 0;
}
static OS2_INLINE BOOL WinEnableMenuItem(HWND hwndMenu, USHORT id, BOOL fEnable) {
  return WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                    MPFROM2SHORT(MIA_DISABLED, fEnable ? 0 : MIA_DISABLED)) != 0;
}
static OS2_INLINE BOOL WinIsMenuItemEnabled(HWND hwndMenu, USHORT id) {
  return SHORT1FROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED))) == 0;
}
static OS2_INLINE BOOL WinSetMenuItemText(HWND hwndMenu, USHORT id, PCSZ psz) {
  return WinSendMsg(hwndMenu, MM_SETITEMTEXT, MPFROMSHORT(id), MPFROMP(psz)) != 0;
}

#endif
