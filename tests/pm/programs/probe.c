/* A probe of the window calls: every message its windows get (with its parameters) and the
 * result of every call it makes, error paths included, one line each. Handles are logged by
 * the names the probe gave them, so the log is the same on every run. */
#define INCL_WIN
#include <os2.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "probe.h"

#define WM_PROBE (WM_USER + 1)

static HAB hab;
static PFNWP frameProc;

/* Handle names. */
typedef struct _NAMED {
  HWND hwnd;
  const char* name;
} NAMED;

static NAMED named[16];
static ULONG namedCount;

static VOID Name(HWND hwnd, const char* name)
{
  if (hwnd && namedCount < sizeof(named) / sizeof(named[0])) {
    named[namedCount].hwnd = hwnd;
    named[namedCount].name = name;
    namedCount++;
  }
}

static const char* NameOf(HWND hwnd)
{
  ULONG i;
  if (hwnd == NULLHANDLE)
    return "0";
  if (hwnd == HWND_DESKTOP)
    return "desktop";
  if (hwnd == HWND_OBJECT)
    return "object";
  for (i = namedCount; i > 0; i--)
    if (named[i - 1].hwnd == hwnd)
      return named[i - 1].name;
  return "other";
}

static VOID Log(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  putchar('\n');
  fflush(stdout);
}

/* A call's result, and what WinGetLastError tells after a failure. */
static VOID Result(const char* call, ULONG result)
{
  if (result) {
    Log("%s = %lu", call, (unsigned long)result);
    return;
  }
  Log("%s = 0 error 0x%04x", call, (unsigned)ERRORIDERROR(WinGetLastError(hab)));
}

static VOID Handle(const char* call, HWND result)
{
  if (result) {
    Log("%s = %s", call, NameOf(result));
    return;
  }
  Log("%s = 0 error 0x%04x", call, (unsigned)ERRORIDERROR(WinGetLastError(hab)));
}

typedef struct _MSGNAME {
  ULONG msg;
  const char* name;
} MSGNAME;

static const MSGNAME msgNames[] = {
  { WM_CREATE, "WM_CREATE" },       { WM_DESTROY, "WM_DESTROY" },   { WM_ENABLE, "WM_ENABLE" },
  { WM_SHOW, "WM_SHOW" },           { WM_MOVE, "WM_MOVE" },         { WM_SIZE, "WM_SIZE" },
  { WM_ADJUSTWINDOWPOS, "WM_ADJUSTWINDOWPOS" }, { WM_ACTIVATE, "WM_ACTIVATE" },
  { WM_SETFOCUS, "WM_SETFOCUS" },   { WM_COMMAND, "WM_COMMAND" },   { WM_SYSCOMMAND, "WM_SYSCOMMAND" },
  { WM_PAINT, "WM_PAINT" },         { WM_CLOSE, "WM_CLOSE" },       { WM_CONTROL, "WM_CONTROL" },
  { WM_CHAR, "WM_CHAR" },           { WM_MOUSEMOVE, "WM_MOUSEMOVE" }, { WM_PROBE, "WM_PROBE" },
};

