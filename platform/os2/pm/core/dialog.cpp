// Dialogs from templates and the dialog manager's default processing.
#include <algorithm>

#include "colors.h"
#include "driver.h"
#include "pmcore.h"
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

const PRESPARAMDEF* FindPresParam(const DLGITEMDEF& item, ULONG id) {
  for (ULONG i = 0; i < item.cPresParams; ++i)
    if (item.aPresParams && item.aPresParams[i].id == id) return &item.aPresParams[i];
  return nullptr;
}

void ApplyPresParams(Window* win, const PRESPARAMDEF* params, ULONG count) {
  SetTemplatePresParams(win, params, count);
}

// The template's focus control, else the first tab stop, else the first control that takes the
// keyboard, else the dialog itself: a dialog always has the keys.
HWND InitialFocus(HWND hwndDlg, USHORT idFocus) {
  if (idFocus)
    if (HWND h = WinWindowFromID(hwndDlg, idFocus)) return h;
  for (Window* child : Children(hwndDlg))
    if ((child->style & WS_TABSTOP) && !(child->style & WS_DISABLED) && child->kind != Kind::Menu) return child->hwnd;
  for (Window* child : Children(hwndDlg))
    if (CanTakeFocus(child)) return child->hwnd;
  return hwndDlg;
}

// Dialog units through the dialog font: x in quarters of the average character width,
// y in eighths of the line height.
struct DialogUnits {
  LONG cxChar = 6, cyLine = 12;
  LONG X(LONG du) const { return (du * cxChar + 2) / 4; }
  LONG Y(LONG du) const { return (du * cyLine + 4) / 8; }
};

}  // namespace
}  // namespace os2pm

using namespace os2pm;

extern "C" {

HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                         PVOID pCreateParams) {
  if (RefusedOffWindowThread() || !OnGuiThread()) return NULLHANDLE;
  auto* tpl = static_cast<const DLGTEMPLATEDEF*>(QueryResource(hmod, RT_DIALOG, idDlg));
  return CreateDialog(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, tpl, pCreateParams);
}

HWND APIENTRY WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, const DLGTEMPLATEDEF* pdlgt,
                           PVOID pCreateParams) {
  if (RefusedOffWindowThread() || !OnGuiThread() || !pdlgt || !pdlgt->cItems || !pdlgt->aItems) return NULLHANDLE;
  return CreateDialog(hwndParent, hwndOwner, pfnDlgProc, NULLHANDLE, pdlgt->aItems[0].id, pdlgt, pCreateParams);
}

}  // extern "C"

namespace os2pm {

HWND CreateDialog(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                  const DLGTEMPLATEDEF* tpl, PVOID pCreateParams,
                  std::shared_ptr<const Window::MessageBoxInfo> messageBox) {
  if (!tpl || tpl->cItems == 0 || !tpl->aItems || tpl->aItems[0].pszClass != WC_FRAME) return NULLHANDLE;
  if (hwndParent != HWND_DESKTOP && !Find(hwndParent)) return NULLHANDLE;
  if (hwndOwner != HWND_DESKTOP && hwndOwner != NULLHANDLE && !Find(hwndOwner)) hwndOwner = NULLHANDLE;
  const DLGITEMDEF& frameDef = tpl->aItems[0];

  std::string font;
  if (const PRESPARAMDEF* pp = FindPresParam(frameDef, PP_FONTNAMESIZE)) font = pp->pszValue ? pp->pszValue : "";
  DialogUnits du;
  Driver().FontUnits(font, &du.cxChar, &du.cyLine);

  LONG cx = du.X(frameDef.cx), cy = std::max<LONG>(1, du.Y(frameDef.cy));
  // The native title bar is drawn outside the window. The templates place their top controls up
  // to a few units below the frame's top edge, so the whole template height stays inside;
  // cutting the title bar's height from it would hide those controls.
  LONG titleHeight = (frameDef.flCreateFlags & FCF_TITLEBAR) ? du.cyLine + 6 : 0;
  RECTL rect{du.X(frameDef.x), du.Y(frameDef.y) - titleHeight, 0, 0};
  if (hwndParent == HWND_DESKTOP) {
    // A dialog near the screen's edge would hide its buttons under a panel: keep it whole on the
    // work area, leaving room for the window manager's frame.
    RECTL area;
    if (Driver().WorkArea(&area)) {
      area = RECTL{area.xLeft + 4, area.yBottom + 4, area.xRight - 4, area.yTop - titleHeight - 4};
      if (cx <= area.xRight - area.xLeft) rect.xLeft = std::clamp(rect.xLeft, area.xLeft, area.xRight - cx);
      if (cy <= area.yTop - area.yBottom) rect.yBottom = std::clamp(rect.yBottom, area.yBottom, area.yTop - cy);
    }
  }
  rect.xRight = rect.xLeft + cx;
  rect.yTop = rect.yBottom + cy;

  FRAMECDATA fcd{sizeof(FRAMECDATA), frameDef.flCreateFlags, (USHORT)hmod, (USHORT)idDlg};
  Window* dlg = NewFrame(hwndParent, frameDef.pszText, frameDef.flStyle & ~WS_VISIBLE, rect, hwndOwner, idDlg, &fcd);
  dlg->isDialog = true;
  dlg->proc = pfnDlgProc;
  dlg->dialogFont = font;
  dlg->messageBox = std::move(messageBox);
  Driver().CreateWindow(dlg);
  // The template's size is what lies inside the decorations.
  SetDecorations(dlg);
  dlg->rect.xRight += dlg->cxDecor;
  dlg->rect.yTop += dlg->cyDecor;
  EnsureBacking(dlg, cx, cy);
  ApplyPresParams(dlg, frameDef.aPresParams, frameDef.cPresParams);
  HWND hwndDlg = dlg->hwnd;

  for (ULONG i = 1; i < tpl->cItems; ++i) {
    const DLGITEMDEF& item = tpl->aItems[i];
    LONG x = du.X(item.x), y = du.Y(item.y);
    RECTL r{x, y, x + du.X(item.cx), y + du.Y(item.cy)};
    Window* control = nullptr;
    if (reinterpret_cast<uintptr_t>(item.pszClass) >> 16 == 0xffff) {
      control = CreateControl(dlg, item.pszClass, item.pszText, item.flStyle, r, hwndDlg, item.id, hmod);
    } else if (item.pszClass) {
      HWND h = WinCreateWindow(hwndDlg, item.pszClass, item.pszText, item.flStyle & ~WS_VISIBLE, 0, 0, 0, 0, hwndDlg,
                               HWND_BOTTOM, item.id, nullptr, nullptr);
      if (h) {
        WinSetWindowPos(h, NULLHANDLE, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE);
        if (item.flStyle & WS_VISIBLE) WinShowWindow(h, TRUE);
      }
      control = Find(h);
    }
    if (control) ApplyPresParams(control, item.aPresParams, item.cPresParams);
  }

  HWND focus = InitialFocus(hwndDlg, tpl->idFocus);
  MRESULT focusSet = WinSendMsg(hwndDlg, WM_INITDLG, MPFROMHWND(focus), pCreateParams);
  dlg = Find(hwndDlg);
  if (!dlg) return NULLHANDLE;
  // WM_INITDLG answers TRUE when it has set the focus itself.
  if (!focusSet && focus) WinSetFocus(HWND_DESKTOP, focus);
  if ((frameDef.flStyle & WS_VISIBLE) && !dlg->dismissed) WinShowWindow(hwndDlg, TRUE);
  return hwndDlg;
}

}  // namespace os2pm

