// The Qt driver's table: native windows for the core's records, placed, shown and painted.
#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include "accessible.h"
#include "qtdriver.h"
#include "theme.h"
#include "widgets.h"

namespace os2pm::qt {
namespace {

QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

// The margin an entry field draws outside its rectangle (0 for other windows).
int OutsideMargin(const Window* win) { return win->kind == Kind::Entry && (win->style & ES_MARGIN) ? 3 : 0; }

bool IsFixed(const QWidget* w) { return w->minimumSize() == w->maximumSize() && w->minimumSize() != QSize(0, 0); }

QMargins FrameMargins(QWidget* w) {
  if (w->isVisible()) {
    QRect outer = w->frameGeometry(), inner = w->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
  }
  w->winId();
  return w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
}

// A frame keeps its title bar reachable on the screen.
QPoint Reachable(QPoint topLeft, QSize size) {
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  const int keep = 48;
  int x = std::clamp(topLeft.x(), avail.left() - size.width() + keep, avail.right() - keep);
  int y = std::clamp(topLeft.y(), avail.top(), std::max(avail.top(), avail.bottom() - keep));
  return QPoint(x, y);
}

// The outer rectangle of a window in Qt coordinates of its parent (the screen for top-level windows).
QRect OuterRect(const Window* win) {
  QtWindow* q = QtOf(win);
  QWidget* w = q ? q->widget.data() : nullptr;
  if (!w) return QRect();
  if (w->isWindow()) {
    // Before it is shown a window has no frame yet: it will be placed as asked.
    if (!w->isVisible() && q->requestedOuter.isValid()) return q->requestedOuter;
    return w->frameGeometry();
  }
  int m = OutsideMargin(win);
  return w->geometry().adjusted(m, m, -m, -m);
}

void CreateFrame(Window* win) {
  ULONG fcf = win->frameFlags;
  HWND parent = win->parent;
  QWidget* parentWidget = nullptr;
  Qt::WindowFlags flags;
  if (parent == HWND_DESKTOP) {
    bool dialog = (win->style & FS_DLGBORDER) || (fcf & FCF_DLGBORDER);
    flags = (dialog ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    if (fcf & FCF_TITLEBAR) flags |= Qt::WindowTitleHint;
    if (fcf & FCF_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (fcf & FCF_MINBUTTON) flags |= Qt::WindowMinimizeButtonHint;
    if (fcf & FCF_MAXBUTTON) flags |= Qt::WindowMaximizeButtonHint;
  } else {
    parentWidget = WidgetOf(Find(parent));
  }
  auto* widget = new PmWidget(win->hwnd, parentWidget, flags);
  Attach(win, widget);
  widget->setAutoFillBackground(true);
  widget->setWindowTitle(DisplayText(win->text, false));
  widget->setFocusPolicy(Qt::NoFocus);
  widget->setAttribute(Qt::WA_KeyboardFocusChange);
  WatchInput(widget);

  if (parent == HWND_DESKTOP) {
    if (QWidget* ownerWidget = WidgetOf(Find(win->owner))) {
      widget->winId();
      if (QWindow* ownerWindow = ownerWidget->window()->windowHandle())
        widget->windowHandle()->setTransientParent(ownerWindow);
      // A dialog holds its owner as long as it is up (the core disables the owner): the
      // window manager is told so, and keeps it above its owner.
      if (win->isDialog) widget->setWindowModality(Qt::WindowModal);
    }
  }
  if (fcf & FCF_ICON) {
    QIcon icon = IconFromResource(win->hmod, win->resourceId);
    if (!icon.isNull()) {
      widget->setWindowIcon(icon);
      // The program's icon, also for its dialogs and the desktop's task list.
      if (parent == HWND_DESKTOP && QApplication::windowIcon().isNull()) QApplication::setWindowIcon(icon);
    }
  }
  if (Window* bar = FindChild(win->hwnd, FID_MENU); bar && bar->kind == Kind::Menu) BuildMenuBar(win, bar);
  QRect rect = QtRect(win->rect, ParentHeight(win));
  widget->setGeometry(rect);
  if (!(fcf & FCF_SIZEBORDER) && parent == HWND_DESKTOP && !rect.isEmpty()) widget->setFixedSize(rect.size());
  widget->setProperty("os2.fcf", (uint)fcf);
  if (const auto& box = win->messageBox) {
    // Found by the desktop's tools (and the test driver) as a message box.
    widget->setObjectName(QStringLiteral("os2.messagebox"));
    widget->setProperty("os2.text", QString::fromStdString(box->text));
    widget->setProperty("os2.title", QString::fromStdString(win->text));
    widget->setProperty("os2.style", uint(box->style));
    widget->setProperty("os2.owner", uint(box->owner));
    widget->setWindowModality((box->style & MB_NONMODAL) ? Qt::NonModal : Qt::ApplicationModal);
  }
  if (win->isDialog) {
    widget->setProperty("os2.dialog", true);
    widget->setFont(FontFromPresParam(win->dialogFont.c_str()));
    widget->setFixedSize(rect.size());
  }
}

void CreateClient(Window* win) {
  auto* widget = new PmWidget(win->hwnd, WidgetOf(Find(win->parent)));
  Attach(win, widget);
  widget->setAutoFillBackground(true);
  widget->setGeometry(QtRect(win->rect, ParentHeight(win)));
  WatchInput(widget);
}

void CreateControl(Window* win) {
  QWidget* parent = WidgetOf(Find(win->parent));
  QWidget* widget = CreateControlWidget(win, parent);
  if (!widget) return;
  Attach(win, widget);
  if (Window* box = Find(win->parent); box && box->messageBox && win->kind == Kind::Button)
    widget->setObjectName(QStringLiteral("mbid.%1").arg(win->id));
  QRect rect = QtRect(win->rect, ParentHeight(win));
  ULONG style = win->style;
  switch (win->kind) {
    case Kind::Entry: {
      // The margin is drawn outside the field's rectangle.
      const int m = OutsideMargin(win);
      rect.adjust(-m, -m, m, m);
      break;
    }
    case Kind::Combo: {
      // The rectangle includes the list; the box itself sits at its top.
      int h = widget->sizeHint().height();
      if (style & (CBS_DROPDOWN | CBS_DROPDOWNLIST))
        rect = QRect(rect.x(), rect.y(), rect.width(), std::min(h, std::max(rect.height(), h)));
      break;
    }
    default:
      break;
  }
  if (win->kind != Kind::Static) {
    widget->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // A help button leaves the focus where help is asked for.
    if (win->kind == Kind::Button && (style & BS_HELP))
      widget->setFocusPolicy((style & WS_TABSTOP) ? Qt::TabFocus : Qt::NoFocus);
    WatchInput(widget);
  }
  widget->setGeometry(rect);
  // Made without a size (sized later by WinSetWindowPos or its frame), it is not held at 0 by 0.
  if (!rect.isEmpty()) widget->setFixedSize(rect.size());
  if (style & WS_DISABLED) widget->setEnabled(false);
  SyncControl(win);
  widget->setVisible(style & WS_VISIBLE);
}

void DestroyNative(Window* win) {
  QtWindow* q = QtOf(win);
  if (!q) return;
  win->native = nullptr;
  // An action bar belongs to its frame's widget and goes with it; a pull-down or popup whose
  // window goes (a submenu deleted from its menu) goes now, not with the frame.
  if (q->widget && win->kind == Kind::Menu && q->menu == q->widget.data()) {
    q->menu->setProperty("os2.hwnd", QVariant());
    q->menu->deleteLater();
    ++WidgetsToDelete();
  } else if (q->widget && win->kind != Kind::Menu) {
    QWidget* w = q->widget;
    w->setProperty("os2.hwnd", QVariant());
    w->hide();
    // Later: the window may be destroyed from inside one of its own widget's signals.
    w->deleteLater();
    ++WidgetsToDelete();
  }
  delete q;
}

void ShowNative(Window* win, bool show) {
  QWidget* w = WidgetOf(win);
  if (!w) return;
  if (show && w->isWindow()) {
    // Showing activates nothing (SWP_ACTIVATE does), unless the core already made the window
    // active while it was hidden (a dialog whose first control took the focus).
    const bool active = HoldsActivation(win);
    w->setAttribute(Qt::WA_ShowWithoutActivating, !active);
    w->show();
    RaiseWidget(w);
    if (active) w->activateWindow();
  } else {
    w->setVisible(show);
  }
}

// Children keep their place from the parent's lower left: when its height changes (a client
// sized after its controls were made in WM_CREATE) their widgets move with it.
void PlaceChildren(Window* win) {
  for (Window* child : Children(win->hwnd)) {
    QWidget* cw = WidgetOf(child);
    if (!cw || cw->isWindow()) continue;
    const int m = OutsideMargin(child);
    cw->move(QtRect(child->rect, ParentHeight(child)).topLeft() - QPoint(m, m));
  }
}

void SetWindowPos(Window* win, HWND hwndInsertBehind, ULONG fl) {
  QtWindow* q = QtOf(win);
  QWidget* w = q ? q->widget.data() : nullptr;
  if (!w) return;
  if (fl & (SWP_SIZE | SWP_MOVE)) {
    QRect outer = QtRect(win->rect, ParentHeight(win));
    if (w->isWindow()) {
      q->requestedOuter = QRect(Reachable(outer.topLeft(), outer.size()), outer.size());
      ApplyOuterGeometry(win);
    } else {
      int m = OutsideMargin(win);
      QRect r = outer.adjusted(-m, -m, m, m);
      const int heightBefore = w->height();
      if (fl & SWP_SIZE) {
        if (IsFixed(w)) w->setFixedSize(r.size());
        else w->resize(r.size());
      }
      w->move(r.topLeft());
      if (w->height() != heightBefore) PlaceChildren(win);
    }
  }
  if (fl & SWP_MINIMIZE) w->showMinimized();
  if (fl & SWP_MAXIMIZE) w->showMaximized();
  if (fl & SWP_RESTORE) w->showNormal();
  if (fl & SWP_HIDE) ShowNative(win, false);
  if (fl & SWP_SHOW) ShowNative(win, true);
  if (fl & SWP_ZORDER) {
    QWidget* above = hwndInsertBehind == HWND_TOP || hwndInsertBehind == HWND_BOTTOM
                         ? nullptr
                         : WidgetOf(Find(hwndInsertBehind));
    if (hwndInsertBehind == HWND_BOTTOM) w->lower();
    else if (above && !w->isWindow() && above->parentWidget() == w->parentWidget()) w->stackUnder(above);
    else RaiseWidget(w);
  }
  if ((fl & SWP_ACTIVATE) && w->isWindow()) {
    RaiseWidget(w);
    w->activateWindow();
  }
  // The display may have it otherwise than asked (kept reachable on the screen).
  if (w->isWindow()) ReportGeometry(win);
}

void SetParentNative(Window* win) {
  QtWindow* q = QtOf(win);
  QWidget* w = q ? q->widget.data() : nullptr;
  if (!w) return;
  if (win->parent == HWND_DESKTOP) w->setParent(nullptr, Qt::Window);
  else w->setParent(WidgetOf(Find(win->parent)));
  SetWindowPos(win, HWND_TOP, SWP_MOVE | SWP_SIZE | SWP_ZORDER);
  w->setVisible(win->style & WS_VISIBLE);  // a widget given a new parent is hidden
}

void FrameDecorations(const Window* frame, LONG* cx, LONG* cy) {
  QWidget* w = WidgetOf(frame);
  if (!w) return;
  // Known once the window is shown; asking a hidden one would make its native window early.
  const QMargins m = w->isVisible() ? FrameMargins(w) : w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
  *cx = m.left() + m.right();
  *cy = m.top() + m.bottom();
}

LONG MenuBarHeight(Window* bar, LONG cx) {
  QWidget* w = WidgetOf(bar);
  if (!w) return 0;
  const int h = w->heightForWidth(int(cx));
  return h > 0 ? h : w->sizeHint().height();
}

void EnableNative(Window* win, bool enable) {
  if (QWidget* w = WidgetOf(win)) w->setEnabled(enable);
}

void SetFocusNative(Window* win) {
  QWidget* w = WidgetOf(win);
  if (!w) return;
  // The focus is always shown, however it came there.
  w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  w->setFocus(Qt::OtherFocusReason);
  if (w->isWindow()) w->activateWindow();
  else if (w->window()->isVisible()) w->window()->activateWindow();
}

void SetText(Window* win) {
  QWidget* w = WidgetOf(win);
  if (!w) return;
  if (win->kind == Kind::Frame) w->setWindowTitle(DisplayText(win->text, false));
  else SetControlWidgetText(win);
  AnnounceText(win);
}

void SetPresParams(Window* win, const PRESPARAMDEF* params, ULONG count) {
  QWidget* w = WidgetOf(win);
  if (!w) return;
  if (!params) {
    // The parent widget's colours; the core gives the parameters the window keeps again. The
    // font stays: a dialog's comes from its template.
    w->setPalette(QPalette());
    return;
  }
  for (ULONG i = 0; i < count; ++i) {
    switch (params[i].id) {
      case PP_FOREGROUNDCOLOR: {
        QPalette pal = w->palette();
        // Kept where it reads on the control's background, else brought to where it does.
        QColor c = Legible(QColor(QRgb(params[i].ulValue & 0xffffff)), pal.color(QPalette::Window), kTextContrast);
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::ButtonText, c);
        pal.setColor(QPalette::Text, c);
        w->setPalette(pal);
        break;
      }
      case PP_BACKGROUNDCOLOR: {
        QPalette pal = w->palette();
        QColor c{QRgb(params[i].ulValue & 0xffffff)};
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Base, c);
        pal.setColor(QPalette::Button, c);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
        break;
      }
      case PP_FONTNAMESIZE: {
        // Controls have fixed heights laid out for the platform's bitmap fonts, which run smaller
        // than Qt's point sizes: the closest font is the largest whose lines fit the control.
        QFont font = FontFromPresParam(params[i].pszValue);
        const int height = w->height();
        int pixels = QFontInfo(font).pixelSize();
        while (height > 0 && pixels > 6 && QFontMetrics(font).height() > height) font.setPixelSize(--pixels);
        w->setFont(font);
        break;
      }
      default:
        break;
    }
  }
}

void InvalidateNative(Window* win, const RECTL& r) {
  if (QWidget* w = WidgetOf(win)) w->update(QtRect(r, w->height()));
}

void UpdateNative(Window* win) {
  if (QWidget* w = WidgetOf(win)) w->repaint();
}

void RaiseNative(Window* win) { RaiseWidget(WidgetOf(win)); }

// Borders and scroll bars from the style's metrics, never less than PM's thinnest.
LONG StyleMetric(QStyle::PixelMetric metric, int least) {
  return std::max(least, QApplication::style()->pixelMetric(metric));
}

LONG SysValue(LONG index) {
  QRect screen = ScreenRect();
  QFontMetrics fm(QApplication::font());
  switch (index) {
    case SV_CXSCREEN: return screen.width();
    case SV_CYSCREEN: return screen.height();
    case SV_CYTITLEBAR: return fm.height() + 8;
    case SV_CYMENU: return fm.height() + 6;
    case SV_CXBORDER: case SV_CYBORDER: return 1;
    case SV_CXDLGFRAME: case SV_CYDLGFRAME: return StyleMetric(QStyle::PM_DefaultFrameWidth, 2);
    case SV_CXSIZEBORDER: case SV_CYSIZEBORDER: return StyleMetric(QStyle::PM_MdiSubWindowFrameWidth, 3);
    case SV_CXVSCROLL: case SV_CYHSCROLL: case SV_CYVSCROLLARROW: case SV_CXHSCROLLARROW:
      return StyleMetric(QStyle::PM_ScrollBarExtent, 8);
    case SV_CYVSLIDER: case SV_CXHSLIDER: return StyleMetric(QStyle::PM_ScrollBarSliderMin, 8);
    case SV_CXMINMAXBUTTON: case SV_CYMINMAXBUTTON: return fm.height() + 4;
    default: return 0;
  }
}

bool WorkArea(RECTL* area) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  *area = PmRect(screen->availableGeometry(), screen->geometry().height());
  return true;
}

bool FontUnits(const std::string& font, LONG* cxChar, LONG* cyLine) {
  QFontMetrics fm(FontFromPresParam(font.c_str()));
  *cxChar = fm.averageCharWidth();
  *cyLine = fm.height();
  return true;
}

void Alarm(ULONG) { QApplication::beep(); }

DriverFuncs QtDriver() {
  DriverFuncs d;
  d.Init = Init;
  d.Terminate = Terminate;
  d.IsGuiThread = IsGuiThread;
  d.PaintsFromQueue = [] { return false; };  // paint events send WM_PAINT
  d.ProcessEvents = ProcessEvents;
  d.Wake = Wake;
  d.Linger = Linger;
  d.Collect = Collect;
  d.RunOnGuiThread = RunOnGuiThread;
  d.CreateWindow = CreateNative;
  d.DestroyWindow = DestroyNative;
  d.SetWindowPos = SetWindowPos;
  d.FrameDecorations = FrameDecorations;
  d.MenuBarHeight = MenuBarHeight;
  d.EnableWindow = EnableNative;
  d.SetFocus = SetFocusNative;
  d.SetText = SetText;
  d.SyncState = SyncControl;
  d.SetPresParams = SetPresParams;
  d.EnterMenuBar = EnterMenuBar;
  d.SetMenuItem = SetMenuItem;
  d.SetSelection = SetSelection;
  d.DefaultKey = DefaultKey;
  d.LatinLetter = LatinLetter;
  d.Alarm = Alarm;
  d.Invalidate = InvalidateNative;
  d.Update = UpdateNative;
  d.Raise = RaiseNative;
  d.FillRect = FillRect;
  d.DrawBorder = DrawBorder;
  d.DrawText = DrawText;
  d.TextBox = TextBox;
  d.CharString = CharString;
  d.MatchFont = MatchFont;
  d.FontTextWidth = FontTextWidth;
  d.FontCharString = FontCharString;
  d.SyncSysColors = SyncSysColors;
  d.PointerPixels = PointerPixels;
  d.FontMetrics = FontMetrics;
  d.TextWidth = TextWidth;
  d.QueryPointerPos = QueryPointerPos;
  d.SetPointerPos = SetPointerPos;
  d.SetIcon = SetIcon;
  d.SetParent = SetParentNative;
  d.SysValue = SysValue;
  d.WorkArea = WorkArea;
  d.FontUnits = FontUnits;
  d.SetPointer = SetPointer;
  d.LoadPointer = LoadPointer;
  d.FileDialog = FileDialog;
  d.SetCapture = SetCapture;
  d.MenuChanged = MenuChanged;
  d.PopupMenu = PopupMenu;
  d.SetClipboardText = SetClipboardText;
  d.QueryClipboardText = QueryClipboardText;
  d.DestroyPointer = DestroyPointer;
  return d;
}

// The driver is part of the window services' library: it installs itself when that loads.
[[maybe_unused]] const bool installed = [] {
  InstallDriver(QtDriver());
  return true;
}();

}  // namespace