static VOID LogMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  const char* who = NameOf(hwnd);
  const char* name = NULL;
  ULONG i;
  for (i = 0; i < sizeof(msgNames) / sizeof(msgNames[0]); i++)
    if (msgNames[i].msg == msg)
      name = msgNames[i].name;
  if (!name) {
    /* Parameters that may be pointers are not shown. */
    Log("%s msg 0x%04lx", who, (unsigned long)msg);
    return;
  }
  switch (msg) {
  case WM_CREATE: {
    PCREATESTRUCT cs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
    if (cs)
      Log("%s %s ctl %s id %lu parent %s %ldx%ld", who, name, mp1 ? "data" : "0", (unsigned long)cs->id,
          NameOf(cs->hwndParent), (long)cs->cx, (long)cs->cy);
    else
      Log("%s %s ctl %s no CREATESTRUCT", who, name, mp1 ? "data" : "0");
    break;
  }
  case WM_ADJUSTWINDOWPOS: {
    PSWP swp = (PSWP)PVOIDFROMMP(mp1);
    Log("%s %s fl 0x%04lx %ld,%ld %ldx%ld", who, name, (unsigned long)(swp->fl & 0x1fff), (long)swp->x,
        (long)swp->y, (long)swp->cx, (long)swp->cy);
    break;
  }
  case WM_SIZE:
    Log("%s %s %dx%d to %dx%d", who, name, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1),
        (SHORT)SHORT1FROMMP(mp2), (SHORT)SHORT2FROMMP(mp2));
    break;
  case WM_SHOW:
  case WM_ENABLE:
    Log("%s %s %u", who, name, SHORT1FROMMP(mp1));
    break;
  case WM_ACTIVATE:
    Log("%s %s %u %s", who, name, SHORT1FROMMP(mp1), NameOf(HWNDFROMMP(mp2)));
    break;
  case WM_SETFOCUS:
    Log("%s %s %s %u", who, name, NameOf(HWNDFROMMP(mp1)), SHORT1FROMMP(mp2));
    break;
  case WM_CONTROL:
    Log("%s %s %u code %u", who, name, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    break;
  case WM_COMMAND:
  case WM_SYSCOMMAND:
    Log("%s %s 0x%04x source %u", who, name, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
    break;
  case WM_PROBE:
    Log("%s %s %lu %lu", who, name, (unsigned long)LONGFROMMP(mp1), (unsigned long)LONGFROMMP(mp2));
    break;
  default:
    Log("%s %s", who, name);
  }
}

static MRESULT EXPENTRY ProbeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  if (msg == WM_CREATE) {
    /* Not yet named: the name comes from the id it is made with. */
    PCREATESTRUCT cs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
    static const char* const ids[] = { "client", "childA", "childB", "childC", "childD" };
    if (cs && cs->id == FID_CLIENT)
      Name(hwnd, ids[0]);
    else if (cs && cs->id >= ID_CHILDA && cs->id <= ID_CHILDD)
      Name(hwnd, ids[cs->id]);
  }
  LogMsg(hwnd, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

static MRESULT EXPENTRY FrameLogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  LogMsg(hwnd, msg, mp1, mp2);
  return frameProc(hwnd, msg, mp1, mp2);
}

/* The children of a window from the top, by enumeration. */
static VOID LogOrder(HWND parent)
{
  char line[128] = "order";
  HENUM henum = WinBeginEnumWindows(parent);
  HWND hwnd;
  while ((hwnd = WinGetNextWindow(henum)) != NULLHANDLE) {
    strcat(line, " ");
    strcat(line, NameOf(hwnd));
  }
  WinEndEnumWindows(henum);
  Log("%s", line);
}

static VOID ProbeClasses(VOID)
{
  CLASSINFO ci;
  Result("WinRegisterClass(Probe)", WinRegisterClass(hab, "Probe", ProbeProc, CS_MOVENOTIFY, 8));
  Result("WinRegisterClass(Probe) again", WinRegisterClass(hab, "Probe", ProbeProc, CS_MOVENOTIFY, 8));
  memset(&ci, 0, sizeof ci);
  Result("WinQueryClassInfo(Probe)", WinQueryClassInfo(hab, "Probe", &ci));
  Log("class style 0x%lx words %lu own procedure %d", (unsigned long)ci.flClassStyle,
      (unsigned long)ci.cbWindowData, ci.pfnWindowProc == ProbeProc);
  Result("WinQueryClassInfo(Unknown)", WinQueryClassInfo(hab, "Unknown", &ci));
  Handle("WinCreateWindow(Unknown)",
         WinCreateWindow(HWND_DESKTOP, "Unknown", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 99, NULL, NULL));
}