extern "C" {

ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
  if (RefusedOffWindowThread()) return DID_ERROR;
  Window* dlg = Find(hwndDlg);
  if (!dlg || !dlg->isDialog) return DID_ERROR;
  if (dlg->dismissed) return dlg->result;
  const HWND owner = dlg->owner != hwndDlg ? dlg->owner : NULLHANDLE;
  {
    ModalOwnerLock lock(owner);
    if (!(dlg->style & WS_VISIBLE)) WinShowWindow(hwndDlg, TRUE);
    RunModalLoop([hwndDlg] {
      Window* w = Find(hwndDlg);
      return !w || w->dismissed;
    });
  }
  // The keyboard goes back to the window in the owner that had it.
  RestoreFocusAfterModal(owner);
  dlg = Find(hwndDlg);
  return dlg ? dlg->result : DID_ERROR;
}

BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  if (BOOL r; RanOnWindowThread([&] { return WinDismissDlg(hwndDlg, usResult); }, &r)) return r;
  Window* dlg = Find(hwndDlg);
  if (!dlg || !dlg->isDialog) return FALSE;
  dlg->dismissed = true;
  dlg->result = usResult;
  ChangeWindowPos(dlg, NULLHANDLE, 0, 0, 0, 0, SWP_HIDE | SWP_NOADJUST, false);
  return TRUE;
}

ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                         PVOID pCreateParams) {
  HWND hwndDlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
  if (!hwndDlg) return DID_ERROR;
  ULONG result = WinProcessDlg(hwndDlg);
  WinDestroyWindow(hwndDlg);
  return result;
}

MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* dlg = Find(hwndDlg);
  if (!dlg) return 0;
  switch (msg) {
    case WM_COMMAND:
      // An unhandled command ends the dialog with its value.
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return 0;
    case WM_SYSCOMMAND:
      if (SHORT1FROMMP(mp1) == SC_CLOSE) {
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return 0;
      }
      return FrameProc(hwndDlg, msg, mp1, mp2);
    case WM_HELP: {
      ULONG item = SHORT1FROMMP(mp1);
      if (SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON || item == 0) {
        // Help for the control that has the focus.
        Window* focus = Find(FocusWindow());
        item = focus && focus->parent == hwndDlg ? focus->id : 0;
      }
      return (MRESULT)(uintptr_t)CallHelpHandler(hwndDlg, dlg->id, item, false);
    }
    case WM_CHAR:
      return (MRESULT)(uintptr_t)DialogKey(dlg, mp1, mp2);
    case WM_INITDLG:
      return (MRESULT)FALSE;
    case WM_CLOSE:
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return 0;
    // A dialog is a frame: the rest (WM_SETICON, WM_QUERYICON, ...) is the frame's.
    default:
      return FrameProc(hwndDlg, msg, mp1, mp2);
  }
}

}  // extern "C"
