// WinScrollWindow: the window's pixels in a rectangle move, and what they leave uncovered is
// told (and invalidated with SW_INVALIDATERGN); an area already invalid moves with them.
#include <algorithm>
#include <cstring>
#include <vector>

#include <pmgpi.h>

#include "driver.h"
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

RECTL Intersect(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
          std::min(a.yTop, b.yTop)};
  return IsEmpty(r) ? RECTL{0, 0, 0, 0} : r;
}

RECTL Offset(const RECTL& r, LONG dx, LONG dy) { return RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy}; }

// The pixels of `area` (PM coordinates) come from dx left and dy down of where they go; those
// whose source is outside `area` stay, to be told as uncovered.
void MovePixels(Pixels& px, const RECTL& area, LONG dx, LONG dy) {
  const RECTL to = Intersect(area, Offset(area, dx, dy));
  if (IsEmpty(to)) return;
  const size_t cols = size_t(to.xRight - to.xLeft);
  // Rows from the top: PM's y counts up from the bottom row px.cy - 1.
  auto row = [&](LONG y) { return px.data.data() + size_t(px.cy - 1 - y) * size_t(px.cx); };
  const bool upwards = dy > 0;  // copy the rows in the order that reads each before it is written
  for (LONG i = 0; i < to.yTop - to.yBottom; ++i) {
    const LONG y = upwards ? to.yTop - 1 - i : to.yBottom + i;
    memmove(row(y) + to.xLeft, row(y - dy) + to.xLeft - dx, cols * sizeof(uint32_t));
  }
}

// `area` less what the moved pixels cover: at most a strip across and one along.
std::vector<RECTL> Uncovered(const RECTL& area, LONG dx, LONG dy) {
  const RECTL covered = Intersect(area, Offset(area, dx, dy));
  if (IsEmpty(covered)) return IsEmpty(area) ? std::vector<RECTL>{} : std::vector<RECTL>{area};
  std::vector<RECTL> out;
  if (dy > 0) out.push_back(RECTL{area.xLeft, area.yBottom, area.xRight, covered.yBottom});
  if (dy < 0) out.push_back(RECTL{area.xLeft, covered.yTop, area.xRight, area.yTop});
  if (dx > 0) out.push_back(RECTL{area.xLeft, covered.yBottom, covered.xLeft, covered.yTop});
  if (dx < 0) out.push_back(RECTL{covered.xRight, covered.yBottom, area.xRight, covered.yTop});
  return out;
}

void MoveChildren(HWND hwnd, const RECTL* prclScroll, LONG dx, LONG dy) {
  for (Window* child : Children(hwnd)) {
    if (prclScroll && IsEmpty(Intersect(child->rect, *prclScroll))) continue;
    WinSetWindowPos(child->hwnd, NULLHANDLE, child->rect.xLeft + dx, child->rect.yBottom + dy, 0, 0, SWP_MOVE);
  }
}

}  // namespace

}  // namespace os2pm

using namespace os2pm;

extern "C" {

LONG APIENTRY WinScrollWindow(HWND hwnd, LONG dx, LONG dy, PRECTL prclScroll, PRECTL prclClip, HRGN hrgnUpdate,
                              PRECTL prclUpdate, ULONG rgfsw) {
  if (RefusedOffWindowThread()) return RGN_ERROR;
  Window* win = FindOrFail(hwnd);
  if (!win) return RGN_ERROR;
  if (win->kind == Kind::Object) {
    FailWith(PMERR_INVALID_HWND);
    return RGN_ERROR;
  }
  const RECTL whole{0, 0, win->rect.xRight - win->rect.xLeft, win->rect.yTop - win->rect.yBottom};
  RECTL area = Intersect(whole, prclScroll ? *prclScroll : whole);
  if (prclClip) area = Intersect(area, *prclClip);
  EnsureBacking(win, whole.xRight, whole.yTop);
  MovePixels(win->backing, area, dx, dy);
  // What was to be painted there is still to be painted where it went.
  const RECTL invalidHere = Intersect(win->invalid, area);
  if (!IsEmpty(invalidHere)) win->invalid = Union(win->invalid, Intersect(Offset(invalidHere, dx, dy), area));
  if (!IsEmpty(area)) Driver().Invalidate(win, area);

  const std::vector<RECTL> uncovered = Uncovered(area, dx, dy);
  RECTL bounds{0, 0, 0, 0};
  for (const RECTL& r : uncovered) bounds = IsEmpty(bounds) ? r : Union(bounds, r);
  if (prclUpdate) *prclUpdate = bounds;
  if (hrgnUpdate)
    GpiSetRegion(NULLHANDLE, hrgnUpdate, LONG(uncovered.size()), const_cast<PRECTL>(uncovered.data()));
  if (rgfsw & SW_INVALIDATERGN)
    for (RECTL r : uncovered) WinInvalidateRect(hwnd, &r, FALSE);
  if (rgfsw & SW_SCROLLCHILDREN) MoveChildren(hwnd, prclScroll, dx, dy);
  return uncovered.empty() ? RGN_NULL : uncovered.size() == 1 ? RGN_RECT : RGN_COMPLEX;
}

}  // extern "C"
