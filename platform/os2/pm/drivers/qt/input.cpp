// Keys become WM_CHAR: an event filter on every PM widget sends the message to the PM window
// that has the key, and eats the Qt event. A control's class procedure hands the keys it takes
// back to its native widget (DefaultKey), so a subclass sees every key first and can swallow it.
// The mouse capture is a pointer grab of the capture window's widget.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include "qtdriver.h"
#include "secretedit.h"

namespace os2pm::qt {
namespace {

struct KeyInFlight {
  QKeyEvent* event = nullptr;
  QObject* receiver = nullptr;
  HWND hwnd = NULLHANDLE;
  MPARAM mp1 = 0, mp2 = 0;
};

KeyInFlight& InFlight() {
  static KeyInFlight key;
  return key;
}

USHORT VkFromQt(int key) {
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return USHORT(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Escape: return VK_ESC;
    case Qt::Key_Enter: return VK_ENTER;
    case Qt::Key_Return: return VK_NEWLINE;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backtab: return VK_BACKTAB;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PAGEUP;
    case Qt::Key_PageDown: return VK_PAGEDOWN;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Backspace: return VK_BACKSPACE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CTRL;
    case Qt::Key_Alt: return VK_ALT;
    case Qt::Key_AltGr: return VK_ALTGRAF;
    default: return 0;
  }
}

bool IsModifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr;
}

int QtKeyFromVk(USHORT vk) {
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
  switch (vk) {
    case VK_ESC: return Qt::Key_Escape;
    case VK_ENTER: return Qt::Key_Enter;
    case VK_NEWLINE: return Qt::Key_Return;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACKTAB: return Qt::Key_Backtab;
    case VK_SPACE: return Qt::Key_Space;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PAGEUP: return Qt::Key_PageUp;
    case VK_PAGEDOWN: return Qt::Key_PageDown;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_BACKSPACE: return Qt::Key_Backspace;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CTRL: return Qt::Key_Control;
    case VK_ALT: return Qt::Key_Alt;
    case VK_ALTGRAF: return Qt::Key_AltGr;
    default: return 0;
  }
}

// The PM window a key for this object belongs to: the widget's own, or that of the PM widget
// it is part of (the line edit of a combination box).
Window* KeyWindow(QObject* obj) {
  for (QObject* o = obj; o; o = o->parent()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return nullptr;
    if (Window* win = FindByWidget(w)) return win;
    if (w->isWindow()) return nullptr;
  }
  return nullptr;
}

// Shift, Ctrl and Alt go on natively after their WM_CHAR, so an unused one is passed up to the
// parent widgets (where Qt's menu bar looks for Alt alone): the first PM widget has sent it.
bool PassedUp(const QKeyEvent* key, QObject* obj) {
  static const QKeyEvent* lastEvent = nullptr;
  static QPointer<QObject> lastReceiver;
  bool up = false;
  if (key == lastEvent && lastReceiver)
    for (QObject* o = lastReceiver->parent(); o && !up; o = o->parent()) up = o == obj;
  lastEvent = key;
  lastReceiver = obj;
  return up;
}

class KeyFilter : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    KeyInFlight& flight = InFlight();
    if (flight.event == key) return false;  // handed back by DefaultKey
    if (IsModifier(key->key()) && PassedUp(key, obj)) return false;
    Window* win = KeyWindow(obj);
    MPARAM mp1, mp2;
    if (!win || !CharParams(key, &mp1, &mp2)) return false;
    // A key the frame's own widget got belongs to the window the core gave the focus in that
    // frame (its client, a control, the dialog itself); that window's widget handles it natively.
    QObject* receiver = obj;
    if (win->kind == Kind::Frame) {
      Window* focus = Find(FocusWindow());
      Window* top = focus;
      while (top && !IsTopLevel(top)) top = Find(top->parent);
      if (focus && top == win && focus != win) {
        win = focus;
        if (QWidget* w = WidgetOf(focus)) receiver = w;
      } else if (!win->isDialog) {
        if (Window* client = FindChild(win->hwnd, FID_CLIENT)) win = client;
      }
    }
    NativeKey(mp1, mp2);
    KeyInFlight saved = flight;
    flight = KeyInFlight{key, receiver, win->hwnd, mp1, mp2};
    WinSendMsg(win->hwnd, WM_CHAR, mp1, mp2);
    flight = saved;
    // Shift, Ctrl and Alt alone have WM_CHAR too, and go on natively (Alt alone to the menu bar).
    return !IsModifier(key->key());
  }
};

KeyFilter* Filter() {
  static KeyFilter* filter = new KeyFilter(qApp);
  return filter;
}

// A secret field keeps its cursor itself: the core hears where a key left it.
void ReportSecretSelection(HWND hwnd) {
  Window* win = Find(hwnd);
  if (!win || !IsSecret(win)) return;
  if (auto* secret = static_cast<SecretEdit*>(WidgetOf(win))) {
    const ULONG sel = secret->Selection();
    NativeSelectionChanged(hwnd, SHORT1FROMMP(MPFROMLONG(sel)), SHORT2FROMMP(MPFROMLONG(sel)));
  }
}

// The character PM gives with a key that has no printable one.
USHORT ControlCharacter(int key) {
  switch (key) {
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0d;
    case Qt::Key_Escape: return 0x1b;
    case Qt::Key_Backspace: return 0x08;
    default: return 0;
  }
}