static VOID ProbeRelations(HWND frame, HWND client)
{
  HWND a, b, c, d;
  HENUM henum;
  char name[32];

  Handle("WinQueryWindow(client, QW_PARENT)", WinQueryWindow(client, QW_PARENT));
  Handle("WinQueryWindow(client, QW_OWNER)", WinQueryWindow(client, QW_OWNER));
  Handle("WinQueryWindow(frame, QW_PARENT)", WinQueryWindow(frame, QW_PARENT));
  Handle("WinQueryWindow(client, 99)", WinQueryWindow(client, 99));

  /* Each made at the bottom of its siblings: A on top, C at the bottom; D inside C. */
  a = WinCreateWindow(client, "Probe", "A", 0, 0, 0, 10, 10, client, HWND_BOTTOM, ID_CHILDA, NULL, NULL);
  Handle("WinCreateWindow(A)", a);
  b = WinCreateWindow(client, "Probe", "B", 0, 20, 0, 10, 10, client, HWND_BOTTOM, ID_CHILDB, NULL, NULL);
  Handle("WinCreateWindow(B)", b);
  c = WinCreateWindow(client, "Probe", "C", 0, 40, 0, 10, 10, client, HWND_BOTTOM, ID_CHILDC, NULL, NULL);
  Handle("WinCreateWindow(C)", c);
  d = WinCreateWindow(c, "Probe", "D", 0, 0, 0, 5, 5, c, HWND_TOP, ID_CHILDD, NULL, NULL);
  Handle("WinCreateWindow(D)", d);
  Handle("WinQueryWindow(client, QW_TOP)", WinQueryWindow(client, QW_TOP));
  Handle("WinQueryWindow(client, QW_BOTTOM)", WinQueryWindow(client, QW_BOTTOM));
  Handle("WinQueryWindow(A, QW_NEXT)", WinQueryWindow(a, QW_NEXT));
  Handle("WinQueryWindow(B, QW_PREV)", WinQueryWindow(b, QW_PREV));
  Handle("WinQueryWindow(A, QW_PREV)", WinQueryWindow(a, QW_PREV));
  Handle("WinQueryWindow(C, QW_NEXT)", WinQueryWindow(c, QW_NEXT));
  LogOrder(client);

  henum = WinBeginEnumWindows(c);
  Result("WinBeginEnumWindows(C)", henum != NULLHANDLE);
  Handle("WinGetNextWindow", WinGetNextWindow(henum));
  Handle("WinGetNextWindow at the end", WinGetNextWindow(henum));
  Result("WinEndEnumWindows", WinEndEnumWindows(henum));
  Handle("WinGetNextWindow after the end", WinGetNextWindow(henum));
  Result("WinEndEnumWindows again", WinEndEnumWindows(henum));

  Result("WinSetWindowPos(C, HWND_TOP, SWP_ZORDER)", WinSetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
  LogOrder(client);
  Result("WinSetWindowPos(C, B, SWP_ZORDER)", WinSetWindowPos(c, b, 0, 0, 0, 0, SWP_ZORDER));
  LogOrder(client);
  Result("WinSetWindowPos(A, HWND_BOTTOM, SWP_ZORDER)", WinSetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER));
  LogOrder(client);
  Result("WinSetWindowPos(A, D, SWP_ZORDER)", WinSetWindowPos(a, d, 0, 0, 0, 0, SWP_ZORDER));

  Result("WinIsWindow(A)", WinIsWindow(hab, a));
  Result("WinIsChild(A, client)", WinIsChild(a, client));
  Result("WinIsChild(D, frame)", WinIsChild(d, frame));
  Result("WinIsChild(client, A)", WinIsChild(client, a));

  Result("WinSetParent(B, desktop)", WinSetParent(b, HWND_DESKTOP, FALSE));
  Handle("WinQueryWindow(B, QW_PARENT)", WinQueryWindow(b, QW_PARENT));
  Result("WinSetParent(B, client)", WinSetParent(b, client, FALSE));
  LogOrder(client);
  Result("WinSetParent(client, D)", WinSetParent(client, d, FALSE));
  Result("WinSetOwner(B, A)", WinSetOwner(b, a));
  Handle("WinQueryWindow(B, QW_OWNER)", WinQueryWindow(b, QW_OWNER));
  Result("WinSetOwner(B, 0)", WinSetOwner(b, NULLHANDLE));
  Handle("WinQueryWindow(B, QW_OWNER)", WinQueryWindow(b, QW_OWNER));

  Handle("WinWindowFromID(client, B)", WinWindowFromID(client, ID_CHILDB));
  Handle("WinWindowFromID(client, 99)", WinWindowFromID(client, 99));

  Result("WinQueryClassName(A)", WinQueryClassName(a, sizeof name, name));
  Log("class name %s", name);
  Result("WinQueryClassName(frame)", WinQueryClassName(frame, sizeof name, name));
  Log("class name %s", name);
}

