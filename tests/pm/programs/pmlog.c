#include "pmlog.h"

#include <stdarg.h>
#include <stdio.h>

typedef struct _MSGNAME {
  ULONG msg;
  PCSZ name;
} MSGNAME;

static const MSGNAME names[] = {
  { WM_CREATE, "WM_CREATE" },         { WM_DESTROY, "WM_DESTROY" },       { WM_SIZE, "WM_SIZE" },
  { WM_PAINT, "WM_PAINT" },           { WM_TIMER, "WM_TIMER" },           { WM_COMMAND, "WM_COMMAND" },
  { WM_CONTROL, "WM_CONTROL" },       { WM_INITDLG, "WM_INITDLG" },       { WM_CLOSE, "WM_CLOSE" },
  { WM_CHAR, "WM_CHAR" },             { WM_INITMENU, "WM_INITMENU" },     { WM_MOUSEMOVE, "WM_MOUSEMOVE" },
  { WM_BUTTON1DOWN, "WM_BUTTON1DOWN" }, { WM_BUTTON1UP, "WM_BUTTON1UP" }, { WM_BUTTON2DOWN, "WM_BUTTON2DOWN" },
  { WM_BUTTON2UP, "WM_BUTTON2UP" },   { WM_BUTTON3DOWN, "WM_BUTTON3DOWN" }, { WM_BUTTON3UP, "WM_BUTTON3UP" },
};

VOID LogLine(PCSZ format, ...)
{
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  putchar('\n');
  fflush(stdout);
}

VOID LogMessage(PCSZ who, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  PCSZ name = NULL;
  ULONG i;
  for (i = 0; i < sizeof(names) / sizeof(names[0]); i++)
    if (names[i].msg == msg)
      name = names[i].name;
  if (!name) {
    LogLine("%s 0x%04lx", who, (unsigned long)msg);
    return;
  }
  switch (msg) {
  case WM_TIMER:
    LogLine("%s %s %u", who, name, SHORT1FROMMP(mp1));
    break;
  case WM_COMMAND:
    LogLine("%s %s %u source %u", who, name, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
    break;
  case WM_CONTROL:
    LogLine("%s %s %u code %u", who, name, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    break;
  case WM_SIZE:
    LogLine("%s %s %dx%d", who, name, (SHORT)SHORT1FROMMP(mp2), (SHORT)SHORT2FROMMP(mp2));
    break;
  case WM_MOUSEMOVE:
  case WM_BUTTON1DOWN: case WM_BUTTON1UP:
  case WM_BUTTON2DOWN: case WM_BUTTON2UP:
  case WM_BUTTON3DOWN: case WM_BUTTON3UP:
    LogLine("%s %s %d,%d", who, name, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1));
    break;
  case WM_CHAR:
    LogLine("%s %s flags 0x%04x char %u vk %u", who, name, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    break;
  default:
    LogLine("%s %s", who, name);
  }
}
