#include "accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenuBar>

#include "qtdriver.h"
#include "secretedit.h"

namespace os2pm::qt {
namespace {

constexpr char kAnnouncedProperty[] = "os2.announced";

bool IsTextStatic(const Window* w) { return w->kind == Kind::Static && (w->style & 0x3f) == SS_TEXT; }
bool IsGroupBox(const Window* w) { return w->kind == Kind::Static && (w->style & 0x3f) == SS_GROUPBOX; }
bool IsIcon(const Window* w) {
  return w->kind == Kind::Static && ((w->style & 0x3f) == SS_ICON || (w->style & 0x3f) == SS_SYSICON);
}

QString Plain(const std::string& pmText) { return DisplayText(pmText, false).simplified(); }

// A static text that names what follows it: one with a mnemonic, or one ending in a colon.
bool IsLabel(const Window* w) {
  if (!IsTextStatic(w) || !(w->style & WS_VISIBLE)) return false;
  QString text = Plain(w->text);
  return !text.isEmpty() && ((w->style & DT_MNEMONIC) || text.endsWith(':'));
}

// The group box a window lies in, if any.
Window* GroupOf(const Window* win) {
  for (Window* g : Children(win->parent)) {
    if (!IsGroupBox(g) || g == win) continue;
    const RECTL &o = g->rect, &r = win->rect;
    if (r.xLeft >= o.xLeft && r.xRight <= o.xRight && r.yBottom >= o.yBottom && r.yTop <= o.yTop) return g;
  }
  return nullptr;
}

// What a label says, without its colon.
QString LabelName(const Window* label) {
  QString text = Plain(label->text);
  while (text.endsWith(':') || text.endsWith(' ')) text.chop(1);
  return text;
}

bool IsField(const Window* w) { return w->kind == Kind::Entry || w->kind == Kind::Combo; }

bool TakesLabel(const Window* w) {
  return w->kind == Kind::Entry || w->kind == Kind::Combo || (IsTextStatic(w) && !IsLabel(w));
}

// The static whose mnemonic moves the focus to win (as the dialog manager does it).
Window* MnemonicLabel(const std::vector<Window*>& siblings, const Window* win) {
  for (size_t i = 0; i < siblings.size(); ++i) {
    const Window* s = siblings[i];
    if (!IsLabel(s) || !(s->style & DT_MNEMONIC) || s->text.find('~') == std::string::npos) continue;
    for (size_t j = i + 1; j < siblings.size(); ++j) {
      if (!CanTakeFocus(siblings[j])) continue;
      if (siblings[j] == win) return siblings[i];
      break;
    }
  }
  return nullptr;
}

// The label just before win in template order; fields of one kind in a row share it.
Window* OrderLabel(const std::vector<Window*>& siblings, const Window* win) {
  auto at = std::find(siblings.begin(), siblings.end(), win);
  while (at != siblings.begin()) {
    --at;
    if (IsLabel(*at)) return *at;
    if ((*at)->kind != win->kind || win->kind == Kind::Static) return nullptr;
  }
  return nullptr;
}

// Any text that can name a field placed beside it.
bool IsCaption(const Window* w) {
  return IsTextStatic(w) && (w->style & WS_VISIBLE) && !Plain(w->text).isEmpty();
}

// The label right above win (overlapping it across) or left of it (on its row), within a
// line or two; nearest first.
Window* PlacedLabel(const std::vector<Window*>& siblings, const Window* win, bool (*isLabel)(const Window*)) {
  const RECTL& r = win->rect;
  Window* best = nullptr;
  LONG bestGap = 0;
  for (Window* s : siblings) {
    if (s == win || !isLabel(s)) continue;
    const RECTL& l = s->rect;
    const LONG line = std::max<LONG>(std::min(l.yTop - l.yBottom, r.yTop - r.yBottom), 1);
    const LONG middle = (l.yTop + l.yBottom) / 2;
    LONG gap = -1;
    if (l.xLeft < r.xRight && l.xRight > r.xLeft && l.yBottom >= r.yTop - 1 && l.yBottom - r.yTop <= line)
      gap = std::max<LONG>(0, l.yBottom - r.yTop);
    else if (middle >= r.yBottom && middle < r.yTop && l.xRight <= r.xLeft + 1 && r.xLeft - l.xRight <= 2 * line)
      gap = std::max<LONG>(0, r.xLeft - l.xRight);
    if (gap >= 0 && (!best || gap < bestGap)) {
      best = s;
      bestGap = gap;
    }
  }
  return best;
}

std::vector<Window*> LabelledBy(Window* label) {
  std::vector<Window*> targets;
  for (Window* w : Children(label->parent))
    if (w != label && LabelOf(w) == label) targets.push_back(w);
  return targets;
}

// Text a reader may be given for a window: never a character of a hidden secret.
QString ShownText(Window* win) {
  QWidget* w = WidgetOf(win);
  if (IsSecret(win)) return w ? static_cast<SecretEdit*>(w)->ShownText() : QString();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->displayText();
  if (win->kind == Kind::Frame) return Plain(win->text);
  if (win->kind == Kind::Client) return DrawnText(win);
  return DisplayText(win->text, false);
}

QAccessible::Role RoleOf(const Window* win) {
  switch (win->kind) {
    case Kind::Frame: return win->isDialog ? QAccessible::Dialog : QAccessible::Window;
    case Kind::Button:
      if (IsRadio(win)) return QAccessible::RadioButton;
      if (IsCheck(win)) return QAccessible::CheckBox;
      return QAccessible::Button;
    case Kind::Entry: return QAccessible::EditableText;
    case Kind::Static:
      if (IsTextStatic(win)) return QAccessible::StaticText;
      if (IsGroupBox(win)) return QAccessible::Grouping;
      if (IsIcon(win)) return QAccessible::Graphic;
      return QAccessible::Client;
    default: return QAccessible::Client;
  }
}

// A client window that a program draws text into reads as that text.
QAccessible::Role RoleOf(const Window* win, bool hasText) {
  return win->kind == Kind::Client && hasText ? QAccessible::StaticText : RoleOf(win);
}

class WindowAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  WindowAccessible(QWidget* widget, HWND hwnd) : QAccessibleWidget(widget), hwnd_(hwnd) {}