static VOID ProbePositions(HWND client)
{
  HWND a = WinWindowFromID(client, ID_CHILDA);
  POINTL pt;
  SWP swp;

  /* WM_ADJUSTWINDOWPOS, then WM_SIZE, then WM_MOVE (CS_MOVENOTIFY). */
  Result("WinSetWindowPos(A, move size)", WinSetWindowPos(a, NULLHANDLE, 10, 20, 30, 40, SWP_MOVE | SWP_SIZE));
  Result("WinSetWindowPos(A, show)", WinSetWindowPos(a, NULLHANDLE, 0, 0, 0, 0, SWP_SHOW));
  Result("WinSetWindowPos(A, hide)", WinSetWindowPos(a, NULLHANDLE, 0, 0, 0, 0, SWP_HIDE));
  Result("WinSetWindowPos(A, hide) again", WinSetWindowPos(a, NULLHANDLE, 0, 0, 0, 0, SWP_HIDE));
  /* Its own WS_VISIBLE is set, but the frame is still hidden. */
  Result("WinShowWindow(A)", WinShowWindow(a, TRUE));
  Result("WinIsWindowVisible(A)", WinIsWindowVisible(a));
  Result("WinQueryWindowPos(A)", WinQueryWindowPos(a, &swp));
  Log("A at %ld,%ld %ldx%ld", (long)swp.x, (long)swp.y, (long)swp.cx, (long)swp.cy);

  pt.x = 15;
  pt.y = 25;
  Handle("WinWindowFromPoint(client, 15,25)", WinWindowFromPoint(client, &pt, TRUE));
  pt.x = 100;
  pt.y = 5;
  Handle("WinWindowFromPoint(client, 100,5)", WinWindowFromPoint(client, &pt, TRUE));
  pt.x = -5;
  Handle("WinWindowFromPoint(client, -5,5)", WinWindowFromPoint(client, &pt, TRUE));

  Log("SV_CXSCREEN %s", WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) > 0 ? "positive" : "not positive");
  Log("SV_CYSCREEN %s", WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) > 0 ? "positive" : "not positive");
}

static VOID ProbeStates(HWND client)
{
  HWND a = WinWindowFromID(client, ID_CHILDA), b = WinWindowFromID(client, ID_CHILDB);

  Result("WinEnableWindow(B, FALSE)", WinEnableWindow(b, FALSE));
  Result("WinIsWindowEnabled(B)", WinIsWindowEnabled(b));
  Result("WinEnableWindow(B, FALSE) again", WinEnableWindow(b, FALSE));
  Result("WinEnableWindow(B, TRUE)", WinEnableWindow(b, TRUE));
  Result("WinIsWindowEnabled(B)", WinIsWindowEnabled(b));

  Log("A style visible %d disabled %d", (WinQueryWindowULong(a, QWL_STYLE) & WS_VISIBLE) != 0,
      (WinQueryWindowULong(a, QWL_STYLE) & WS_DISABLED) != 0);
  Result("WinSetWindowULong(A, 4)", WinSetWindowULong(a, 4, 0x1234));
  Log("WinQueryWindowULong(A, 4) = 0x%lx", (unsigned long)WinQueryWindowULong(a, 4));
  Log("WinQueryWindowULong(A, 0) = 0x%lx", (unsigned long)WinQueryWindowULong(a, 0));
  Result("WinSetWindowBits(A, 4, 0xab00, 0xff00)", WinSetWindowBits(a, 4, 0xab00, 0xff00));
  Log("WinQueryWindowULong(A, 4) = 0x%lx", (unsigned long)WinQueryWindowULong(a, 4));
  Result("WinSetWindowBits(A, QWL_STYLE, 0x10, 0x10)", WinSetWindowBits(a, QWL_STYLE, 0x10, 0x10));
  Log("A style 0x10 %d", (WinQueryWindowULong(a, QWL_STYLE) & 0x10) != 0);
}

