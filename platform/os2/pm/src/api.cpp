// Window creation, relations, position, state and text.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstring>
#include <map>

#include "pmcore.h"
#include "pmqueue.h"
#include "widgets.h"
#include "window.h"

namespace os2pm {
namespace {

struct WindowClass {
  PFNWP proc;
  ULONG style;
  ULONG cbWindowData;
};

std::map<QString, WindowClass>& Classes() {
  static std::map<QString, WindowClass> classes;
  return classes;
}

// A predefined class is a number carried in a pointer, recognised by bits 16 to 31 all being set,
// as in 0xffff0001. It does not point to text, so callers make this test before reading the name
// as a string.
bool IsPreregistered(PCSZ cls) { return (reinterpret_cast<uintptr_t>(cls) & 0xffff0000u) == 0xffff0000u; }

QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

// The outer rectangle of a window in Qt coordinates of its parent (the screen for top-level windows).
QRect OuterRect(const Window* win) {
  QWidget* w = win->widget;
  if (!w) return QRect();
  if (w->isWindow()) {
    // Before it is shown a window has no frame yet: it will be placed as asked.
    if (!w->isVisible() && win->requestedOuter.isValid()) return win->requestedOuter;
    return w->frameGeometry();
  }
  return w->geometry();
}

QMargins FrameMargins(QWidget* w) {
  if (w->isVisible()) {
    QRect outer = w->frameGeometry(), inner = w->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
  }
  // Asking for the id forces Qt to create the native window; until then windowHandle() can be null
  // and there are no margins to ask for.
  w->winId();
  return w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
}

// A frame keeps its title bar reachable on the screen.
QPoint Reachable(QPoint topLeft, QSize size) {
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  const int keep = 48;
  // Some 48 pixels stay on the screen at either side. With an available width of 1920 and a window
  // 400 wide, x is kept between -352 and 1871.
  int x = std::clamp(topLeft.x(), avail.left() - size.width() + keep, avail.right() - keep);
  // The top edge never goes above the available area, since the title bar is there. The inner max
  // keeps the upper bound from falling below the lower one on a very low screen, which std::clamp
  // does not allow.
  int y = std::clamp(topLeft.y(), avail.top(), std::max(avail.top(), avail.bottom() - keep));
  return QPoint(x, y);
}

size_t CopyUtf8(const QByteArray& utf8, LONG cchMax, char* buf) {
  if (!buf || cchMax <= 0) return 0;
  // One byte is kept for the terminator, then the cut moves back to the start of a character. For
  // the bytes 61 C3 A9 and a buffer of 3, n starts at 2, finds the continuation byte A9 and drops
  // to 1, so only the first letter is copied. The result does not count the terminator.
  size_t n = std::min<size_t>(utf8.size(), (size_t)cchMax - 1);
  while (n > 0 && n < (size_t)utf8.size() && (utf8[n] & 0xC0) == 0x80) --n;
  memcpy(buf, utf8.constData(), n);
  buf[n] = 0;
  return n;
}

QString TextOf(Window* win) {
  // The user edits entry fields and combination boxes directly, so their current text is in the
  // widget; win->text would be out of date.
  switch (win->kind) {
    case Kind::Entry:
    case Kind::Combo:
      return ControlText(win);
    default:
      return QString::fromUtf8(win->text.c_str());
  }
}

}  // namespace

void ApplyOuterGeometry(Window* win) {
  QWidget* w = win->widget;
  if (!w || !win->requestedOuter.isValid()) return;
  QMargins m = FrameMargins(w);
  win->usedMargins = m;
  // The request is for the outer size, while Qt sizes the inside: 300 x 200 with margins of 4
  // left, right and bottom and 30 on top gives 292 x 166. Margins larger than the request still
  // leave 1 x 1.
  QSize inner = win->requestedOuter.size().shrunkBy(m).expandedTo(QSize(1, 1));
  // Qt clamps resize() to the minimum and maximum size, so a widget whose two limits are equal
  // changes size only when the limits themselves are moved.
  bool fixed = w->minimumSize() == w->maximumSize() && w->minimumSize() != QSize(0, 0);
  if (fixed) w->setFixedSize(inner);
  else w->resize(inner);
  // A window's position is that of its frame.
  w->move(win->requestedOuter.topLeft());
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

BOOL APIENTRY WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  if (FaultHit("WinRegisterClass")) return FALSE;
  // The test for a predefined class has to come before *pszClassName, because such a value cannot
  // be dereferenced.
  if (!pszClassName || IsPreregistered(pszClassName) || !*pszClassName || !pfnWndProc) return FALSE;
  // Registering a name again replaces the entry. Existing windows are not affected, as
  // WinCreateWindow copies the procedure and style into each window.
  Classes()[QString::fromUtf8(pszClassName)] = WindowClass{pfnWndProc, flStyle, cbWindowData};
  return TRUE;
}

HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                              LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                              PVOID pPresParams) {
  (void)hwndInsertBehind;
  if (!qApp || !OnGuiThread() || !pszClass) return NULLHANDLE;
  Window* parent = Find(hwndParent);
  bool topLevel = hwndParent == HWND_DESKTOP || hwndParent == HWND_OBJECT;
  if (!topLevel && !parent) return NULLHANDLE;
  // An unknown owner does not make creation fail; the window is created without one. An unknown
  // parent does fail, above.
  if (hwndOwner != NULLHANDLE && hwndOwner != HWND_DESKTOP && hwndOwner != HWND_OBJECT && !Find(hwndOwner))
    hwndOwner = NULLHANDLE;

  int parentHeight = hwndParent == HWND_DESKTOP ? ScreenRect().height()
                     : parent && parent->widget  ? parent->widget->height()
                                                 : 0;
  // Here y counts upward from the parent's lower edge, in Qt downward from its top. In a parent
  // 600 high, y = 10 and cy = 100 give a top of 490.
  QRect qtRect(x, parentHeight - (y + cy), cx, cy);
  Window* win = nullptr;
  if (pszClass == WC_FRAME) {
    // WS_VISIBLE is held back in all three branches and acted on at the end, so a window is not
    // shown before WM_CREATE has been answered and its parent frame laid out.
    win = CreateFrame(hwndParent, pszName, flStyle & ~WS_VISIBLE, qtRect, hwndOwner, id,
                      static_cast<const FRAMECDATA*>(pCtlData));
  } else if (IsPreregistered(pszClass)) {
    win = CreateControl(parent, pszClass, pszName, flStyle & ~WS_VISIBLE, qtRect, hwndOwner, id, NULLHANDLE);
  } else {
    auto it = Classes().find(QString::fromUtf8(pszClass));
    if (it == Classes().end()) return NULLHANDLE;
    win = NewWindow(hwndParent == HWND_OBJECT ? Kind::Object : Kind::Client, hwndParent, hwndOwner, id,
                    flStyle & ~WS_VISIBLE);
    win->className = it->first;
    win->proc = it->second.proc;
    win->classStyle = it->second.style;
    win->text = pszName ? pszName : "";
    if (hwndParent != HWND_OBJECT) {
      auto* widget = new PmWidget(win->hwnd, parent ? parent->widget.data() : nullptr);
      AttachWidget(win, widget);
      widget->setAutoFillBackground(true);
      widget->setGeometry(qtRect);
      EnsureBacking(win);
      win->invalid = QRegion(widget->rect());
    }
    // The window procedure may destroy its own window during WM_CREATE, which would leave win
    // dangling. Only the handle is used across the call, and the window is looked up again
    // afterwards. A nonzero answer refuses the creation.
    HWND hwnd = win->hwnd;
    if (WinSendMsg(hwnd, WM_CREATE, (MPARAM)pCtlData, MPVOID)) {
      WinDestroyWindow(hwnd);
      return NULLHANDLE;
    }
    win = Find(hwnd);
    if (!win) return NULLHANDLE;
  }
  if (!win) return NULLHANDLE;
  (void)pPresParams;  // presentation parameters come from dialog templates only
  if (parent && parent->kind == Kind::Frame) LayoutFrame(parent);
  if (flStyle & WS_VISIBLE) WinShowWindow(win->hwnd, TRUE);
  return win->hwnd;
}

BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
  if (!OnGuiThread() || !Find(hwnd)) return FALSE;
  DestroyWindowTree(hwnd);
  return TRUE;
}

BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) {
  // Other threads are answered from the queue's registry, which has its own lock, and not from the
  // window table. Handles from LxCreateQueueWindow count as windows there too.
  if (!OnGuiThread()) return os2pmq::IsRegistered(hwnd);
  return Find(hwnd) ? TRUE : FALSE;
}

HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
  Window* child = FindChild(hwndParent, id);
  return child ? child->hwnd : NULLHANDLE;
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
  Window* win = Find(hwnd);
  if (!win) return NULLHANDLE;
  switch (cmd) {
    case QW_OWNER:
      return win->owner;
    case QW_PARENT:
      return win->parent;
    case QW_TOP:
    case QW_BOTTOM: {
      std::vector<Window*> kids = Children(hwnd);
      if (kids.empty()) return NULLHANDLE;
      // The list runs from the oldest child to the newest, and the newest counts as the top.
      return cmd == QW_TOP ? kids.back()->hwnd : kids.front()->hwnd;
    }
    case QW_NEXT:
    case QW_PREV: {
      std::vector<Window*> sibs = Children(win->parent);
      for (size_t i = 0; i < sibs.size(); ++i) {
        if (sibs[i] != win) continue;
        // Next is below in Z-order, that is created earlier.
        if (cmd == QW_NEXT) return i > 0 ? sibs[i - 1]->hwnd : NULLHANDLE;
        return i + 1 < sibs.size() ? sibs[i + 1]->hwnd : NULLHANDLE;
      }
      return NULLHANDLE;
    }
    default:
      return NULLHANDLE;
  }
}

