// A frame's rectangle from its client's and back, and the process that owns a window.
#include <unistd.h>

#include <algorithm>

#include "driver.h"
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

// The action bar's height for an inner width, or 0 when the frame has none.
LONG MenuHeight(Window* frame, LONG cx) {
  Window* bar = FindChild(frame->hwnd, FID_MENU);
  return bar && bar->kind == Kind::Menu ? Driver().MenuBarHeight(bar, cx) : 0;
}

// FID_VERTSCROLL and FID_HORZSCROLL take the client's right and bottom edges, as the frame
// lays them out.
LONG BarThickness(Window* frame, ULONG id, LONG sv) {
  return FindChild(frame->hwnd, id) ? ScrollBarThickness(sv) : 0;
}

}  // namespace
}  // namespace os2pm

using namespace os2pm;

extern "C" {

// The client takes the frame's inner area below the action bar and beside the scroll bars,
// as the frame lays it out; the rectangles are in the frame's parent's coordinates.
BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient) {
  if (RefusedOffWindowThread()) return FALSE;
  Window* frame = FindOrFail(hwndFrame);
  if (!frame) return FALSE;
  if (frame->kind != Kind::Frame || !prcl) {
    SetLastError(MAKEERRORID(SEVERITY_ERROR, prcl ? PMERR_INVALID_HWND : PMERR_PARAMETER_OUT_OF_RANGE));
    return FALSE;
  }
  RECTL r = *prcl;
  const LONG cxVert = BarThickness(frame, FID_VERTSCROLL, SV_CXVSCROLL);
  const LONG cyHorz = BarThickness(frame, FID_HORZSCROLL, SV_CYHSCROLL);
  if (fClient) {
    const LONG cx = std::max<LONG>(0, r.xRight - r.xLeft - frame->cxDecor);
    const LONG top = std::max<LONG>(0, r.yTop - r.yBottom - frame->cyDecor - MenuHeight(frame, cx));
    r.yBottom += std::min(top, cyHorz);
    r.xRight = r.xLeft + std::max<LONG>(0, cx - cxVert);
    r.yTop = r.yBottom + std::max<LONG>(0, top - cyHorz);
  } else {
    const LONG cx = std::max<LONG>(0, r.xRight - r.xLeft) + cxVert;
    r.yBottom -= cyHorz;
    r.xRight = r.xLeft + cx + frame->cxDecor;
    r.yTop = std::max(r.yTop, r.yBottom + cyHorz) + frame->cyDecor + MenuHeight(frame, cx);
  }
  *prcl = r;
  // PM answers FALSE when the client's rectangle comes out empty.
  return !fClient || (r.xRight > r.xLeft && r.yTop > r.yBottom) ? TRUE : FALSE;
}

// Every window belongs to this process and its window thread, thread 1.
BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid) {
  if (!FindOrFail(hwnd)) return FALSE;
  if (ppid) *ppid = static_cast<PID>(getpid());
  if (ptid) *ptid = 1;
  return TRUE;
}

}  // extern "C"
