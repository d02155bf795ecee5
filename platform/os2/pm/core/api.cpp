// Window creation, relations, position, state and text.
#include <cstdio>
#include <cstring>
#include <map>

#include "colors.h"
#include "driver.h"
#include "pmqueue.h"
#include "sysvalues.h"
#include "threads.h"
#include "utf8cut.h"
#include "window.h"

namespace os2pm {
namespace {

struct WindowClass {
  PFNWP proc;
  ULONG style;
  ULONG cbWindowData;
};

std::map<std::string, WindowClass>& Classes() {
  static std::map<std::string, WindowClass> classes;
  return classes;
}

bool IsPreregistered(PCSZ cls) { return (reinterpret_cast<uintptr_t>(cls) & 0xffff0000u) == 0xffff0000u; }

}  // namespace

PFNWP ClassProc(const Window* win) {
  switch (win->kind) {
    case Kind::Frame: return win->isDialog ? WinDefDlgProc : FrameProc;
    case Kind::Menu: return MenuProc;
    case Kind::Static:
    case Kind::Button:
    case Kind::Entry:
    case Kind::Combo:
    case Kind::ListBox:
    case Kind::ScrollBar: return ControlProc;
    default: return WinDefWindowProc;
  }
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

BOOL APIENTRY WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  if (BOOL r; RanOnWindowThread([&] { return WinRegisterClass(0, pszClassName, pfnWndProc, flStyle, cbWindowData); },
                                 &r))
    return r;
  if (FaultHit("WinRegisterClass")) return FALSE;
  if (!pszClassName || IsPreregistered(pszClassName) || !*pszClassName || !pfnWndProc) {
    FailWith(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  Classes()[pszClassName] = WindowClass{pfnWndProc, flStyle, cbWindowData};
  return TRUE;
}

HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                              LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                              PVOID pPresParams) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  if (!OnGuiThread()) return NULLHANDLE;
  bool topLevel = hwndParent == HWND_DESKTOP || hwndParent == HWND_OBJECT;
  Window* parent = topLevel ? nullptr : FindOrFail(hwndParent);
  if (!topLevel && !parent) return NULLHANDLE;
  if (!pszClass || (!IsPreregistered(pszClass) && !Classes().count(pszClass))) {
    FailWith(PMERR_PARAMETER_OUT_OF_RANGE);
    return NULLHANDLE;
  }
  if (hwndOwner != NULLHANDLE && hwndOwner != HWND_DESKTOP && hwndOwner != HWND_OBJECT && !FindOrFail(hwndOwner))
    return NULLHANDLE;

  RECTL rect{x, y, x + cx, y + cy};
  Window* win = nullptr;
  if (pszClass == WC_FRAME) {
    win = CreateFrame(hwndParent, pszName, flStyle & ~WS_VISIBLE, rect, hwndOwner, id,
                      static_cast<const FRAMECDATA*>(pCtlData));
  } else if (pszClass == WC_MENU) {
    win = CreateMenuWindow(hwndParent, hwndOwner, id, flStyle & ~WS_VISIBLE);
  } else if (IsPreregistered(pszClass)) {
    win = CreateControl(parent, pszClass, pszName, flStyle & ~WS_VISIBLE, rect, hwndOwner, id, NULLHANDLE);
  } else {
    auto it = Classes().find(pszClass);
    if (it == Classes().end()) return NULLHANDLE;
    win = NewWindow(hwndParent == HWND_OBJECT ? Kind::Object : Kind::Client, hwndParent, hwndOwner, id,
                    flStyle & ~WS_VISIBLE);
    win->className = it->first;
    win->proc = it->second.proc;
    win->classStyle = it->second.style;
    win->words.Reserve(it->second.cbWindowData);
    win->text = pszName ? pszName : "";
    if (hwndParent != HWND_OBJECT) {
      win->rect = rect;
      Driver().CreateWindow(win);
    }
    HWND hwnd = win->hwnd;
    CREATESTRUCT cs{pPresParams, pCtlData, id,    hwndInsertBehind, hwndOwner,   cy,        cx,
                    y,           x,        flStyle, pszName,          pszClass, hwndParent};
    if (WinSendMsg(hwnd, WM_CREATE, (MPARAM)pCtlData, MPFROMP(&cs))) {
      WinDestroyWindow(hwnd);
      return NULLHANDLE;
    }
    win = Find(hwnd);
    if (!win) return NULLHANDLE;
    if (hwndParent != HWND_OBJECT) AnnounceCreated(win);
  }
  if (!win) return NULLHANDLE;
  SetPresParamBlock(win, pPresParams);
  const HWND hwnd = win->hwnd;
  PlaceAmongSiblings(win, hwndInsertBehind);
  if (parent && parent->kind == Kind::Frame && (win->id == FID_CLIENT || win->id == FID_MENU)) LayoutFrame(parent);
  if ((flStyle & WS_VISIBLE) && Find(hwnd)) WinShowWindow(hwnd, TRUE);
  return Find(hwnd) ? hwnd : NULLHANDLE;
}

BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
  if (RefusedOffWindowThread()) return FALSE;
  if (!OnGuiThread() || !FindOrFail(hwnd)) return FALSE;
  DestroyWindowTree(hwnd);
  return TRUE;
}

BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) {
  if (!OnGuiThread()) return os2pmq::IsRegistered(hwnd);
  return Find(hwnd) ? TRUE : FALSE;
}

HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
  if (HWND r; RanOnWindowThread([&] { return WinWindowFromID(hwndParent, id); }, &r)) return r;
  if (hwndParent != HWND_DESKTOP && hwndParent != HWND_OBJECT && !FindOrFail(hwndParent)) return NULLHANDLE;
  Window* child = FindChild(hwndParent, id);
  return child ? child->hwnd : NULLHANDLE;
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
  if (HWND r; RanOnWindowThread([&] { return WinQueryWindow(hwnd, cmd); }, &r)) return r;
  const bool root = hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT;
  if (root && (cmd == QW_TOP || cmd == QW_BOTTOM)) {
    std::vector<Window*> kids = Children(hwnd);
    if (kids.empty()) return NULLHANDLE;
    return cmd == QW_TOP ? kids.front()->hwnd : kids.back()->hwnd;
  }
  Window* win = FindOrFail(hwnd);
  if (!win) return NULLHANDLE;
  switch (cmd) {
    case QW_OWNER:
      return win->owner;
    case QW_PARENT:
      return win->parent;
    // Siblings are enumerated in template order: the first is the top one.
    case QW_TOP:
    case QW_BOTTOM: {
      std::vector<Window*> kids = Children(hwnd);
      if (kids.empty()) return NULLHANDLE;
      return cmd == QW_TOP ? kids.front()->hwnd : kids.back()->hwnd;
    }
    case QW_NEXT:
    case QW_PREV: {
      std::vector<Window*> sibs = Children(win->parent);
      for (size_t i = 0; i < sibs.size(); ++i) {
        if (sibs[i] != win) continue;
        if (cmd == QW_NEXT) return i + 1 < sibs.size() ? sibs[i + 1]->hwnd : NULLHANDLE;
        return i > 0 ? sibs[i - 1]->hwnd : NULLHANDLE;
      }
      return NULLHANDLE;
    }
    default:
      FailWith(PMERR_PARAMETER_OUT_OF_RANGE);
      return NULLHANDLE;
  }
}

PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  if (PFNWP r; RanOnWindowThread([&] { return WinSubclassWindow(hwnd, pfnwp); }, &r)) return r;
  Window* win = FindOrFail(hwnd);
  if (!win || !pfnwp) return nullptr;
  PFNWP previous = win->proc ? win->proc : ClassProc(win);
  win->proc = pfnwp;
  return previous;
}

BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  if (BOOL r; RanOnWindowThread([&] { return WinSetWindowPos(hwnd, hwndInsertBehind, x, y, cx, cy, fl); }, &r))
    return r;
  Window* win = FindOrFail(hwnd);
  if (!win || win->kind == Kind::Object) return FALSE;
  if ((fl & SWP_ZORDER) && hwndInsertBehind != HWND_TOP && hwndInsertBehind != HWND_BOTTOM) {
    Window* below = FindOrFail(hwndInsertBehind);
    if (!below) return FALSE;
    if (below->parent != win->parent) {
      FailWith(PMERR_INVALID_HWND);  // not a sibling
      return FALSE;
    }
  }
  // Without SWP_MOVE the lower left corner stays.
  return ChangeWindowPos(win, hwndInsertBehind, x, y, cx, cy, fl, false);
}

BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  if (BOOL r; RanOnWindowThread([&] { return WinQueryWindowPos(hwnd, pswp); }, &r)) return r;
  Window* win = FindOrFail(hwnd);
  if (!win || !pswp) return FALSE;
  memset(pswp, 0, sizeof *pswp);
  pswp->hwnd = hwnd;
  if (win->kind == Kind::Object) return TRUE;
  const RECTL& r = win->rect;
  pswp->x = r.xLeft;
  pswp->y = r.yBottom;
  pswp->cx = r.xRight - r.xLeft;
  pswp->cy = r.yTop - r.yBottom;
  if (win->style & WS_MINIMIZED) pswp->fl |= SWP_MINIMIZE;
  if (win->style & WS_MAXIMIZED) pswp->fl |= SWP_MAXIMIZE;
  pswp->fl |= IsShowing(win) ? SWP_SHOW : SWP_HIDE;
  // The sibling right above it, as SWP_ZORDER takes it.
  pswp->hwndInsertBehind = HWND_TOP;
  if (HWND above = WinQueryWindow(hwnd, QW_PREV)) pswp->hwndInsertBehind = above;
  return TRUE;
}

BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  if (BOOL r; RanOnWindowThread([&] { return WinQueryWindowRect(hwnd, prclDest); }, &r)) return r;
  Window* win = FindOrFail(hwnd);
  if (!win || !prclDest) return FALSE;
  const RECTL& r = win->rect;
  *prclDest = win->kind == Kind::Object ? RECTL{0, 0, 0, 0} : RECTL{0, 0, r.xRight - r.xLeft, r.yTop - r.yBottom};
  return TRUE;
}

BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
  if (BOOL r; RanOnWindowThread([&] { return WinShowWindow(hwnd, fShow); }, &r)) return r;
  Window* win = FindOrFail(hwnd);
  if (!win) return FALSE;
  // PM documents WM_SHOW for WinShowWindow, no WM_ADJUSTWINDOWPOS.
  return ChangeWindowPos(win, NULLHANDLE, 0, 0, 0, 0, (fShow ? SWP_SHOW : SWP_HIDE) | SWP_NOADJUST, false);
}

BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
  if (BOOL r; RanOnWindowThread([&] { return WinIsWindowVisible(hwnd); }, &r)) return r;
  Window* win = FindOrFail(hwnd);
  return win && win->kind != Kind::Object && IsShowing(win) ? TRUE : FALSE;
}

BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
  if (BOOL r; RanOnWindowThread([&] { return WinEnableWindow(hwnd, fEnable); }, &r)) return r;
  Window* win = FindOrFail(hwnd);
  if (!win) return FALSE;
  const bool wasEnabled = !(win->style & WS_DISABLED);
  if (fEnable) win->style &= ~WS_DISABLED;
  else win->style |= WS_DISABLED;
  Driver().EnableWindow(win, fEnable);
  // PM documents that the focus, when in the window disabled, goes to no window.
  if (!fEnable) LoseFocusWithin(win);
  if (!(win = Find(hwnd))) return TRUE;
  // WM_ENABLE tells the window its new state when it changed.
  if (wasEnabled != bool(fEnable)) WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), MPVOID);
  return TRUE;
}

BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
  if (BOOL r; RanOnWindowThread([&] { return WinIsWindowEnabled(hwnd); }, &r)) return r;
  Window* win = FindOrFail(hwnd);
  return win && !(win->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL APIENTRY WinSetFocus(HWND, HWND hwndSetFocus) {
  if (BOOL r; RanOnWindowThread([&] { return WinSetFocus(HWND_DESKTOP, hwndSetFocus); }, &r)) return r;
  return WinFocusChange(HWND_DESKTOP, hwndSetFocus, 0);
}

BOOL APIENTRY WinFocusChange(HWND, HWND hwndSetFocus, ULONG flFocusChange) {
  if (BOOL r; RanOnWindowThread([&] { return WinFocusChange(HWND_DESKTOP, hwndSetFocus, flFocusChange); }, &r))
    return r;
  // The desktop (or no window) takes the focus: no window has it.
  if (hwndSetFocus == HWND_DESKTOP || hwndSetFocus == NULLHANDLE) {
    ChangeFocus(NULLHANDLE, true, flFocusChange);
    return TRUE;
  }
  Window* win = FindOrFail(hwndSetFocus);
  if (!win) return FALSE;
  if (win->kind == Kind::Object) {
    FailWith(PMERR_INVALID_HWND);
    return FALSE;
  }
  ChangeFocus(hwndSetFocus, true, flFocusChange);
  return TRUE;
}

HWND APIENTRY WinQueryFocus(HWND) {
  if (HWND r; RanOnWindowThread([&] { return WinQueryFocus(HWND_DESKTOP); }, &r)) return r;
  return FocusWindow();
}

HWND APIENTRY WinQueryActiveWindow(HWND) {
  if (HWND r; RanOnWindowThread([&] { return WinQueryActiveWindow(HWND_DESKTOP); }, &r)) return r;
  return ActiveWindow();
}

BOOL APIENTRY WinSetActiveWindow(HWND, HWND hwnd) {
  if (BOOL r; RanOnWindowThread([&] { return WinSetActiveWindow(HWND_DESKTOP, hwnd); }, &r)) return r;
  Window* win = FindOrFail(hwnd);
  while (win && !IsTopLevel(win)) win = Find(win->parent);
  if (!win) return FALSE;
  if (win->kind != Kind::Frame) {
    FailWith(PMERR_INVALID_HWND);
    return FALSE;
  }
  ActivateFrame(win, true);
  return TRUE;
}

BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
  if (BOOL r; RanOnWindowThread([&] { return WinSetWindowText(hwnd, pszText); }, &r)) return r;
  Window* win = FindOrFail(hwnd);
  if (!win) return FALSE;
  std::string_view text = pszText ? pszText : "";
  switch (win->kind) {
    case Kind::Frame:
    case Kind::Static:
    case Kind::Button:
    case Kind::Entry:
    case Kind::Combo:
      SetControlText(win, text);
      break;
    default:
      win->text.assign(text);
      break;
  }
  return TRUE;
}

LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  if (LONG r; RanOnWindowThread([&] { return WinQueryWindowText(hwnd, cchBufferMax, pchBuffer); }, &r)) return r;
  Window* win = FindOrFail(hwnd);
  if (!win) {
    if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = 0;
    return 0;
  }
  return (LONG)os2text::CopyUtf8Cut(ControlText(win), pchBuffer, cchBufferMax > 0 ? size_t(cchBufferMax) : 0);
}

LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
  if (LONG r; RanOnWindowThread([&] { return WinQueryWindowTextLength(hwnd); }, &r)) return r;
  Window* win = FindOrFail(hwnd);
  return win ? (LONG)ControlText(win).size() : 0;
}

BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  if (BOOL r; RanOnWindowThread([&] { return WinSetDlgItemText(hwndDlg, idItem, pszText); }, &r)) return r;
  return WinSetWindowText(WinWindowFromID(hwndDlg, idItem), pszText);
}

ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText) {
  if (ULONG r; RanOnWindowThread([&] { return WinQueryDlgItemText(hwndDlg, idItem, lMaxText, pszText); }, &r)) return r;
  return (ULONG)WinQueryWindowText(WinWindowFromID(hwndDlg, idItem), lMaxText, pszText);
}

BOOL APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
  char text[16];
  if (fSigned)
    snprintf(text, sizeof text, "%d", (int)(SHORT)usValue);
  else
    snprintf(text, sizeof text, "%u", (unsigned)usValue);
  return WinSetDlgItemText(hwndDlg, idItem, text);
}

LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
  Window* win = FindOrFail(hwnd);
  if (!win) return 0;
  return (LONG)os2text::CopyUtf8Cut(win->className, pch, cchMax > 0 ? size_t(cchMax) : 0);
}

BOOL APIENTRY WinQueryClassInfo(HAB, PCSZ pszClassName, PCLASSINFO pClassInfo) {
  if (RefusedOffWindowThread()) return FALSE;
  if (!pszClassName || !pClassInfo) {
    FailWith(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  if (IsPreregistered(pszClassName)) {
    // The preregistered classes' procedures, with the one window word QWL_USER.
    PFNWP proc = nullptr;
    if (pszClassName == WC_FRAME) proc = FrameProc;
    else if (pszClassName == WC_MENU) proc = MenuProc;
    else if (pszClassName == WC_STATIC || pszClassName == WC_BUTTON || pszClassName == WC_ENTRYFIELD ||
             pszClassName == WC_COMBOBOX || pszClassName == WC_LISTBOX || pszClassName == WC_SCROLLBAR)
      proc = ControlProc;
    if (!proc) {
      FailWith(PMERR_PARAMETER_OUT_OF_RANGE);
      return FALSE;
    }
    *pClassInfo = CLASSINFO{0, proc, 4};
    return TRUE;
  }
  auto it = Classes().find(pszClassName);
  if (it == Classes().end()) {
    FailWith(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  *pClassInfo = CLASSINFO{it->second.style, it->second.proc, it->second.cbWindowData};
  return TRUE;
}

LONG APIENTRY WinQuerySysValue(HWND, LONG iSysValue) {
  if (LONG r; RanOnWindowThread([&] { return WinQuerySysValue(HWND_DESKTOP, iSysValue); }, &r)) return r;
  if (LONG v = Driver().SysValue(iSysValue)) return v;
  return CommonSysValue(iSysValue);
}

BOOL APIENTRY WinAlarm(HWND, ULONG rgfType) {
  if (BOOL r; RanOnWindowThread([&] { return WinAlarm(HWND_DESKTOP, rgfType); }, &r)) return r;
  Driver().Alarm(rgfType);
  return TRUE;
}

}  // extern "C"