// KC_LONEKEY on a release: no other key went down or up since this one went down.
bool LoneRelease(const QKeyEvent* e) {
  static int alone = 0;
  if (e->isAutoRepeat()) return false;
  const bool lone = e->type() == QEvent::KeyRelease && alone == e->key();
  alone = e->type() == QEvent::KeyPress ? e->key() : 0;
  return lone;
}

}  // namespace

bool CharParams(const QKeyEvent* e, MPARAM* mp1, MPARAM* mp2) {
  const int key = e->key();
  const bool lone = LoneRelease(e);
  if (key == Qt::Key_Meta) return false;
  const Qt::KeyboardModifiers mods = e->modifiers();
  USHORT fs = 0;
  if (mods & Qt::ShiftModifier) fs |= KC_SHIFT;
  if (mods & Qt::ControlModifier) fs |= KC_CTRL;
  if (mods & Qt::AltModifier) fs |= KC_ALT;
  if (e->type() == QEvent::KeyRelease) fs |= KC_KEYUP | KC_PREVDOWN;
  else if (e->isAutoRepeat()) fs |= KC_PREVDOWN;
  if (lone) fs |= KC_LONEKEY;
  USHORT vk = VkFromQt(key);
  if (vk) fs |= KC_VIRTUALKEY;
  USHORT ch = 0;
  const QString text = e->text();
  if (!text.isEmpty() && text[0].isPrint()) {
    ch = text[0].unicode();
  } else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    // With Ctrl or Alt the character is the letter pressed.
    ch = USHORT(((fs & KC_SHIFT) ? 'A' : 'a') + (key - Qt::Key_A));
  } else if (key > 0x7f && key <= 0xffff && QChar(key).isLetter()) {
    // Another script's letter (Qt's key is its capital).
    ch = (fs & KC_SHIFT) ? QChar(key).toUpper().unicode() : QChar(key).toLower().unicode();
  } else if (key >= Qt::Key_0 && key <= Qt::Key_9 && (fs & (KC_CTRL | KC_ALT))) {
    ch = USHORT('0' + (key - Qt::Key_0));
  } else {
    ch = ControlCharacter(key);
  }
  if (ch) fs |= KC_CHAR;
  if (!vk && !ch) return false;
  // The hardware scan code: X and Wayland report the evdev code (the PC keyboard's) plus 8.
  const quint32 native = e->nativeScanCode();
  const UCHAR scan = native > 8 && native - 8 < 0x100 ? UCHAR(native - 8) : 0;
  if (scan) fs |= KC_SCANCODE;
  *mp1 = MPFROMSH2CH(fs, 1, scan);
  *mp2 = MPFROM2SHORT(ch, vk);
  return true;
}

void WatchInput(QWidget* widget) {
  widget->installEventFilter(Filter());
  if (auto* combo = qobject_cast<QComboBox*>(widget))
    if (QLineEdit* edit = combo->lineEdit()) edit->installEventFilter(Filter());
}

// Moves anywhere on the screen, with or without a button held, reach the capture window.
void SetCapture(Window* win) {
  static QPointer<QWidget> grabbing;
  if (grabbing) grabbing->releaseMouse();
  grabbing = nullptr;
  QWidget* widget = WidgetOf(win);
  if (!widget || !widget->isVisible()) return;
  widget->grabMouse();
  grabbing = widget;
}

bool DefaultKey(Window* win, MPARAM mp1, MPARAM mp2) {
  const HWND hwnd = win->hwnd;
  QWidget* widget = WidgetOf(win);
  if (!widget) return false;
  KeyInFlight& flight = InFlight();
  if (flight.event && flight.hwnd == win->hwnd && flight.mp1 == mp1 && flight.mp2 == mp2) {
    // The real event goes on to the widget that got it.
    flight.event->setAccepted(true);
    bool used = flight.receiver->event(flight.event) && flight.event->isAccepted();
    ReportSecretSelection(hwnd);
    return used;
  }
  // A WM_CHAR sent by code: the native widget gets the key it describes.
  USHORT fs = SHORT1FROMMP(mp1), ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  int key = (fs & KC_VIRTUALKEY) ? QtKeyFromVk(vk) : 0;
  if (!key && ch) key = QChar(ch).toUpper().unicode();
  Qt::KeyboardModifiers mods;
  if (fs & KC_SHIFT) mods |= Qt::ShiftModifier;
  if (fs & KC_CTRL) mods |= Qt::ControlModifier;
  if (fs & KC_ALT) mods |= Qt::AltModifier;
  QString text = (fs & KC_CHAR) && !(fs & KC_CTRL) ? QString(QChar(ch)) : QString();
  QKeyEvent synthesized((fs & KC_KEYUP) ? QEvent::KeyRelease : QEvent::KeyPress, key, mods, text);
  QObject* target = widget;
  if (auto* combo = qobject_cast<QComboBox*>(widget))
    if (combo->lineEdit() && (fs & KC_CHAR)) target = combo->lineEdit();
  KeyInFlight saved = flight;
  flight = KeyInFlight{&synthesized, target, win->hwnd, mp1, mp2};
  bool used = target->event(&synthesized) && synthesized.isAccepted();
  flight = saved;
  ReportSecretSelection(hwnd);
  return used;
}

}  // namespace os2pm::qt
