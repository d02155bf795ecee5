#include "window.h"

#include <algorithm>
#include <map>
#include <sodium.h>

#include "driver.h"
#include "pmqueue.h"
#include "threads.h"
#include "timers.h"

namespace os2pm {
namespace {

// Ordered by handle, so iteration follows creation order.
std::map<HWND, std::unique_ptr<Window>>& Table() {
  static std::map<HWND, std::unique_ptr<Window>> table;
  return WindowThreadTable(table);
}

void DestroyRecord(HWND hwnd) {
  auto& table = Table();
  auto it = table.find(hwnd);
  if (it == table.end()) return;
  os2pmq::UnregisterWindow(hwnd);
  const bool wasActive = IsTopLevel(it->second.get()) && HoldsActivation(it->second.get());
  const HWND owner = it->second->owner;
  ForgetWindow(hwnd);
  ForgetCapture(hwnd);
  ForgetTimers(hwnd);
  std::unique_ptr<Window> win = std::move(it->second);
  table.erase(it);
  if (IsSecret(win.get())) WipeString(win->text);
  ForgetCursor(hwnd);
  if (win->kind == Kind::Frame)
    ForgetFrame(hwnd);
  else
    ForgetAccelTable(hwnd);
  Driver().DestroyWindow(win.get());
  win.reset();
  if (wasActive) ActivateNext(hwnd, owner);
}

// owner is frame or one of its descendants.
bool OwnedWithin(HWND owner, HWND frame) {
  for (int depth = 0; owner && depth < 64; ++depth) {
    if (owner == frame) return true;
    Window* w = Find(owner);
    if (!w) return false;
    owner = w->parent;
  }
  return false;
}

void DestroyTree(HWND hwnd) {
  Window* win = Find(hwnd);
  if (!win || win->destroying) return;
  win->destroying = true;
  WinSendMsg(hwnd, WM_DESTROY, MPVOID, MPVOID);
  win = Find(hwnd);  // the procedure may have destroyed it already
  if (!win) return;
  // A frame, handling WM_DESTROY, destroys the windows owned by it or by its descendants (a
  // dialog owned by its client) while its children still exist, as PM's frames do; the
  // windows another window owns go after its children.
  auto destroyOwned = [hwnd](bool byDescendants) {
    std::vector<HWND> owned;
    for (auto& [h, w] : Table())
      if (IsTopLevel(w.get()) && h != hwnd && (byDescendants ? OwnedWithin(w->owner, hwnd) : w->owner == hwnd))
        owned.push_back(h);
    for (HWND h : owned) DestroyTree(h);
  };
  if (win->kind == Kind::Frame) destroyOwned(true);
  for (Window* child : Children(hwnd)) DestroyTree(child->hwnd);
  if (Find(hwnd)) destroyOwned(false);
  DestroyRecord(hwnd);
}

}  // namespace

bool OnGuiThread() { return Driver().IsGuiThread(); }

Window* Find(HWND hwnd) {
  auto& table = Table();
  auto it = table.find(hwnd);
  return it == table.end() ? nullptr : it->second.get();
}

Window* FindOrFail(HWND hwnd) {
  Window* win = Find(hwnd);
  // Another thread finds no window: the error it got is that of the wrong thread.
  if (!win && !OffWindowThread()) FailWith(PMERR_INVALID_HWND);
  return win;
}

void FailWith(USHORT error) { SetLastError(MAKEERRORID(SEVERITY_ERROR, error)); }

Window* NewWindow(Kind kind, HWND parent, HWND owner, ULONG id, ULONG style) {
  auto win = std::make_unique<Window>();
  win->hwnd = os2pmq::RegisterWindow();
  win->kind = kind;
  win->parent = parent;
  win->owner = owner;
  win->id = id;
  win->style = style;
  static double lastOrder = 0;
  win->order = ++lastOrder;
  Window* raw = win.get();
  Table().emplace(raw->hwnd, std::move(win));
  return raw;
}

std::vector<Window*> Children(HWND parent) {
  std::vector<Window*> out;
  for (auto& [hwnd, win] : Table())
    if (win->parent == parent) out.push_back(win.get());
  // Stable, so equal orders keep the handle order of the table.
  std::stable_sort(out.begin(), out.end(), [](const Window* a, const Window* b) { return a->order < b->order; });
  return out;
}

void PlaceAmongSiblings(Window* win, HWND hwndInsertBehind) {
  std::vector<Window*> sibs = Children(win->parent);
  std::erase(sibs, win);
  if (sibs.empty()) return;
  // Also the result for HWND_BOTTOM and for a handle that is not a sibling: the window goes last.
  size_t at = sibs.size();  // insert before sibs[at]
  if (hwndInsertBehind == HWND_TOP) {
    at = 0;
  } else if (hwndInsertBehind != HWND_BOTTOM) {
    for (size_t i = 0; i < sibs.size(); ++i)
      if (sibs[i]->hwnd == hwndInsertBehind) at = i + 1;
  }
  // Takes the midpoint between two neighbours, so no sibling is renumbered. With siblings at 1 and
  // 2, behind the first gives 1.5, on top gives (-1 + 1) / 2 = 0, and last gives (2 + 4) / 2 = 3.
  double before = at > 0 ? sibs[at - 1]->order : sibs.front()->order - 2;
  double after = at < sibs.size() ? sibs[at]->order : sibs.back()->order + 2;
  win->order = (before + after) / 2;
}

Window* FindChild(HWND parent, ULONG id) {
  Window* found = nullptr;
  for (auto& [hwnd, win] : Table())
    if (win->parent == parent && win->id == id && (!found || win->order < found->order)) found = win.get();
  return found;
}

Window* FrameOf(Window* win) {
  while (win && win->kind != Kind::Frame) win = Find(win->parent);
  return win;
}

bool IsTopLevel(const Window* win) { return win->parent == HWND_DESKTOP || win->parent == HWND_OBJECT; }

bool IsShowing(const Window* win) {
  // The depth limit ends the walk if parents ever form a ring; a chain that long, or one with a
  // missing parent, counts as not showing.
  for (int depth = 0; win && depth < 64; ++depth) {
    if (!(win->style & WS_VISIBLE)) return false;
    if (IsTopLevel(win)) return true;
    win = Find(win->parent);
  }
  return false;
}

void DestroyAll() {
  while (!Table().empty()) {
    HWND first = Table().begin()->first;
    // Destroy from the top of each tree.
    Window* win = Find(first);
    while (win && Find(win->parent)) win = Find(win->parent);
    // A window whose WM_DESTROY is out already (WinTerminate from inside it) just goes.
    if (win && win->destroying) DestroyRecord(win->hwnd);
    else DestroyTree(win ? win->hwnd : first);
  }
}

void DestroyWindowTree(HWND hwnd) {
  // The active window hands the activation and the focus on before its WM_DESTROY, so it
  // hears WM_ACTIVATE (FALSE) and its focus window WM_SETFOCUS (FALSE) while they still exist.
  if (Window* win = Find(hwnd); win && IsTopLevel(win) && HoldsActivation(win)) ActivateNext(hwnd, win->owner);
  DestroyTree(hwnd);
}

bool IsSecret(const Window* win) {
  return win->kind == Kind::Entry && (win->style & (ES_UNREADABLE | ES_LXSECRET));
}

void WipeString(std::string& s) {
  // Growing to the capacity brings leftovers of earlier, longer texts within reach of the wipe,
  // and does not reallocate.
  s.resize(s.capacity());
  sodium_memzero(s.data(), s.size());
  s.clear();
  s.shrink_to_fit();
}

void ReplaceText(Window* win, std::string_view text) {
  if (!IsSecret(win)) {
    win->text.assign(text);
    return;
  }
  // Made apart first: text may point into the old one.
  std::string fresh;
  // Room for the full limit up front: growth within it then needs no reallocation, which would
  // free a buffer without wiping it.
  fresh.reserve(std::max<size_t>(text.size(), win->textLimit) + 1);
  fresh.assign(text);
  WipeString(win->text);
  win->text.swap(fresh);
}

RECTL Union(const RECTL& a, const RECTL& b) {
  // An empty rectangle must not count as a point: {0,0,0,0} joined with {10,10,20,20} stays
  // {10,10,20,20} and does not stretch to the origin.
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom), std::max(a.xRight, b.xRight),
               std::max(a.yTop, b.yTop)};
}

}  // namespace os2pm