static VOID ProbeTexts(HWND frame, HWND client)
{
  HWND entry;
  CHAR text[16];
  SHORT value = 0;

  Result("WinSetWindowText(frame)", WinSetWindowText(frame, "Probe window"));
  Result("WinQueryWindowTextLength(frame)", WinQueryWindowTextLength(frame));
  Result("WinQueryWindowText(frame, 6)", WinQueryWindowText(frame, 6, text));
  Log("text %s", text);

  entry = WinCreateWindow(client, WC_ENTRYFIELD, "", 0, 0, 60, 80, 20, client, HWND_TOP, ID_ENTRY, NULL, NULL);
  Name(entry, "entry");
  Handle("WinCreateWindow(entry)", entry);
  Result("WinSetDlgItemText(entry, 42)", WinSetDlgItemText(client, ID_ENTRY, "42"));
  Result("WinQueryDlgItemText(entry)", WinQueryDlgItemText(client, ID_ENTRY, sizeof text, text));
  Log("text %s", text);
  Result("WinQueryDlgItemShort(entry, signed)", WinQueryDlgItemShort(client, ID_ENTRY, &value, TRUE));
  Log("value %d", value);
  Result("WinSetDlgItemShort(entry, -5, signed)", WinSetDlgItemShort(client, ID_ENTRY, (USHORT)-5, TRUE));
  Result("WinQueryDlgItemShort(entry, signed)", WinQueryDlgItemShort(client, ID_ENTRY, &value, TRUE));
  Log("value %d", value);
  Result("WinQueryDlgItemShort(entry, unsigned)", WinQueryDlgItemShort(client, ID_ENTRY, &value, FALSE));
  Result("WinSendDlgItemMsg(entry, EM_SETTEXTLIMIT 4)",
         LONGFROMMR(WinSendDlgItemMsg(client, ID_ENTRY, EM_SETTEXTLIMIT, MPFROMSHORT(4), 0)));
  Result("WinSetDlgItemText(entry, 123456)", WinSetDlgItemText(client, ID_ENTRY, "123456"));
  Result("WinQueryDlgItemText(entry)", WinQueryDlgItemText(client, ID_ENTRY, sizeof text, text));
  Log("text %s", text);
  Result("WinSetDlgItemText(entry, abc)", WinSetDlgItemText(client, ID_ENTRY, "abc"));
  Result("WinQueryDlgItemShort(entry, signed)", WinQueryDlgItemShort(client, ID_ENTRY, &value, TRUE));
}

static VOID ProbeFocus(HWND frame, HWND client)
{
  HWND a = WinWindowFromID(client, ID_CHILDA), b = WinWindowFromID(client, ID_CHILDB);

  Result("WinShowWindow(frame)", WinShowWindow(frame, TRUE));
  Result("WinIsWindowVisible(A)", WinIsWindowVisible(a));
  Result("WinSetActiveWindow(frame)", WinSetActiveWindow(HWND_DESKTOP, frame));
  Handle("WinQueryActiveWindow", WinQueryActiveWindow(HWND_DESKTOP));
  Handle("WinQueryFocus", WinQueryFocus(HWND_DESKTOP));
  Result("WinSetFocus(A)", WinSetFocus(HWND_DESKTOP, a));
  Handle("WinQueryFocus", WinQueryFocus(HWND_DESKTOP));
  Result("WinFocusChange(B, FC_NOSETFOCUS)", WinFocusChange(HWND_DESKTOP, b, FC_NOSETFOCUS));
  Handle("WinQueryFocus", WinQueryFocus(HWND_DESKTOP));
  Result("WinSetFocus(client)", WinSetFocus(HWND_DESKTOP, client));
}

