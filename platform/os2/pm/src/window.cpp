#include "window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <map>

#include "pmcore.h"
#include "pmqueue.h"

namespace os2pm {
namespace {

// Ordered by handle, so iteration follows creation order (the Z and tab order of siblings).
std::map<HWND, std::unique_ptr<Window>>& Table() {
  static std::map<HWND, std::unique_ptr<Window>> table;
  return table;
}

}  // namespace

bool OnGuiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

void RaiseWidget(QWidget* w) {
  if (!w) return;
  if (w->isWindow() && QGuiApplication::platformName() == "offscreen") return;
  w->raise();
}

Window* Find(HWND hwnd) {
  auto& table = Table();
  auto it = table.find(hwnd);
  return it == table.end() ? nullptr : it->second.get();
}

Window* FindByWidget(const QWidget* w) {
  if (!w) return nullptr;
  QVariant v = w->property("os2.hwnd");
  if (!v.isValid()) return nullptr;
  Window* win = Find(v.toUInt());
  return win && win->widget == w ? win : nullptr;
}

Window* NewWindow(Kind kind, HWND parent, HWND owner, ULONG id, ULONG style) {
  auto win = std::make_unique<Window>();
  win->hwnd = os2pmq::RegisterWindow();
  win->kind = kind;
  win->parent = parent;
  win->owner = owner;
  win->id = id;
  win->style = style;
  Window* raw = win.get();
  Table().emplace(raw->hwnd, std::move(win));
  return raw;
}

void AttachWidget(Window* win, QWidget* widget) {
  win->widget = widget;
  widget->setProperty("os2.hwnd", (uint)win->hwnd);
  widget->setProperty("os2.id", (uint)win->id);
  widget->setProperty("os2.class", win->className);
}

std::vector<Window*> Children(HWND parent) {
  std::vector<Window*> out;
  for (auto& [hwnd, win] : Table())
    if (win->parent == parent) out.push_back(win.get());
  return out;
}

static void DestroyRecord(HWND hwnd);

static void DestroyTree(HWND hwnd) {
  Window* win = Find(hwnd);
  if (!win) return;
  if (win->proc) win->proc(hwnd, WM_DESTROY, MPVOID, MPVOID);
  win = Find(hwnd);  // the procedure may have destroyed it already
  if (!win) return;
  for (Window* child : Children(hwnd)) DestroyTree(child->hwnd);
  // Windows it owns go with it, as top-level windows do on the platform.
  std::vector<HWND> owned;
  for (auto& [h, w] : Table())
    if (w->owner == hwnd && (w->parent == HWND_DESKTOP || w->parent == HWND_OBJECT)) owned.push_back(h);
  for (HWND h : owned) DestroyTree(h);
  DestroyRecord(hwnd);
}

static void DestroyRecord(HWND hwnd) {
  auto& table = Table();
  auto it = table.find(hwnd);
  if (it == table.end()) return;
  os2pmq::UnregisterWindow(hwnd);
  std::unique_ptr<Window> win = std::move(it->second);
  table.erase(it);
  if (win->kind == Kind::Frame) ForgetFrame(hwnd);
  // Menus belong to their frame's widget and go with it.
  if (win->widget && win->kind != Kind::Menu) {
    QWidget* w = win->widget;
    w->setProperty("os2.hwnd", QVariant());
    w->hide();
    // Later: the window may be destroyed from inside one of its own widget's signals.
    w->deleteLater();
  }
}

Window* FindChild(HWND parent, ULONG id) {
  for (auto& [hwnd, win] : Table())
    if (win->parent == parent && win->id == id) return win.get();
  return nullptr;
}

void DestroyAll() {
  while (!Table().empty()) {
    HWND first = Table().begin()->first;
    // Destroy from the top of each tree.
    Window* win = Find(first);
    while (win && Find(win->parent)) win = Find(win->parent);
    DestroyTree(win ? win->hwnd : first);
  }
}

int ParentHeight(const Window* win) {
  if (win->parent == HWND_DESKTOP || win->parent == HWND_OBJECT) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
  }
  Window* parent = Find(win->parent);
  if (parent && parent->widget) return parent->widget->height();
  return 0;
}

QRect QtRectFromPm(const Window* win, LONG x, LONG y, LONG cx, LONG cy) {
  return QRect(x, ParentHeight(win) - (y + cy), cx, cy);
}

QString DisplayText(const QString& pmText, bool qtMnemonic) {
  QString out;
  out.reserve(pmText.size());
  for (int i = 0; i < pmText.size(); ++i) {
    QChar c = pmText[i];
    if (c == '~') {
      if (qtMnemonic) out += '&';
      continue;
    }
    if (c == '&' && qtMnemonic) out += '&';
    out += c;
  }
  return out;
}

QWidget* WidgetFromHwnd(HWND hwnd) {
  Window* win = Find(hwnd);
  return win ? win->widget.data() : nullptr;
}

HWND HwndFromWidget(const QWidget* w) {
  Window* win = FindByWidget(w);
  return win ? win->hwnd : NULLHANDLE;
}

void DestroyWindowTree(HWND hwnd) { DestroyTree(hwnd); }

}  // namespace os2pm