void Attach(Window* win, QWidget* widget) {
  auto* q = new QtWindow;
  q->widget = widget;
  win->native = q;
  widget->setProperty("os2.hwnd", (uint)win->hwnd);
  widget->setProperty("os2.id", (uint)win->id);
  widget->setProperty("os2.class", QString::fromStdString(win->className));
  WatchDrops(widget);
  AttachAccessible(widget);
}

void CreateNative(Window* win) {
  switch (win->kind) {
    case Kind::Frame: CreateFrame(win); break;
    case Kind::Client: CreateClient(win); break;
    case Kind::Static:
    case Kind::Button:
    case Kind::Entry:
    case Kind::Combo:
    case Kind::ListBox:
    case Kind::ScrollBar: CreateControl(win); break;
    case Kind::Menu:
      // An action bar a program makes for its frame; pull-downs are made with their bar.
      if (Window* frame = Find(win->parent); frame && win->id == FID_MENU && frame->kind == Kind::Frame && QtOf(frame))
        BuildMenuBar(frame, win);
      break;
    default: break;
  }
}

void ApplyOuterGeometry(Window* win) {
  QtWindow* q = QtOf(win);
  QWidget* w = q ? q->widget.data() : nullptr;
  if (!w || !q->requestedOuter.isValid()) return;
  QMargins m = FrameMargins(w);
  q->usedMargins = m;
  QSize inner = q->requestedOuter.size().shrunkBy(m).expandedTo(QSize(1, 1));
  if (IsFixed(w)) w->setFixedSize(inner);
  else w->resize(inner);
  // A window's position is that of its frame.
  w->move(q->requestedOuter.topLeft());
}

void EnterMenuBar(Window* frame) {
  auto* bar = qobject_cast<QMenuBar*>(WidgetOf(FindChild(frame->hwnd, FID_MENU)));
  if (!bar) return;
  for (QAction* action : bar->actions()) {
    if (action->isEnabled() && !action->isSeparator()) {
      bar->setActiveAction(action);
      return;
    }
  }
}

void ReportGeometry(Window* win) {
  QWidget* w = WidgetOf(win);
  if (!w || !w->isWindow()) return;
  NativeWindowPos(win->hwnd, PmRect(OuterRect(win), ParentHeight(win)), w->width(), w->height());
}

}  // namespace os2pm::qt
