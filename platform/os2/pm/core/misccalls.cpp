// Window calls that need no window state: rectangles, the desktop and object windows, numbers
// in dialog items, the clock and the system values that do not depend on the display.
#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include <pmwin.h>

#include "sysvalues.h"
#include "threads.h"

namespace {

bool Empty(const RECTL& r) { return r.xLeft >= r.xRight || r.yBottom >= r.yTop; }

BOOL SetEmpty(PRECTL prcl) {
  *prcl = RECTL{0, 0, 0, 0};
  return FALSE;
}

}  // namespace

namespace os2pm {

LONG CommonSysValue(LONG index) {
  switch (index) {
    case SV_ALARM: return TRUE;
    case SV_CXICON: case SV_CYICON: case SV_CXPOINTER: case SV_CYPOINTER: return 32;
    case SV_CMOUSEBUTTONS: return 3;  // the driver makes messages for buttons 1 to 3
    case SV_MOUSEPRESENT: return TRUE;
    case SV_INSERTMODE: return TRUE;
    default: return 0;
  }
}

}  // namespace os2pm

extern "C" {

ULONG APIENTRY WinGetCurrentTime(HAB) {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return ULONG(uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000);
}


BOOL APIENTRY WinCopyRect(HAB, PRECTL prclDst, const RECTL* prclSrc) {
  if (!prclDst || !prclSrc) return FALSE;
  *prclDst = *prclSrc;
  return TRUE;
}

BOOL APIENTRY WinSetRectEmpty(HAB, PRECTL prcl) {
  if (!prcl) return FALSE;
  *prcl = RECTL{0, 0, 0, 0};
  return TRUE;
}

BOOL APIENTRY WinIsRectEmpty(HAB, const RECTL* prcl) { return !prcl || Empty(*prcl) ? TRUE : FALSE; }

BOOL APIENTRY WinEqualRect(HAB, const RECTL* a, const RECTL* b) {
  if (!a || !b) return FALSE;
  return a->xLeft == b->xLeft && a->yBottom == b->yBottom && a->xRight == b->xRight && a->yTop == b->yTop;
}

BOOL APIENTRY WinOffsetRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  prcl->xLeft += cx;
  prcl->xRight += cx;
  prcl->yBottom += cy;
  prcl->yTop += cy;
  return TRUE;
}

// The left and bottom edges belong to a rectangle, the right and top ones do not.
BOOL APIENTRY WinPtInRect(HAB, const RECTL* prcl, const POINTL* pptl) {
  if (!prcl || !pptl) return FALSE;
  return pptl->x >= prcl->xLeft && pptl->x < prcl->xRight && pptl->y >= prcl->yBottom && pptl->y < prcl->yTop;
}

BOOL APIENTRY WinIntersectRect(HAB, PRECTL prclDst, const RECTL* a, const RECTL* b) {
  if (!prclDst || !a || !b) return FALSE;
  RECTL r{std::max(a->xLeft, b->xLeft), std::max(a->yBottom, b->yBottom), std::min(a->xRight, b->xRight),
          std::min(a->yTop, b->yTop)};
  if (Empty(r)) return SetEmpty(prclDst);
  *prclDst = r;
  return TRUE;
}

BOOL APIENTRY WinUnionRect(HAB, PRECTL prclDst, const RECTL* a, const RECTL* b) {
  if (!prclDst || !a || !b) return FALSE;
  if (Empty(*a) && Empty(*b)) return SetEmpty(prclDst);
  if (Empty(*a) || Empty(*b)) {
    *prclDst = Empty(*a) ? *b : *a;
    return TRUE;
  }
  *prclDst = RECTL{std::min(a->xLeft, b->xLeft), std::min(a->yBottom, b->yBottom), std::max(a->xRight, b->xRight),
                   std::max(a->yTop, b->yTop)};
  return TRUE;
}

// What is left of the first rectangle when the second is taken away, as one rectangle: the
// first one itself unless the second covers it whole, or a whole side of it.
BOOL APIENTRY WinSubtractRect(HAB, PRECTL prclDst, const RECTL* a, const RECTL* b) {
  if (!prclDst || !a || !b) return FALSE;
  RECTL r = *a;
  if (Empty(r)) return SetEmpty(prclDst);
  bool coversX = b->xLeft <= r.xLeft && b->xRight >= r.xRight;
  bool coversY = b->yBottom <= r.yBottom && b->yTop >= r.yTop;
  if (coversX && coversY) return SetEmpty(prclDst);
  if (coversX && b->yBottom < r.yTop && b->yTop > r.yBottom) {
    if (b->yBottom <= r.yBottom) r.yBottom = b->yTop;
    else if (b->yTop >= r.yTop) r.yTop = b->yBottom;
  } else if (coversY && b->xLeft < r.xRight && b->xRight > r.xLeft) {
    if (b->xLeft <= r.xLeft) r.xLeft = b->xRight;
    else if (b->xRight >= r.xRight) r.xRight = b->xLeft;
  }
  *prclDst = r;
  return TRUE;
}

HWND APIENTRY WinQueryDesktopWindow(HAB, HDC) { return HWND_DESKTOP; }

HWND APIENTRY WinQueryObjectWindow(HWND hwndDesktop) {
  if (hwndDesktop != HWND_DESKTOP && hwndDesktop != NULLHANDLE) {
    os2pm::SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_HWND));
    return NULLHANDLE;
  }
  return HWND_OBJECT;
}

BOOL APIENTRY WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned) {
  if (!pResult) return FALSE;
  *pResult = 0;
  CHAR text[32];
  if (!WinWindowFromID(hwndDlg, idItem)) return FALSE;
  WinQueryDlgItemText(hwndDlg, idItem, sizeof text, text);
  const char* p = text;
  while (*p == ' ') ++p;
  if (!fSigned && *p == '-') return FALSE;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(p, &end, 10);
  if (end == p || errno == ERANGE) return FALSE;
  while (*end == ' ') ++end;
  if (*end) return FALSE;
  if (fSigned ? (v < SHRT_MIN || v > SHRT_MAX) : (v < 0 || v > USHRT_MAX)) return FALSE;
  *pResult = static_cast<SHORT>(static_cast<USHORT>(v));
  return TRUE;
}

}  // extern "C"
