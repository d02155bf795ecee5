// Dialogs from templates and the dialog manager's default processing.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "pmcore.h"
#include "widgets.h"
#include "window.h"

namespace os2pm {

// The average character width and line height are the base for template coordinates: WinLoadDlg
// treats a horizontal unit as a quarter of the width and a vertical unit as an eighth of the
// height.
QSize DialogUnits(const QFont& font) {
  QFontMetrics fm(font);
  return QSize(fm.averageCharWidth(), fm.height());
}

// Parses "points.face": "10.Helv Bold" gives 10 points, the sans family and bold. Style words are
// searched for in the whole face name, so they count even when the family itself is replaced.
QFont FontFromPresParam(const char* nameSize) {
  QFont font = QApplication::font();
  if (!nameSize) return font;
  QString text = QString::fromUtf8(nameSize);
  int dot = text.indexOf('.');
  // Rejects both a missing dot (-1) and an empty size (0), so such strings leave the application
  // font unchanged.
  if (dot <= 0) return font;
  int points = text.left(dot).toInt();
  QString face = text.mid(dot + 1).trimmed();
  QString lower = face.toLower();
  bool bold = lower.contains("bold");
  bool italic = lower.contains("italic");
  // The platform's font names, mapped to what a Linux desktop has.
  QFont::StyleHint hint = QFont::SansSerif;
  QString family = "DejaVu Sans";
  if (lower.startsWith("tms") || lower.startsWith("times") || lower.contains("roman")) {
    hint = QFont::Serif;
    family = "DejaVu Serif";
  } else if (lower.startsWith("courier") || lower.contains("mono")) {
    hint = QFont::Monospace;
    family = "DejaVu Sans Mono";
  } else if (!(lower.startsWith("helv") || lower.startsWith("system") || lower.startsWith("warpsans"))) {
    // An unmapped face is tried whole first, then by its first word, since the style words may not
    // be part of the installed family name: "Foo Bold" falls back to "Foo", and then to the sans
    // default.
    QString base = face.section(' ', 0, 0);
    if (QFontDatabase::hasFamily(face)) family = face;
    else if (QFontDatabase::hasFamily(base)) family = base;
  }
  font = QFont(family);
  font.setStyleHint(hint);
  // toInt gives 0 for a size that is not a number, and the font then keeps Qt's default size.
  if (points > 0) font.setPointSize(points);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// Applies the parameters in array order, so a later entry with the same id wins. The widget must
// already have its final height, because the font case measures against it.
void ApplyPresParams(Window* win, const PRESPARAMDEF* params, ULONG count) {
  if (!params || !win->widget) return;
  for (ULONG i = 0; i < count; ++i) {
    switch (params[i].id) {
      case PP_FOREGROUNDCOLOR: {
        win->hasForeground = true;
        win->foreground = params[i].ulValue & 0xffffff;
        QPalette pal = win->widget->palette();
        QColor c{QRgb(win->foreground)};
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::ButtonText, c);
        pal.setColor(QPalette::Text, c);
        win->widget->setPalette(pal);
        break;
      }
      case PP_BACKGROUNDCOLOR: {
        QPalette pal = win->widget->palette();
        QColor c{QRgb(params[i].ulValue & 0xffffff)};
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Base, c);
        pal.setColor(QPalette::Button, c);
        win->widget->setPalette(pal);
        // Without auto-fill, Qt does not paint a child widget's background from the Window colour
        // just set.
        win->widget->setAutoFillBackground(true);
        break;
      }
      case PP_FONTNAMESIZE: {
        // Controls have fixed heights laid out for the platform's bitmap fonts, which run smaller
        // than Qt's point sizes: the closest font is the largest whose lines fit the control.
        QFont font = FontFromPresParam(params[i].pszValue);
        const int height = win->widget->height();
        // The size comes from QFontInfo because QFont::pixelSize is -1 for a font set in points.
        // The loop shrinks one pixel at a time and stops at 6 even if the line is still too tall;
        // a control of height 0 keeps the font as it is.
        int pixels = QFontInfo(font).pixelSize();
        while (height > 0 && pixels > 6 && QFontMetrics(font).height() > height) font.setPixelSize(--pixels);
        win->widget->setFont(font);
        break;
      }
      default:
        break;
    }
  }
}

namespace {

// Returns the first entry with the id, or null when there is none or the item has no parameter
// array.
const PRESPARAMDEF* FindPresParam(const DLGITEMDEF& item, ULONG id) {
  for (ULONG i = 0; i < item.cPresParams; ++i)
    if (item.aPresParams && item.aPresParams[i].id == id) return &item.aPresParams[i];
  return nullptr;
}

// Prefers the control the template names. If the id is 0 or matches no child, the first enabled
// tab stop that is not a menu is taken; with none, the result is NULLHANDLE and WinLoadDlg sets no
// focus.
HWND InitialFocus(HWND hwndDlg, USHORT idFocus) {
  if (idFocus)
    if (HWND h = WinWindowFromID(hwndDlg, idFocus)) return h;
  for (Window* child : Children(hwndDlg))
    if ((child->style & WS_TABSTOP) && !(child->style & WS_DISABLED) && child->kind != Kind::Menu) return child->hwnd;
  return NULLHANDLE;
}

}  // namespace
}  // namespace os2pm

