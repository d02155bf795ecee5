// The null driver: no display at all. Windows exist only as the core's records; the GUI
// thread is the one that called WinInitialize, and it sleeps on a condition variable.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "driver.h"
#include "utf8cut.h"

namespace os2pm {
namespace {

struct NullLoop {
  std::mutex lock;
  std::condition_variable wake;
  bool woken = false;
  struct Call {
    const std::function<void()>* fn;
    bool done = false;
  };
  std::deque<Call*> calls;  // from other threads, each waited for
  std::thread::id gui;
  bool started = false;
};

NullLoop& Loop() {
  static NullLoop loop;
  return loop;
}

bool NullInit() {
  NullLoop& l = Loop();
  std::lock_guard hold(l.lock);
  if (!l.started) {
    l.gui = std::this_thread::get_id();
    l.started = true;
  }
  return true;
}

bool NullIsGuiThread() {
  NullLoop& l = Loop();
  std::lock_guard hold(l.lock);
  return l.started && l.gui == std::this_thread::get_id();
}

void NullProcessEvents(bool wait) {
  NullLoop& l = Loop();
  std::unique_lock hold(l.lock);
  if (wait) l.wake.wait(hold, [&] { return l.woken || !l.calls.empty(); });
  l.woken = false;
  while (!l.calls.empty()) {
    NullLoop::Call* call = l.calls.front();
    l.calls.pop_front();
    hold.unlock();
    (*call->fn)();
    hold.lock();
    call->done = true;
    l.wake.notify_all();
  }
}

void NullWake() {
  NullLoop& l = Loop();
  std::lock_guard hold(l.lock);
  l.woken = true;
  l.wake.notify_all();
}

void NullRunOnGuiThread(const std::function<void()>& fn) {
  NullLoop& l = Loop();
  std::unique_lock hold(l.lock);
  NullLoop::Call call{&fn};
  l.calls.push_back(&call);
  l.wake.notify_all();
  l.wake.wait(hold, [&] { return call.done; });
}

// Without a native control the core types into the field itself: a character replaces the
// selection (at the cursor when there is none), Backspace takes the selection or the character
// before the cursor.
bool NullDefaultKey(Window* win, MPARAM mp1, MPARAM mp2) {
  if (win->kind != Kind::Entry || win->readOnly) return false;
  USHORT fs = SHORT1FROMMP(mp1);
  if (fs & KC_KEYUP) return true;
  const std::string& text = win->text;
  const size_t first = std::min(win->selFirst, text.size());
  const size_t last = std::clamp(win->selLast, first, text.size());
  if ((fs & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_BACKSPACE) {
    size_t from = first;
    if (from == last && from > 0) {
      --from;
      while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
    }
    if (from < last) EditEntryText(win, from, last - from, {});
    return true;
  }
  if (!(fs & KC_CHAR) || (fs & (KC_CTRL | KC_ALT))) return false;
  char32_t c = SHORT1FROMMP(mp2);
  char add[4];
  const size_t n = os2text::Utf8Encode(c, add);
  EditEntryText(win, first, last - first, std::string_view(add, n));
  return true;
}

LONG NullSysValue(LONG index) {
  switch (index) {
    case SV_CXSCREEN: return 1024;
    case SV_CYSCREEN: return 768;
    case SV_CYTITLEBAR: return 20;
    case SV_CYMENU: return 18;
    case SV_CXBORDER: case SV_CYBORDER: return 1;
    case SV_CXDLGFRAME: case SV_CYDLGFRAME: return 3;
    case SV_CXSIZEBORDER: case SV_CYSIZEBORDER: return 4;
    default: return 0;
  }
}

// The frame draws its own border and title bar, inside its rectangle, as PM's does.
void NullFrameDecorations(const Window* frame, LONG* cx, LONG* cy) {
  const ULONG fcf = frame->frameFlags;
  LONG border = 0;
  if (fcf & FCF_SIZEBORDER) border = NullSysValue(SV_CXSIZEBORDER);
  else if ((fcf & FCF_DLGBORDER) || (frame->style & FS_DLGBORDER)) border = NullSysValue(SV_CXDLGFRAME);
  else if ((fcf & FCF_BORDER) || (frame->style & FS_BORDER)) border = NullSysValue(SV_CXBORDER);
  *cx = 2 * border;
  *cy = 2 * border + ((fcf & FCF_TITLEBAR) ? NullSysValue(SV_CYTITLEBAR) : 0);
}

bool NullWorkArea(RECTL* area) {
  *area = RECTL{0, 0, 1024, 768};
  return true;
}

bool NullFontUnits(const std::string&, LONG* cxChar, LONG* cyLine) {
  *cxChar = 6;
  *cyLine = 12;
  return true;
}

// A fixed cell of 6 by 12 pixels, 9 above the base line.
bool NullFontMetrics(Window*, FontInfo* info) {
  *info = FontInfo{"System", 9, 3, 0, 0, 6, 6, 100};
  return true;
}

// The fixed cell scaled to a request: 6 by 12 pixels unless asked for another size; one face.
FontInfo NullCell(const FontRequest& req) {
  const LONG cy = req.cy > 0 ? req.cy : 12;
  const LONG cx = req.cx > 0 ? req.cx : (req.cy > 0 ? std::max<LONG>(1, cy / 2) : 6);
  const LONG ascent = cy * 3 / 4;
  FontInfo info{"System", ascent, cy - ascent, 0, 0, cx, cx, cy * 100 / 12};
  info.selection = req.selection;
  info.outline = req.outline;
  return info;
}

bool NullMatchFont(const FontRequest& req, FontInfo* info) {
  *info = NullCell(req);
  return req.face.empty() || req.face == "System";
}

POINTL& NullPointer() {
  static POINTL at{0, 0};
  return at;
}

// The null driver's clipboard: a store in the process.
struct NullClipboard {
  bool holds = false;
  std::string text;
};

NullClipboard& NullClipboardStore() {
  static NullClipboard store;
  return store;
}

void NullSetClipboardText(const std::string* text) {
  NullClipboard& c = NullClipboardStore();
  c.holds = text != nullptr;
  c.text = text ? *text : std::string();
}

bool NullQueryClipboardText(std::string* text) {
  const NullClipboard& c = NullClipboardStore();
  if (c.holds) *text = c.text;
  return c.holds;
}

DriverFuncs NullDriver() {
  DriverFuncs d;
  d.Init = NullInit;
  d.Terminate = [] {};
  d.IsGuiThread = NullIsGuiThread;
  d.PaintsFromQueue = [] { return true; };
  d.ProcessEvents = NullProcessEvents;
  d.Wake = NullWake;
  d.Linger = [] {};
  d.Collect = [] {};
  d.RunOnGuiThread = NullRunOnGuiThread;
  d.CreateWindow = [](Window*) {};
  d.DestroyWindow = [](Window*) {};
  d.SetWindowPos = [](Window*, HWND, ULONG) {};
  d.FrameDecorations = NullFrameDecorations;
  d.MenuBarHeight = [](Window*, LONG) { return NullSysValue(SV_CYMENU); };
  d.EnableWindow = [](Window*, bool) {};
  d.SetFocus = [](Window*) {};
  d.SetText = [](Window*) {};
  d.SyncState = [](Window*) {};
  d.SetPresParams = [](Window*, const PRESPARAMDEF*, ULONG) {};
  d.EnterMenuBar = [](Window*) {};
  d.SetMenuItem = [](Window*, size_t) {};
  d.SetSelection = [](Window*) {};
  d.DefaultKey = NullDefaultKey;
  d.LatinLetter = [](UCHAR) { return char32_t(0); };
  d.Alarm = [](ULONG) {};
  d.Invalidate = [](Window*, const RECTL&) {};
  d.Update = [](Window*) {};
  d.Raise = [](Window*) {};
  d.FillRect = [](Window*, Pixels&, const RECTL&, LONG) {};
  d.DrawBorder = [](Window*, Pixels&, const RECTL&, LONG, LONG, LONG, LONG, ULONG) {};
  d.DrawText = [](Window*, Pixels&, const RECTL&, const std::string&, LONG, LONG, ULONG) {};
  d.TextBox = [](Window*, const RECTL&, const std::string&, ULONG, RECTL*) { return false; };
  d.CharString = [](Window*, Pixels&, POINTL, const std::string& text, LONG, LONG, bool, RECTL*) {
    return LONG(text.size() * 6);
  };
  d.SysValue = NullSysValue;
  d.WorkArea = NullWorkArea;
  d.FontUnits = NullFontUnits;
  d.SetPointer = [](HPOINTER) { return true; };
  d.LoadPointer = [](HMODULE, ULONG) { return HPOINTER(NULLHANDLE); };
  d.SyncSysColors = [] {};
  d.PointerPixels = [](HPOINTER, LONG, LONG, Pixels*) { return false; };
  d.FontMetrics = NullFontMetrics;
  d.TextWidth = [](Window*, const std::string& text) { return LONG(text.size() * 6); };
  d.MatchFont = NullMatchFont;
  d.FontTextWidth = [](const FontRequest& req, const std::string& text) {
    return LONG(text.size()) * NullCell(req).averageWidth;
  };
  d.FontCharString = [](Window*, Pixels&, const FontRequest& req, POINTL, const std::string& text, LONG, LONG, bool,
                        RECTL*) { return LONG(text.size()) * NullCell(req).averageWidth; };
  d.QueryPointerPos = [](POINTL* at) {
    *at = NullPointer();
    return true;
  };
  d.SetPointerPos = [](POINTL at) {
    NullPointer() = at;
    return true;
  };
  d.SetIcon = [](Window*, HPOINTER) {};
  d.FileDialog = [](HWND, PFILEDLG) { return HWND(NULLHANDLE); };
  d.SetCapture = [](Window*) {};
  d.MenuChanged = [](Window*) {};
  d.PopupMenu = [](Window*, Window*, POINTL, USHORT) {};
  d.SetClipboardText = NullSetClipboardText;
  d.QueryClipboardText = NullQueryClipboardText;
  d.DestroyPointer = [](HPOINTER) { return false; };
  d.SetParent = [](Window*) {};
  d.ShowPointer = [](bool) {};
  return d;
}

DriverFuncs& Current() {
  static DriverFuncs current = NullDriver();
  return current;
}

}  // namespace

const DriverFuncs& Driver() { return Current(); }

void InstallDriver(const DriverFuncs& funcs) {
  DriverFuncs& d = Current();
  const DriverFuncs null = NullDriver();
  // Every entry the driver leaves null keeps the null driver's.
  auto take = [](auto& slot, auto given, auto fallback) { slot = given ? given : fallback; };
  take(d.Init, funcs.Init, null.Init);
  take(d.Terminate, funcs.Terminate, null.Terminate);
  take(d.IsGuiThread, funcs.IsGuiThread, null.IsGuiThread);
  take(d.PaintsFromQueue, funcs.PaintsFromQueue, null.PaintsFromQueue);
  take(d.ProcessEvents, funcs.ProcessEvents, null.ProcessEvents);
  take(d.Wake, funcs.Wake, null.Wake);
  take(d.Linger, funcs.Linger, null.Linger);
  take(d.Collect, funcs.Collect, null.Collect);
  take(d.RunOnGuiThread, funcs.RunOnGuiThread, null.RunOnGuiThread);
  take(d.CreateWindow, funcs.CreateWindow, null.CreateWindow);
  take(d.DestroyWindow, funcs.DestroyWindow, null.DestroyWindow);
  take(d.SetWindowPos, funcs.SetWindowPos, null.SetWindowPos);
  take(d.FrameDecorations, funcs.FrameDecorations, null.FrameDecorations);
  take(d.MenuBarHeight, funcs.MenuBarHeight, null.MenuBarHeight);
  take(d.EnableWindow, funcs.EnableWindow, null.EnableWindow);
  take(d.SetFocus, funcs.SetFocus, null.SetFocus);
  take(d.SetText, funcs.SetText, null.SetText);
  take(d.SyncState, funcs.SyncState, null.SyncState);
  take(d.SetPresParams, funcs.SetPresParams, null.SetPresParams);
  take(d.EnterMenuBar, funcs.EnterMenuBar, null.EnterMenuBar);
  take(d.SetMenuItem, funcs.SetMenuItem, null.SetMenuItem);
  take(d.SetSelection, funcs.SetSelection, null.SetSelection);
  take(d.DefaultKey, funcs.DefaultKey, null.DefaultKey);
  take(d.LatinLetter, funcs.LatinLetter, null.LatinLetter);
  take(d.Alarm, funcs.Alarm, null.Alarm);
  take(d.Invalidate, funcs.Invalidate, null.Invalidate);
  take(d.Update, funcs.Update, null.Update);
  take(d.Raise, funcs.Raise, null.Raise);
  take(d.FillRect, funcs.FillRect, null.FillRect);
  take(d.DrawBorder, funcs.DrawBorder, null.DrawBorder);
  take(d.DrawText, funcs.DrawText, null.DrawText);
  take(d.TextBox, funcs.TextBox, null.TextBox);
  take(d.CharString, funcs.CharString, null.CharString);
  take(d.SysValue, funcs.SysValue, null.SysValue);
  take(d.WorkArea, funcs.WorkArea, null.WorkArea);
  take(d.FontUnits, funcs.FontUnits, null.FontUnits);
  take(d.SetPointer, funcs.SetPointer, null.SetPointer);
  take(d.LoadPointer, funcs.LoadPointer, null.LoadPointer);
  take(d.FontMetrics, funcs.FontMetrics, null.FontMetrics);
  take(d.TextWidth, funcs.TextWidth, null.TextWidth);
  take(d.QueryPointerPos, funcs.QueryPointerPos, null.QueryPointerPos);
  take(d.SetPointerPos, funcs.SetPointerPos, null.SetPointerPos);
  take(d.SetIcon, funcs.SetIcon, null.SetIcon);
  take(d.FileDialog, funcs.FileDialog, null.FileDialog);
  take(d.SetCapture, funcs.SetCapture, null.SetCapture);
  take(d.MenuChanged, funcs.MenuChanged, null.MenuChanged);
  take(d.PopupMenu, funcs.PopupMenu, null.PopupMenu);
  take(d.SetClipboardText, funcs.SetClipboardText, null.SetClipboardText);
  take(d.QueryClipboardText, funcs.QueryClipboardText, null.QueryClipboardText);
  take(d.DestroyPointer, funcs.DestroyPointer, null.DestroyPointer);
  take(d.SyncSysColors, funcs.SyncSysColors, null.SyncSysColors);
  take(d.PointerPixels, funcs.PointerPixels, null.PointerPixels);
  take(d.SetParent, funcs.SetParent, null.SetParent);
  take(d.MatchFont, funcs.MatchFont, null.MatchFont);
  take(d.FontTextWidth, funcs.FontTextWidth, null.FontTextWidth);
  take(d.FontCharString, funcs.FontCharString, null.FontCharString);
  take(d.ShowPointer, funcs.ShowPointer, null.ShowPointer);
}

}  // namespace os2pm