/* Destroying C sends WM_DESTROY to C, then to D inside it; then every call on it fails. */
static VOID ProbeDestroyed(HWND client)
{
  HWND c = WinWindowFromID(client, ID_CHILDC);
  CHAR text[8];
  SWP swp;

  Result("WinDestroyWindow(C)", WinDestroyWindow(c));
  Result("WinIsWindow(C)", WinIsWindow(hab, c));
  Result("WinDestroyWindow(C)", WinDestroyWindow(c));
  Handle("WinQueryWindow(C, QW_PARENT)", WinQueryWindow(c, QW_PARENT));
  Result("WinShowWindow(C)", WinShowWindow(c, TRUE));
  Result("WinSetWindowPos(C)", WinSetWindowPos(c, NULLHANDLE, 0, 0, 5, 5, SWP_SIZE));
  Result("WinQueryWindowPos(C)", WinQueryWindowPos(c, &swp));
  Result("WinEnableWindow(C)", WinEnableWindow(c, TRUE));
  Result("WinIsWindowEnabled(C)", WinIsWindowEnabled(c));
  Result("WinIsWindowVisible(C)", WinIsWindowVisible(c));
  Result("WinSetWindowText(C)", WinSetWindowText(c, "x"));
  Result("WinQueryWindowText(C)", WinQueryWindowText(c, sizeof text, text));
  Result("WinSetFocus(C)", WinSetFocus(HWND_DESKTOP, c));
  Result("WinSetParent(C)", WinSetParent(c, client, FALSE));
  Result("WinSetWindowULong(C)", WinSetWindowULong(c, 0, 1));
  Handle("WinWindowFromID(C, D)", WinWindowFromID(c, ID_CHILDD));
  Handle("WinBeginEnumWindows(C)", (HWND)WinBeginEnumWindows(c));
  Result("WinPostMsg(C)", WinPostMsg(c, WM_PROBE, 0, 0));
  Log("WinGetLastError after it was read = 0x%04x", (unsigned)ERRORIDERROR(WinGetLastError(hab)));
}

/* Messages to the queue itself: no window, so the loop logs them as they come. */
static VOID ProbeQueue(HMQ hmq)
{
  MQINFO mqi;
  ULONG status;
  Result("WinPostMsg(0, WM_PROBE)", WinPostMsg(NULLHANDLE, WM_PROBE, MPFROMLONG(3), MPFROMLONG(4)));
  Result("WinPostQueueMsg(hmq, WM_PROBE)", WinPostQueueMsg(hmq, WM_PROBE, MPFROMLONG(5), MPFROMLONG(6)));
  Result("WinPostQueueMsg(0)", WinPostQueueMsg(NULLHANDLE, WM_PROBE, 0, 0));
  status = WinQueryQueueStatus(HWND_DESKTOP);
  Log("WinQueryQueueStatus QS_POSTMSG now %d added %d", (status >> 16 & QS_POSTMSG) != 0,
      (status & QS_POSTMSG) != 0);
  Result("WinQueryQueueInfo(HMQ_CURRENT)", WinQueryQueueInfo(HMQ_CURRENT, &mqi, sizeof mqi));
  Log("MQINFO cb %lu tid %lu", (unsigned long)mqi.cb, (unsigned long)mqi.tid);
  Result("WinInSendMsg", WinInSendMsg(hab));
}

int main(VOID)
{
  HMQ hmq;
  QMSG qmsg;
  HWND frame, client = NULLHANDLE;
  ULONG flCreate = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
  CHAR title[32];

  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq) {
    Log("WinCreateMsgQueue failed");
    return 1;
  }
  ProbeClasses();
  WinLoadString(hab, NULLHANDLE, STR_TITLE, sizeof title, title);
  frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, "Probe", title, 0, NULLHANDLE, ID_PROBE, &client);
  Name(frame, "frame");
  Handle("WinCreateStdWindow", frame);
  Handle("client", client);
  frameProc = WinSubclassWindow(frame, FrameLogProc);
  Result("WinSubclassWindow(frame)", frameProc != NULL);
  Result("WinSetWindowPos(frame, place)", WinSetWindowPos(frame, NULLHANDLE, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE));

  ProbeRelations(frame, client);
  ProbePositions(client);
  ProbeStates(client);
  ProbeTexts(frame, client);
  ProbeFocus(frame, client);
  ProbeDestroyed(client);
  ProbeQueue(hmq);

  /* A post comes through the loop; WM_CLOSE's default posts WM_QUIT. */
  Result("WinPostMsg(client, WM_PROBE)", WinPostMsg(client, WM_PROBE, MPFROMLONG(1), MPFROMLONG(2)));
  Log("probe loop");
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
    if (qmsg.hwnd == NULLHANDLE)
      LogMsg(NULLHANDLE, qmsg.msg, qmsg.mp1, qmsg.mp2);
    WinDispatchMsg(hab, &qmsg);
  }
  Log("message loop ended");
  Result("WinDestroyWindow(frame)", WinDestroyWindow(frame));
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