using namespace os2pm;

extern "C" {

// Builds the frame from template item 0 and the controls from the rest, sends WM_INITDLG, and
// shows the dialog last so that the procedure can fill it in while it is still hidden. The caller
// gets a handle to run with WinProcessDlg and must destroy it; WinDlgBox does both.
HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                         PVOID pCreateParams) {
  if (!qApp || !OnGuiThread()) return NULLHANDLE;
  auto* tpl = static_cast<const DLGTEMPLATEDEF*>(QueryResource(hmod, RT_DIALOG, idDlg));
  // Item 0 has to be the frame. Its class is compared as a pointer value, not as text, because
  // WC_FRAME is a constant and not a string.
  if (!tpl || tpl->cItems == 0 || !tpl->aItems || tpl->aItems[0].pszClass != WC_FRAME) return NULLHANDLE;
  if (hwndParent != HWND_DESKTOP && !Find(hwndParent)) return NULLHANDLE;
  // An unknown parent fails the call, but an unknown owner is just dropped and the dialog loads
  // without one.
  if (hwndOwner != HWND_DESKTOP && hwndOwner != NULLHANDLE && !Find(hwndOwner)) hwndOwner = NULLHANDLE;
  const DLGITEMDEF& frameDef = tpl->aItems[0];

  QFont font = QApplication::font();
  if (const PRESPARAMDEF* pp = FindPresParam(frameDef, PP_FONTNAMESIZE)) font = FontFromPresParam(pp->pszValue);
  QSize units = DialogUnits(font);
  // Adding half the divisor before dividing rounds to the nearest pixel: with a character width of
  // 7, 10 units give (70 + 2) / 4 = 18, where plain division would give 17.
  auto px = [&](int du) { return (int)((du * units.width() + 2) / 4); };
  auto py = [&](int du) { return (int)((du * units.height() + 4) / 8); };

  int parentHeight = hwndParent == HWND_DESKTOP
                         ? (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : 600)
                         : Find(hwndParent)->widget->height();
  int cx = px(frameDef.cx), cy = py(frameDef.cy);
  // Qt draws the title bar outside the widget. The templates place their top controls up to a few
  // units below the frame's top edge, so the whole template height stays inside the widget; cutting
  // the title bar's height from it would hide those controls.
  int titleHeight = (frameDef.flCreateFlags & FCF_TITLEBAR) ? QFontMetrics(font).height() + 6 : 0;
  int innerHeight = std::max(1, cy);
  // Templates measure y upwards from the parent's bottom edge, Qt downwards from the top. With a
  // parent 600 high, y at 100 and a height of 200, the top is 600 - 300 = 300, plus the title
  // height because Qt's geometry starts below the title bar.
  QRect frameRect(px(frameDef.x), parentHeight - (py(frameDef.y) + cy) + titleHeight, cx, innerHeight);
  if (hwndParent == HWND_DESKTOP) {
    // A dialog near the screen's edge would hide its buttons under a panel: keep it whole on the
    // work area, leaving room for the window manager's frame.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect avail = screen->availableGeometry().adjusted(4, titleHeight + 4, -4, -4);
      // The size test comes first because std::clamp needs its low bound not above its high one.
      // QRect::right is inclusive, hence the + 1: for a work area from 4 to 1019 and a width of
      // 400, left may reach 620, which puts the last column on 1019.
      if (frameRect.width() <= avail.width()) frameRect.moveLeft(std::clamp(frameRect.left(), avail.left(), avail.right() + 1 - frameRect.width()));
      if (frameRect.height() <= avail.height()) frameRect.moveTop(std::clamp(frameRect.top(), avail.top(), avail.bottom() + 1 - frameRect.height()));
    }
  }

  FRAMECDATA fcd{sizeof(FRAMECDATA), frameDef.flCreateFlags, (USHORT)hmod, (USHORT)idDlg};
  Window* dlg = CreateFrame(hwndParent, frameDef.pszText, frameDef.flStyle & ~WS_VISIBLE, frameRect,
                            hwndOwner, frameDef.id ? frameDef.id : idDlg, &fcd);
  // CreateFrame may have been given the frame item's own id; the dialog is known by its template
  // id from here on, and that is what the help handler receives.
  dlg->id = idDlg;
  dlg->widget->setProperty("os2.id", (uint)idDlg);
  dlg->isDialog = true;
  dlg->proc = pfnDlgProc;
  dlg->hmod = hmod;
  dlg->dialogFont = font;
  dlg->widget->setProperty("os2.dialog", true);
  // The font is set before the controls exist, so child widgets inherit it unless their own
  // parameters replace it.
  dlg->widget->setFont(font);
  dlg->widget->setFixedSize(frameRect.size());
  ApplyPresParams(dlg, frameDef.aPresParams, frameDef.cPresParams);
  HWND hwndDlg = dlg->hwnd;

  for (ULONG i = 1; i < tpl->cItems; ++i) {
    const DLGITEMDEF& item = tpl->aItems[i];
    // The same flip as for the frame, now inside the dialog: in a height of 200, a control at y 20
    // and 24 high gets its top at 200 - 44 = 156.
    QRect r(px(item.x), innerHeight - (py(item.y) + py(item.cy)), px(item.cx), py(item.cy));
    Window* control = nullptr;
    // A value such as 0xffff0003 is a class constant carried in a pointer, as the shift leaves
    // 0xffff; it must not be read as a string. Other non-null values are names for
    // WinCreateWindow.
    if (reinterpret_cast<uintptr_t>(item.pszClass) >> 16 == 0xffff) {
      control = CreateControl(dlg, item.pszClass, item.pszText, item.flStyle, r, hwndDlg, item.id, hmod);
    } else if (item.pszClass) {
      // The window is created hidden and with no size, then placed with the rectangle already
      // converted to Qt coordinates, and shown only once it is in place.
      HWND h = WinCreateWindow(hwndDlg, item.pszClass, item.pszText, item.flStyle & ~WS_VISIBLE, 0, 0, 0, 0, hwndDlg,
                               HWND_BOTTOM, item.id, nullptr, nullptr);
      control = Find(h);
      if (control && control->widget) {
        control->widget->setGeometry(r);
        if (item.flStyle & WS_VISIBLE) WinShowWindow(h, TRUE);
      }
    }
    // This has to follow the placement, since font fitting reads the control's height.
    if (control) ApplyPresParams(control, item.aPresParams, item.cPresParams);
  }

  HWND focus = InitialFocus(hwndDlg, tpl->idFocus);
  MRESULT focusSet = dlg->proc ? dlg->proc(hwndDlg, WM_INITDLG, MPFROMHWND(focus), pCreateParams) : 0;
  // The procedure may have destroyed the dialog during WM_INITDLG, so the old pointer is not used
  // again until the handle has been looked up.
  dlg = Find(hwndDlg);
  if (!dlg) return NULLHANDLE;
  // WM_INITDLG answers TRUE when it has set the focus itself.
  if (!focusSet && focus) WinSetFocus(HWND_DESKTOP, focus);
  // A procedure that dismissed the dialog during WM_INITDLG keeps it hidden; WinProcessDlg then
  // returns the stored result without running a loop.
  if ((frameDef.flStyle & WS_VISIBLE) && !dlg->dismissed) WinShowWindow(hwndDlg, TRUE);
  return hwndDlg;
}

ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
  Window* dlg = Find(hwndDlg);
  if (!dlg || !dlg->isDialog) return DID_ERROR;
  if (dlg->dismissed) return dlg->result;
  HWND owner = dlg->owner;
  // The lock lasts until this function returns, so it spans the whole modal loop. A dialog that is
  // its own owner passes NULLHANDLE, as it must not lock itself.
  ModalOwnerLock lock(owner != hwndDlg ? owner : NULLHANDLE);
  if (dlg->widget && !dlg->widget->isVisible()) WinShowWindow(hwndDlg, TRUE);
  RunModalLoop([hwndDlg] {
    // The handle is looked up on each check because the dialog may be destroyed while the loop
    // runs; that ends the loop too, with DID_ERROR as the result.
    Window* w = Find(hwndDlg);
    return !w || w->dismissed;
  });
  dlg = Find(hwndDlg);
  return dlg ? dlg->result : DID_ERROR;
}