ULONG APIENTRY WinQueryWindowUShort(HWND hwnd, LONG) {
  Window* win = Find(hwnd);
  return win ? win->id : 0;
}

BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  Window* win = Find(hwnd);
  if (!win || !win->widget) return FALSE;
  QWidget* w = win->widget;
  if (fl & (SWP_SIZE | SWP_MOVE)) {
    QRect outer = OuterRect(win);
    QSize outerSize = (fl & SWP_SIZE) ? QSize(std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)) : outer.size();
    int parentHeight = ParentHeight(win);
    // Without SWP_MOVE a change of height must move the Qt top edge to hold the lower one. A
    // window with top 100 and height 200 ends at 300; at a new height of 150 its top becomes 150.
    // The + 1 is there because QRect::bottom() is top + height - 1.
    QPoint outerTopLeft = outer.topLeft();
    if (fl & SWP_MOVE)
      outerTopLeft = QPoint(x, parentHeight - (y + outerSize.height()));
    else if (fl & SWP_SIZE)
      outerTopLeft = QPoint(outer.left(), outer.bottom() + 1 - outerSize.height());  // the lower left stays
    if (w->isWindow()) {
      // The request is stored first because ApplyOuterGeometry reads it, and OuterRect reports it
      // for as long as the window is hidden.
      win->requestedOuter = QRect(Reachable(outerTopLeft, outerSize), outerSize);
      ApplyOuterGeometry(win);
    } else {
      bool fixed = w->minimumSize() == w->maximumSize() && w->minimumSize() != QSize(0, 0);
      if (fl & SWP_SIZE) {
        if (fixed) w->setFixedSize(outerSize);
        else w->resize(outerSize);
      }
      w->move(outerTopLeft);
    }
  }
  if (fl & SWP_MINIMIZE) w->showMinimized();
  if (fl & SWP_MAXIMIZE) w->showMaximized();
  if (fl & SWP_RESTORE) w->showNormal();
  // Showing comes after hiding, so a call with both flags leaves the window shown. Activation
  // comes last, when the window's visibility is settled.
  if (fl & SWP_HIDE) WinShowWindow(hwnd, FALSE);
  if (fl & SWP_SHOW) WinShowWindow(hwnd, TRUE);
  if (fl & SWP_ZORDER) {
    if (hwndInsertBehind == HWND_BOTTOM) w->lower();
    else RaiseWidget(w);
  }
  if ((fl & SWP_ACTIVATE) && w->isWindow()) {
    RaiseWidget(w);
    w->activateWindow();
  }
  return TRUE;
}

BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  Window* win = Find(hwnd);
  if (!win || !pswp) return FALSE;
  memset(pswp, 0, sizeof *pswp);
  pswp->hwnd = hwnd;
  // A window without a widget, such as an object window, succeeds with position, size and flags
  // all 0.
  if (!win->widget) return TRUE;
  QRect outer = OuterRect(win);
  pswp->x = outer.left();
  // Reverses the flip made at creation: parent height 600, top 490 and height 100 give y = 10.
  pswp->y = ParentHeight(win) - (outer.top() + outer.height());
  pswp->cx = outer.width();
  pswp->cy = outer.height();
  if (win->widget->isMinimized()) pswp->fl |= SWP_MINIMIZE;
  if (win->widget->isMaximized()) pswp->fl |= SWP_MAXIMIZE;
  if (win->widget->isVisible()) pswp->fl |= SWP_SHOW;
  else pswp->fl |= SWP_HIDE;
  return TRUE;
}

BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  Window* win = Find(hwnd);
  if (!win || !prclDest) return FALSE;
  // The rectangle is relative to the window itself, so its lower left is 0,0. For a top-level
  // window the size includes the frame.
  QSize size = win->widget ? OuterRect(win).size() : QSize(0, 0);
  *prclDest = RECTL{0, 0, size.width(), size.height()};
  return TRUE;
}

BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
  Window* win = Find(hwnd);
  if (!win) return FALSE;
  if (fShow) win->style |= WS_VISIBLE;
  else win->style &= ~WS_VISIBLE;
  if (win->widget) {
    if (fShow && win->widget->isWindow()) {
      win->widget->show();
      RaiseWidget(win->widget);
      win->widget->activateWindow();
    } else {
      win->widget->setVisible(fShow);
    }
  }
  return TRUE;
}

BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
  Window* win = Find(hwnd);
  // The widget is asked, not the WS_VISIBLE bit: a child marked visible still gives FALSE while
  // its parent is hidden.
  return win && win->widget && win->widget->isVisible() ? TRUE : FALSE;
}

BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
  Window* win = Find(hwnd);
  if (!win) return FALSE;
  if (fEnable) win->style &= ~WS_DISABLED;
  else win->style |= WS_DISABLED;
  if (win->widget) win->widget->setEnabled(fEnable);
  return TRUE;
}

BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
  Window* win = Find(hwnd);
  // Only the window's own style bit counts, so a child of a disabled parent can still be reported
  // as enabled.
  return win && !(win->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL APIENTRY WinSetFocus(HWND, HWND hwndSetFocus) {
  Window* win = Find(hwndSetFocus);
  if (!win || !win->widget) return FALSE;
  QWidget* w = win->widget;
  if (w->isWindow()) {
    w->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
  } else {
    w->setFocus(Qt::OtherFocusReason);
    // A hidden top-level window is not activated; Qt remembers the focus widget and gives it the
    // focus once the window becomes active.
    if (w->window()->isVisible()) w->window()->activateWindow();
  }
  return TRUE;
}

HWND APIENTRY WinQueryFocus(HWND) {
  // The focus may be on an inner widget without a handle, such as the line edit within an editable
  // combination box, so the search climbs to the nearest ancestor that has one.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (HWND h = HwndFromWidget(w)) return h;
  return NULLHANDLE;
}

HWND APIENTRY WinQueryActiveWindow(HWND) { return HwndFromWidget(QApplication::activeWindow()); }

BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
  Window* win = Find(hwnd);
  if (!win) return FALSE;
  QString text = QString::fromUtf8(pszText ? pszText : "");
  switch (win->kind) {
    case Kind::Frame:
      // The text is kept as given for WinQueryWindowText; only the title goes through DisplayText.
      win->text = text.toStdString();
      if (win->widget) win->widget->setWindowTitle(DisplayText(text, false));
      break;
    case Kind::Static:
    case Kind::Button:
    case Kind::Entry:
    case Kind::Combo:
      SetControlText(win, text);
      break;
    default:
      win->text = text.toStdString();
      break;
  }
  return TRUE;
}

LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  Window* win = Find(hwnd);
  if (!win) {
    // The buffer is terminated even on failure, so a caller that ignores the result still reads an
    // empty string.
    if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = 0;
    return 0;
  }
  return (LONG)CopyUtf8(TextOf(win).toUtf8(), cchBufferMax, pchBuffer);
}

LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
  Window* win = Find(hwnd);
  // Counts UTF-8 bytes without the terminator; a buffer for WinQueryWindowText needs one byte
  // more.
  return win ? (LONG)TextOf(win).toUtf8().size() : 0;
}

BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  return WinSetWindowText(WinWindowFromID(hwndDlg, idItem), pszText);
}

ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText) {
  return (ULONG)WinQueryWindowText(WinWindowFromID(hwndDlg, idItem), lMaxText, pszText);
}

BOOL APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
  char text[16];
  // The same 16 bits print as -1 or 65535 for 0xFFFF. The longest result, -32768, fits the buffer
  // easily.
  if (fSigned)
    snprintf(text, sizeof text, "%d", (int)(SHORT)usValue);
  else
    snprintf(text, sizeof text, "%u", (unsigned)usValue);
  return WinSetDlgItemText(hwndDlg, idItem, text);
}

LONG APIENTRY WinQuerySysValue(HWND, LONG iSysValue) {
  QRect screen = ScreenRect();
  QFontMetrics fm(QApplication::font());
  switch (iSysValue) {
    case SV_CXSCREEN: return screen.width();
    case SV_CYSCREEN: return screen.height();
    // Bar heights follow the application font: a font height of 16 gives 24 for the title bar and
    // 22 for the menu.
    case SV_CYTITLEBAR: return fm.height() + 8;
    case SV_CYMENU: return fm.height() + 6;
    default: return 0;
  }
}

}  // extern "C"
