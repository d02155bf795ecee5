#include "window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <algorithm>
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
  static double lastOrder = 0;
  win->order = ++lastOrder;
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
  std::stable_sort(out.begin(), out.end(), [](const Window* a, const Window* b) { return a->order < b->order; });
  return out;
}

int OutsideMargin(const Window* win) { return win->kind == Kind::Entry && (win->style & ES_MARGIN) ? 3 : 0; }

void PlaceAmongSiblings(Window* win, HWND hwndInsertBehind) {
  std::vector<Window*> sibs = Children(win->parent);
  std::erase(sibs, win);
  if (sibs.empty()) return;
  size_t at = sibs.size();  // insert before sibs[at]
  if (hwndInsertBehind == HWND_TOP) {
    at = 0;
  } else if (hwndInsertBehind != HWND_BOTTOM) {
    for (size_t i = 0; i < sibs.size(); ++i)
      if (sibs[i]->hwnd == hwndInsertBehind) at = i + 1;
  }
  double before = at > 0 ? sibs[at - 1]->order : sibs.front()->order - 2;
  double after = at < sibs.size() ? sibs[at]->order : sibs.back()->order + 2;
  win->order = (before + after) / 2;
  if (!win->widget || win->widget->isWindow()) return;
  // The tab chain follows the sibling order.
  auto focusable = [](Window* w) { return w->widget && w->widget->focusPolicy() != Qt::NoFocus; };
  Window* prev = nullptr;
  for (size_t i = at; i-- > 0;)
    if (focusable(sibs[i])) { prev = sibs[i]; break; }
  Window* next = nullptr;
  for (size_t i = at; i < sibs.size(); ++i)
    if (focusable(sibs[i])) { next = sibs[i]; break; }
  if (prev) QWidget::setTabOrder(prev->widget, win->widget);
  if (next) QWidget::setTabOrder(win->widget, next->widget);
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
  Window* found = nullptr;
  for (auto& [hwnd, win] : Table())
    if (win->parent == parent && win->id == id && (!found || win->order < found->order)) found = win.get();
  return found;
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