// Hides the dialog and stores the result, but does not destroy it: the dismissed flag is what ends
// WinProcessDlg's loop, and the window must survive for the result to be read.
BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  Window* dlg = Find(hwndDlg);
  if (!dlg || !dlg->isDialog) return FALSE;
  dlg->dismissed = true;
  dlg->result = usResult;
  if (dlg->widget) dlg->widget->hide();
  dlg->style &= ~WS_VISIBLE;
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
        // Closing is turned into a posted cancel command, so the dialog's own procedure can handle
        // or refuse it before the default WM_COMMAND case dismisses the dialog.
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return 0;
      }
      return 0;
    case WM_HELP: {
      ULONG item = SHORT1FROMMP(mp1);
      // A help push button reports its own id, which says nothing about the control the user wants
      // help on, so the focus decides instead. A focus window that is not a direct child of the
      // dialog gives item 0.
      if (SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON || item == 0) {
        // Help for the control that has the focus.
        Window* focus = dlg->widget ? FindByWidget(dlg->widget->focusWidget()) : nullptr;
        item = focus && focus->parent == hwndDlg ? focus->id : 0;
      }
      return (MRESULT)(uintptr_t)CallHelpHandler(hwndDlg, dlg->id, item, false);
    }
    case WM_INITDLG:
      return (MRESULT)FALSE;
    case WM_CLOSE:
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return 0;
    default:
      return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
  }
}

}  // extern "C"