  Window* Record() const {
    Window* win = Find(hwnd_);
    return win && WidgetOf(win) == widget() ? win : nullptr;
  }

  bool isValid() const override { return QAccessibleWidget::isValid() && Record(); }
  QAccessible::Role role() const override {
    Window* win = Record();
    return win ? RoleOf(win, win->kind == Kind::Client && !DrawnText(win).isEmpty()) : QAccessible::NoRole;
  }

  QString text(QAccessible::Text t) const override {
    Window* win = Record();
    if (!win) return QString();
    switch (t) {
      case QAccessible::Name: {
        if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
        if (IsField(win)) {
          if (Window* label = LabelOf(win)) return LabelName(label);
          // A field nothing labels is known by its group.
          Window* group = GroupOf(win);
          return group ? Plain(group->text) : QString();
        }
        if (IsTextStatic(win) && IsLabel(win)) return LabelName(win);
        if (IsIcon(win)) return QString();  // its text names a resource
        if (win->kind == Kind::Client) return DrawnText(win).replace('\n', ' ');
        return Plain(win->text);
      }
      case QAccessible::Value:
        if (win->kind == Kind::Entry) return ShownText(win);
        return QString();
      case QAccessible::Accelerator: {
        size_t tilde = win->text.find('~');
        if (tilde == std::string::npos || tilde + 1 >= win->text.size()) return QString();
        return QKeySequence(Qt::ALT).toString(QKeySequence::NativeText) +
               QString::fromStdString(win->text.substr(tilde + 1, 1)).toUpper();
      }
      default:
        return QAccessibleWidget::text(t);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    Window* win = Record();
    if (!win) return s;
    if (win->kind == Kind::Frame && win->isDialog) s.modal = true;
    if (win->kind == Kind::Button) {
      if (IsPushButton(win)) {
        s.defaultButton = win->emphasis;
        s.pressed = win->hilite;
      } else {
        s.checkable = true;
        s.checked = win->check == 1;
        s.checkStateMixed = win->check == 2;
      }
    }
    if (win->kind == Kind::Entry) {
      s.editable = !win->readOnly;
      s.readOnly = win->readOnly;
      s.passwordEdit = IsSecret(win) && (win->style & ES_UNREADABLE);
      s.selectableText = true;
    }
    if (win->kind == Kind::Static) {
      s.focusable = false;
      s.readOnly = true;
    }
    return s;
  }

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> rels;
    Window* win = Record();
    if (!win) return rels;
    auto add = [&](Window* other, QAccessible::Relation rel) {
      if (QWidget* w = WidgetOf(other))
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w)) rels.append({iface, rel});
    };
    if ((match & QAccessible::Label) && TakesLabel(win))
      if (Window* label = LabelOf(win)) add(label, QAccessible::Label);
    if ((match & QAccessible::Labelled) && IsCaption(win))
      for (Window* target : LabelledBy(win)) add(target, QAccessible::Labelled);
    // Buttons in a group box are labelled by it, as Qt labels a group box's children.
    if ((match & QAccessible::Label) && win->kind == Kind::Button && !IsPushButton(win))
      if (Window* group = GroupOf(win)) add(group, QAccessible::Label);
    if ((match & QAccessible::Labelled) && IsGroupBox(win))
      for (Window* w : Children(win->parent))
        if (w->kind == Kind::Button && !IsPushButton(w) && GroupOf(w) == win) add(w, QAccessible::Labelled);
    return rels;
  }

  QColor foregroundColor() const override {
    Window* win = Record();
    if (win && IsTextStatic(win)) return StaticTextColor(win, widget());
    return QAccessibleWidget::foregroundColor();
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    Window* win = Record();
    if (t == QAccessible::TextInterface && win &&
        (win->kind == Kind::Entry || IsTextStatic(win) || win->kind == Kind::Client))
      return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // Buttons are pressed (push buttons) or toggled (radio buttons, check boxes).
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    Window* win = Record();
    if (win && win->kind == Kind::Button && widget()->isEnabled())
      names.prepend(IsPushButton(win) ? pressAction() : toggleAction());
    return names;
  }
  void doAction(const QString& name) override {
    if (name == pressAction() || name == toggleAction()) {
      if (auto* button = qobject_cast<QAbstractButton*>(widget())) button->click();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

  // The text interface: what the window shows, bullets for a hidden secret.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0) return;
    if (auto* edit = qobject_cast<QLineEdit*>(widget()); edit && edit->hasSelectedText()) {
      *start = edit->selectionStart();
      *end = edit->selectionEnd();
    } else if (auto* secret = Secret(); secret && secret->AllSelected()) {
      *end = int(secret->ShownText().size());
    }
  }
  int selectionCount() const override {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) return edit->hasSelectedText() ? 1 : 0;
    if (auto* secret = Secret()) return secret->AllSelected() ? 1 : 0;
    return 0;
  }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) edit->deselect();
    else if (auto* secret = Secret()) secret->Select(0, 0);
  }
  void setSelection(int, int start, int end) override {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) edit->setSelection(start, end - start);
    else if (Window* win = Record(); win && Secret() && start == 0 && end >= int(Secret()->ShownText().size()))
      Secret()->Select(0, win->text.size());
  }
  int cursorPosition() const override {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) return edit->cursorPosition();
    if (auto* secret = Secret()) return secret->CursorIndex();
    return 0;
  }
  void setCursorPosition(int position) override {
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) edit->setCursorPosition(position);
    else if (auto* secret = Secret()) secret->SetCursorIndex(position);
  }
  QString text(int start, int end) const override {
    Window* win = Record();
    if (!win) return QString();
    QString shown = ShownText(win);
    if (start < 0) start = 0;
    if (end < 0 || end > shown.size()) end = int(shown.size());
    return start < end ? shown.mid(start, end - start) : QString();
  }
  int characterCount() const override {
    Window* win = Record();
    return win ? int(ShownText(win).size()) : 0;
  }
  // Screen coordinates of a character as the driver draws it.
  QRect characterRect(int offset) const override {
    Window* win = Record();
    if (!win) return QRect();
    QRect r;
    if (SecretEdit* secret = Secret()) r = secret->CharacterRect(offset);
    else if (IsTextStatic(win)) r = StaticCharacterRect(win, widget(), offset);
    return r.isNull() ? r : r.translated(widget()->mapToGlobal(QPoint(0, 0)));
  }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return QString();
  }

 private:
  SecretEdit* Secret() const {
    Window* win = Record();
    return win && IsSecret(win) ? static_cast<SecretEdit*>(widget()) : nullptr;
  }

  HWND hwnd_;
};


QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  Window* win = FindByWidget(widget);
  if (!win) return nullptr;
  switch (win->kind) {
    case Kind::Menu: return nullptr;  // Qt's menu bar reads well
    case Kind::Combo:
      // Qt's own interface, with its list; only the name is the label's.
      if (widget->accessibleName().isEmpty()) {
        if (Window* label = LabelOf(win)) widget->setAccessibleName(LabelName(label));
        else if (Window* group = GroupOf(win)) widget->setAccessibleName(Plain(group->text));
      }
      return nullptr;
    default:
      // What a reader knows the static to say, for the change events to come.
      if (IsTextStatic(win)) widget->setProperty(kAnnouncedProperty, ShownText(win));
      return new WindowAccessible(widget, win->hwnd);
  }
}

}  // namespace

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

void AttachAccessible(QWidget* widget) {
  if (!QAccessible::isActive()) return;
  // Qt answers for a widget that is being made, before it is a PM window: that answer goes.
  Window* win = FindByWidget(widget);
  if (!win || win->kind == Kind::Menu || win->kind == Kind::Combo) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  if (iface && !dynamic_cast<WindowAccessible*>(iface)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

Window* LabelOf(Window* win) {
  if (!win || !TakesLabel(win)) return nullptr;
  std::vector<Window*> siblings = Children(win->parent);
  if (!IsField(win)) {
    // A static showing a value (a status, a check value) is named by the label beside it.
    if (Window* label = PlacedLabel(siblings, win, IsLabel)) return label;
    return OrderLabel(siblings, win);
  }
  if (Window* label = MnemonicLabel(siblings, win)) return label;
  if (Window* label = OrderLabel(siblings, win)) return label;
  return PlacedLabel(siblings, win, IsCaption);
}

void AnnounceTextChange(QObject* object, const QString& before, const QString& after) {
  if (!QAccessible::isActive() || before == after) return;
  // The changed middle: common head and tail stay.
  int head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  int tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  QString removed = before.mid(head, before.size() - head - tail);
  QString inserted = after.mid(head, after.size() - head - tail);
  if (removed.isEmpty()) {
    QAccessibleTextInsertEvent event(object, head, inserted);
    QAccessible::updateAccessibility(&event);
  } else if (inserted.isEmpty()) {
    QAccessibleTextRemoveEvent event(object, head, removed);
    QAccessible::updateAccessibility(&event);
  } else {
    QAccessibleTextUpdateEvent event(object, head, removed, inserted);
    QAccessible::updateAccessibility(&event);
  }
}

void AnnounceText(Window* win) {
  QWidget* w = WidgetOf(win);
  if (!w || !QAccessible::isActive()) return;
  if (IsSecret(win)) {
    static_cast<SecretEdit*>(w)->Announce();
    return;
  }
  // Qt's line edits and combination boxes report their own changes.
  if (qobject_cast<QLineEdit*>(w) || win->kind == Kind::Combo) return;
  // A text set again as it was (a percentage posted for every chunk) is no news.
  const QString now = ShownText(win);
  const QVariant before = w->property(kAnnouncedProperty);
  if (before.isValid() && before.toString() == now) return;
  w->setProperty(kAnnouncedProperty, now);
  QAccessibleEvent named(w, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
  if (IsTextStatic(win)) AnnounceTextChange(w, before.toString(), now);
}

}  // namespace os2pm::qt
