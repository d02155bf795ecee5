// The preregistered control classes: static, button, entry field, combination box.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <cstring>

#include "widgets.h"
#include "window.h"

namespace os2pm {
namespace {

// Length in bytes of the longest prefix of utf8 that fits maxBytes without splitting a character.
qsizetype Utf8Prefix(const QByteArray& utf8, qsizetype maxBytes) {
  if (utf8.size() <= maxBytes) return utf8.size();
  // The byte at n is the first one left out; if it is a continuation byte, the cut would fall
  // inside a character. For E2 82 AC with room for 2 bytes, n goes from 2 through 1 to 0, so
  // nothing of the character is kept.
  qsizetype n = maxBytes;
  while (n > 0 && (utf8[n] & 0xC0) == 0x80) --n;
  return n;
}

QString TruncateToBytes(const QString& text, ULONG maxBytes) {
  QByteArray utf8 = text.toUtf8();
  return QString::fromUtf8(utf8.left(Utf8Prefix(utf8, maxBytes)));
}

// Entry field limits count bytes of UTF-8.
class ByteLimitValidator : public QValidator {
 public:
  ByteLimitValidator(HWND hwnd, QObject* parent) : QValidator(parent), hwnd_(hwnd) {}
  // An insertion that does not fit is cut to the room left (a key that does not fit is refused).
  State validate(QString& input, int& pos) const override {
    Window* win = Find(hwnd_);
    if (!win || (ULONG)input.toUtf8().size() <= win->textLimit) return Acceptable;
    // The inserted part is found by comparing the old text with the new one: what both share at
    // the start and at the end was there before, and the rest is new. With a limit of 5, pasting
    // XYZ into abcd after b gives abXYZcd; head ab and tail cd leave room for 1 byte, so the text
    // becomes abXcd with the cursor at 3.
    const QString& old = accepted_;
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < input.size() && old[prefix] == input[prefix]) ++prefix;
    // The suffix may not reach into the prefix. When aa becomes aaa the prefix already covers both
    // old letters, so the suffix stays 0 and one inserted letter remains; otherwise letters would
    // be counted twice.
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < input.size() - prefix &&
           old[old.size() - 1 - suffix] == input[input.size() - 1 - suffix])
      ++suffix;
    QString head = input.left(prefix), tail = input.right(suffix);
    QString inserted = input.mid(prefix, input.size() - prefix - suffix);
    qsizetype room = (qsizetype)win->textLimit - (head + tail).toUtf8().size();
    // Invalid makes the line edit drop the change and keep its old text.
    if (room <= 0) return Invalid;
    QString fitted = TruncateToBytes(inserted, (ULONG)room);
    // There can be room for a byte but not for a character: with 1 byte left, a two-byte letter is
    // cut to nothing and refused.
    if (fitted.isEmpty()) return Invalid;
    input = head + fitted + tail;
    pos = (int)(head.size() + fitted.size());
    return Acceptable;
  }
  void fixup(QString& input) const override {
    if (Window* win = Find(hwnd_)) input = TruncateToBytes(input, win->textLimit);
  }
  // The field's text before the change being validated (the line edit holds the new one by then).
  void SetAccepted(const QString& text) { accepted_ = text; }

 private:
  HWND hwnd_;
  QString accepted_;
};

// The whole rectangle of a radio button or check box takes clicks, not only its label.
class PmRadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  // The arrow keys move within the group (Qt would move along the tab chain).
  void keyPressEvent(QKeyEvent* e) override {
    int key = e->key();
    if ((key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) &&
        !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
      Window* win = FindByWidget(this);
      // Only auto radio buttons move. On a plain radio button the arrow key is swallowed as well,
      // so Qt does not move the focus on its own.
      if (win && (win->style & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON)
        MoveInRadioGroup(win, key == Qt::Key_Down || key == Qt::Key_Right);
      e->accept();
      return;
    }
    QRadioButton::keyPressEvent(e);
  }
};

class PmCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

void Notify(HWND hwnd, USHORT code) {
  Window* win = Find(hwnd);
  if (!win) return;
  // The owner handles this message before the call returns and may destroy the control meanwhile.
  // Callers therefore do not touch the window after notifying.
  WinSendMsg(win->owner, WM_CONTROL, MPFROM2SHORT(win->id, code), MPFROMHWND(hwnd));
}

// Auto radio buttons of one group: from a WS_GROUP sibling up to the next one.
std::vector<Window*> RadioGroup(Window* button) {
  std::vector<Window*> siblings = Children(button->parent);
  size_t at = 0;
  while (at < siblings.size() && siblings[at] != button) ++at;
  // Walks back to the nearest sibling with WS_GROUP, the button itself included, or to the first
  // sibling if there is none. With siblings A (WS_GROUP), B, C, D (WS_GROUP) and E, asking for C
  // starts at A and stops before D, which gives A, B, C.
  size_t first = at;
  while (first > 0 && !(siblings[first]->style & WS_GROUP)) --first;
  std::vector<Window*> group;
  for (size_t i = first; i < siblings.size(); ++i) {
    if (i > first && (siblings[i]->style & WS_GROUP)) break;
    // Other controls inside the range, such as a label or a plain radio button, are passed over
    // without ending the group.
    if (siblings[i]->kind == Kind::Button && (siblings[i]->style & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON)
      group.push_back(siblings[i]);
  }
  return group;
}

void CheckInGroup(Window* radio) {
  for (Window* other : RadioGroup(radio)) {
    // setChecked() does not emit clicked, so the buttons cleared here send no BN_CLICKED of their
    // own.
    if (auto* b = qobject_cast<QAbstractButton*>(other->widget.data())) b->setChecked(other == radio);
  }
}

QWidget* CreateButton(Window* win, QWidget* parent, const QString& text) {
  HWND hwnd = win->hwnd;
  ULONG primary = win->style & BS_PRIMARYSTYLES;
  QString display = DisplayText(text, true);
  if (primary == BS_AUTORADIOBUTTON || primary == BS_RADIOBUTTON) {
    auto* radio = new PmRadioButton(display, parent);
    // Qt would otherwise treat all radio buttons with the same parent as one exclusive group and
    // ignore the WS_GROUP borders.
    radio->setAutoExclusive(false);
    QObject::connect(radio, &QAbstractButton::clicked, radio, [hwnd, primary](bool) {
      Window* w = Find(hwnd);
      if (!w) return;
      // Qt has already toggled the button when clicked is emitted. Clicking a checked auto button
      // has thus just unchecked it, and CheckInGroup sets it again; for a plain button the second
      // flip restores the state from before the click.
      if (primary == BS_AUTORADIOBUTTON)
        CheckInGroup(w);
      else if (auto* b = qobject_cast<QAbstractButton*>(w->widget.data()))
        b->setChecked(!b->isChecked());  // a plain radio button leaves its state to the owner
      Notify(hwnd, BN_CLICKED);
    });
    return radio;
  }
  if (primary == BS_AUTOCHECKBOX || primary == BS_CHECKBOX || primary == BS_3STATE || primary == BS_AUTO3STATE) {
    auto* check = new PmCheckBox(display, parent);
    check->setTristate(primary == BS_3STATE || primary == BS_AUTO3STATE);
    QObject::connect(check, &QAbstractButton::clicked, check, [hwnd, primary, check](bool) {
      if (primary == BS_CHECKBOX || primary == BS_3STATE) check->setChecked(!check->isChecked());
      Notify(hwnd, BN_CLICKED);
    });
    return check;
  }
  auto* push = new QPushButton(display, parent);
  // In a dialog Qt would otherwise make a push button the default as soon as it gets the focus;
  // here only BS_DEFAULT and BM_SETDEFAULT decide that.
  push->setAutoDefault(false);
  push->setDefault(win->style & BS_DEFAULT);
  ULONG style = win->style;
  QObject::connect(push, &QAbstractButton::clicked, push, [hwnd, style](bool) {
    // The message is posted, not sent, so the click handler has returned to Qt before the owner
    // acts on it, perhaps by destroying this button. The kind of message comes from the style at
    // creation, and BS_HELP wins over BS_SYSCOMMAND when both are set.
    Window* w = Find(hwnd);
    if (!w) return;
    if (style & BS_HELP)
      WinPostMsg(w->owner, WM_HELP, MPFROMSHORT(w->id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    else if (style & BS_SYSCOMMAND)
      WinPostMsg(w->owner, WM_SYSCOMMAND, MPFROMSHORT(w->id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    else
      WinPostMsg(w->owner, WM_COMMAND, MPFROMSHORT(w->id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
  });
  return push;
}

QWidget* CreateEntry(Window* win, QWidget* parent, const QString& text) {
  HWND hwnd = win->hwnd;
  auto* edit = new QLineEdit(parent);
  edit->setFrame(win->style & ES_MARGIN);
  auto* validator = new ByteLimitValidator(hwnd, edit);
  edit->setValidator(validator);
  if (win->style & ES_UNREADABLE) edit->setEchoMode(QLineEdit::Password);
  if (win->style & ES_READONLY) edit->setReadOnly(true);
  if (win->style & ES_RIGHT)
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  else if (win->style & ES_CENTER)
    edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  // The initial text is set before textChanged is connected, so creating a field sends no
  // EN_CHANGE.
  edit->setText(TruncateToBytes(text, win->textLimit));
  // For the same reason the validator must be given its starting text by hand. Compared with an
  // empty old text, the first insertion would make the whole field look new, and the cut would
  // fall at the end of the text and not in the inserted part.
  validator->SetAccepted(edit->text());
  // Every change, typed or set, tells the owner.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [hwnd, validator](const QString& now) {
    // Updated before the owner hears of the change, since its handler may set the text again and
    // so cause the next validation.
    validator->SetAccepted(now);
    Notify(hwnd, EN_CHANGE);
  });
  return edit;
}

QWidget* CreateCombo(Window* win, QWidget* parent) {
  HWND hwnd = win->hwnd;
  auto* combo = new QComboBox(parent);
  combo->setEditable(!(win->style & CBS_DROPDOWNLIST));
  // The signal follows a change of index by program as well as by the user, so LM_SELECTITEM also
  // notifies the owner. LM_INSERTITEM blocks it.
  QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [hwnd](int) { Notify(hwnd, CBN_LBSELECT); });
  return combo;
}

MRESULT ButtonProc(Window* win, ULONG msg, MPARAM mp1, MPARAM) {
  auto* button = qobject_cast<QAbstractButton*>(win->widget.data());
  if (!button) return 0;
  switch (msg) {
    case BM_QUERYCHECK:
      // Check boxes are asked first because isChecked() cannot tell checked from partially
      // checked. The answer is 0, 1 or 2, the same values BM_SETCHECK takes.
      if (auto* check = qobject_cast<QCheckBox*>(button))
        return MRFROMSHORT(check->checkState() == Qt::Checked ? 1 : check->checkState() == Qt::PartiallyChecked ? 2 : 0);
      return MRFROMSHORT(button->isChecked() ? 1 : 0);
    case BM_SETCHECK: {
      USHORT previous = SHORT1FROMMR(ButtonProc(win, BM_QUERYCHECK, 0, 0));
      USHORT state = SHORT1FROMMP(mp1);
      if (auto* check = qobject_cast<QCheckBox*>(button))
        check->setCheckState(state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
      else
        button->setChecked(state != 0);
      return MRFROMSHORT(previous);
    }
    case BM_CLICK:
      // Runs the same clicked handler as a mouse click, with its change of state and its message
      // to the owner. A disabled button does nothing.
      button->click();
      return 0;
    case BM_QUERYHILITE:
      return MRFROMSHORT(button->isDown());
    case BM_SETHILITE:
      button->setDown(SHORT1FROMMP(mp1));
      return (MRESULT)TRUE;
    case BM_SETDEFAULT:
      if (auto* push = qobject_cast<QPushButton*>(button)) push->setDefault(SHORT1FROMMP(mp1));
      if (SHORT1FROMMP(mp1)) win->style |= BS_DEFAULT; else win->style &= ~BS_DEFAULT;
      return (MRESULT)TRUE;
    default:
      return WinDefWindowProc(win->hwnd, msg, mp1, 0);
  }
}

MRESULT EntryProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* edit = qobject_cast<QLineEdit*>(win->widget.data());
  if (!edit) return 0;
  switch (msg) {
    case EM_SETTEXTLIMIT:
      // The validator looks the limit up at each change, so a new value applies from the next edit
      // on. Text already in the field is not cut here.
      win->textLimit = SHORT1FROMMP(mp1);
      return (MRESULT)TRUE;
    case EM_QUERYCHANGED: {
      bool changed = edit->isModified();
      // Asking resets the flag: a second query gives FALSE until the text is edited again.
      edit->setModified(false);
      return (MRESULT)(uintptr_t)changed;
    }
    case EM_SETSEL: {
      int first = SHORT1FROMMP(mp1), last = SHORT2FROMMP(mp1);
      // The message gives two positions, Qt wants a start and a length: 2 and 5 select 3
      // characters.
      edit->setSelection(first, last - first);
      return (MRESULT)TRUE;
    }
    case EM_QUERYSEL: {
      // Without a selection both halves of the answer are the cursor position, for example 4 and
      // 4.
      int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
      return MRFROM2SHORT(start, end);
    }
    case EM_SETREADONLY: {
      bool previous = edit->isReadOnly();
      edit->setReadOnly(SHORT1FROMMP(mp1));
      return (MRESULT)(uintptr_t)previous;
    }
    case EM_QUERYREADONLY:
      return (MRESULT)(uintptr_t)edit->isReadOnly();
    case EM_CUT:
      edit->cut();
      return (MRESULT)TRUE;
    case EM_COPY:
      edit->copy();
      return (MRESULT)TRUE;
    case EM_PASTE:
      edit->paste();
      return (MRESULT)TRUE;
    case EM_CLEAR:
      edit->del();
      return (MRESULT)TRUE;
    default:
      return WinDefWindowProc(win->hwnd, msg, mp1, mp2);
  }
}

MRESULT ComboProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* combo = qobject_cast<QComboBox*>(win->widget.data());
  if (!combo) return 0;
  // Read as signed, so that special values compare as negative numbers: 0xFFFF becomes -1 and not
  // item 65535.
  auto index = [](MPARAM mp) { return (SHORT)SHORT1FROMMP(mp); };
  switch (msg) {
    case LM_QUERYITEMCOUNT:
      return MRFROMSHORT(combo->count());
    case LM_INSERTITEM: {
      QString text = QString::fromUtf8(static_cast<const char*>(PVOIDFROMMP(mp2)));
      SHORT at = index(mp1);
      // Appending is the default; it also covers an index outside the list.
      int pos = combo->count();
      if (at == LIT_SORTASCENDING || at == LIT_SORTDESCENDING) {
        // Finds the first item that belongs after the new one, which relies on the list being in
        // that order already. Inserting Fig into Apple, Pear ascending passes Apple and stops at
        // Pear, giving position 1. Equal texts go after the existing ones.
        pos = 0;
        while (pos < combo->count()) {
          int cmp = QString::compare(combo->itemText(pos), text, Qt::CaseInsensitive);
          if (at == LIT_SORTASCENDING ? cmp > 0 : cmp < 0) break;
          ++pos;
        }
      } else if (at >= 0 && at < combo->count()) {
        pos = at;
      }
      QSignalBlocker block(combo);  // inserting into an empty box must not select
      int current = combo->currentIndex();
      combo->insertItem(pos, text);
      // The same item stays selected although its index may shift: with item 2 selected, an
      // insertion at 1 makes it item 3. An empty selection stays empty.
      combo->setCurrentIndex(current < 0 ? -1 : (current >= pos ? current + 1 : current));
      return MRFROMSHORT(pos);
    }
    case LM_DELETEITEM: {
      int at = index(mp1);
      // The reply is the number of items left, so a bad index returns the unchanged count.
      if (at < 0 || at >= combo->count()) return MRFROMSHORT(combo->count());
      combo->removeItem(at);
      return MRFROMSHORT(combo->count());
    }
    case LM_DELETEALL:
      combo->clear();
      return (MRESULT)TRUE;
    case LM_SELECTITEM: {
      int at = index(mp1);
      if (at < LIT_NONE || at >= combo->count()) return (MRESULT)FALSE;
      // Deselecting acts only on the selected item or on LIT_NONE, which stands for whatever is
      // selected. Deselecting item 3 while item 1 is selected changes nothing and still returns
      // TRUE.
      if (SHORT1FROMMP(mp2))
        combo->setCurrentIndex(at);
      else if (combo->currentIndex() == at || at == LIT_NONE)
        combo->setCurrentIndex(-1);
      return (MRESULT)TRUE;
    }
    case LM_QUERYSELECTION: {
      int first = index(mp1);
      // An owner that loops over the selection passes the last answer back in. With item 2
      // selected, LIT_FIRST gives 2, and asking again from 2 gives LIT_NONE, which ends the loop.
      int current = combo->currentIndex();
      // Single selection: the selected item follows only LIT_FIRST.
      if (first != LIT_FIRST && current <= first) return MRFROMSHORT((USHORT)LIT_NONE);
      return MRFROMSHORT((USHORT)(current < 0 ? LIT_NONE : current));
    }
    case LM_QUERYITEMTEXTLENGTH: {
      int at = index(mp1);
      if (at < 0 || at >= combo->count()) return MRFROMSHORT((USHORT)LIT_ERROR);
      // Bytes of UTF-8 without the terminator; the buffer for LM_QUERYITEMTEXT needs one more.
      return MRFROMSHORT(combo->itemText(at).toUtf8().size());
    }
    case LM_QUERYITEMTEXT: {
      int at = SHORT1FROMMP(mp1);
      size_t cch = SHORT2FROMMP(mp1);
      char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
      if (!buf || cch == 0) return 0;
      if (at < 0 || at >= combo->count()) {
        buf[0] = 0;
        return 0;
      }
      QByteArray utf8 = combo->itemText(at).toUtf8();
      // The caller's size includes the terminator. For the five bytes 63 61 66 C3 A9 and a size of
      // 5, the limit of 4 would split the last character, so 3 bytes are copied.
      qsizetype n = Utf8Prefix(utf8, cch - 1);
      memcpy(buf, utf8.constData(), n);
      buf[n] = 0;
      return MRFROMSHORT(n);
    }
    case LM_SETITEMTEXT: {
      int at = index(mp1);
      if (at < 0 || at >= combo->count()) return (MRESULT)FALSE;
      combo->setItemText(at, QString::fromUtf8(static_cast<const char*>(PVOIDFROMMP(mp2))));
      return (MRESULT)TRUE;
    }
    case LM_SEARCHSTRING: {
      QString text = QString::fromUtf8(static_cast<const char*>(PVOIDFROMMP(mp2)));
      for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return MRFROMSHORT(i);
      return MRFROMSHORT((USHORT)LIT_NONE);
    }
    case LM_SETTOPINDEX:
      return (MRESULT)TRUE;
    default:
      return WinDefWindowProc(win->hwnd, msg, mp1, mp2);
  }
}

}  // namespace

bool MoveInRadioGroup(Window* radio, bool forward) {
  std::vector<Window*> group = RadioGroup(radio);
  if (group.size() < 2) return false;
  size_t at = 0;
  while (at < group.size() && group[at] != radio) ++at;
  // Skip members that cannot take the focus, wrapping round the group.
  for (size_t step = 1; step < group.size(); ++step) {
    // Going backward adds the group size less the step, so the unsigned index never drops below 0:
    // from member 0 of 4, one step back is (0 + 3) % 4 = 3.
    size_t i = (at + (forward ? step : group.size() - step)) % group.size();
    Window* next = group[i];
    if (!next->widget || !next->widget->isEnabled() || !next->widget->isVisible()) continue;
    next->widget->setFocus(Qt::TabFocusReason);
    // click() is used and not setChecked(), so the rest of the group is cleared and the owner gets
    // BN_CLICKED as for a mouse click.
    if (auto* b = qobject_cast<QAbstractButton*>(next->widget.data())) b->click();
    return true;
  }
  return false;
}

Window* CreateControl(Window* parentWin, PCSZ pszClass, PCSZ pszText, ULONG style, const QRect& qtRect, HWND owner,
                      ULONG id, HMODULE hmod) {
  uintptr_t cls = reinterpret_cast<uintptr_t>(pszClass);
  Kind kind;
  if (pszClass == WC_STATIC) kind = Kind::Static;
  else if (pszClass == WC_BUTTON) kind = Kind::Button;
  else if (pszClass == WC_ENTRYFIELD) kind = Kind::Entry;
  else if (pszClass == WC_COMBOBOX) kind = Kind::Combo;
  else return nullptr;
  // The window comes before its widget because the Create functions read its style and limit, and
  // their signal handlers keep its handle.
  Window* win = NewWindow(kind, parentWin ? parentWin->hwnd : HWND_DESKTOP, owner, id, style);
  // The stored name is the class number in decimal: 0xffff0003 becomes #3.
  win->className = QString("#%1").arg(cls & 0xffff);
  win->hmod = hmod;
  QString text = QString::fromUtf8(pszText ? pszText : "");
  win->text = text.toStdString();
  QWidget* parent = parentWin ? parentWin->widget.data() : nullptr;
  QWidget* widget = nullptr;
  QRect rect = qtRect;
  switch (kind) {
    case Kind::Static: {
      auto* w = new PmWidget(win->hwnd, parent);
      // Mouse events pass through to the parent, as if the label were not there.
      w->setAttribute(Qt::WA_TransparentForMouseEvents);
      w->setFocusPolicy(Qt::NoFocus);
      widget = w;
      break;
    }
    case Kind::Button:
      widget = CreateButton(win, parent, text);
      break;
    case Kind::Entry:
      widget = CreateEntry(win, parent, text);
      // The margin is drawn outside the field's rectangle.
      if (style & ES_MARGIN) rect.adjust(-3, -3, 3, 3);
      break;
    case Kind::Combo: {
      widget = CreateCombo(win, parent);
      // The rectangle includes the list; the box itself sits at its top.
      int h = widget->sizeHint().height();
      // For both drop-down styles the height comes out as the size hint whatever was asked: with a
      // hint of 24, a rectangle 100 high becomes 24 high at the same top.
      if (style & (CBS_DROPDOWN | CBS_DROPDOWNLIST)) rect = QRect(rect.x(), rect.y(), rect.width(), std::min(h, std::max(rect.height(), h)));
      break;
    }
    default:
      break;
  }
  AttachWidget(win, widget);
  // Without WS_TABSTOP the Tab key skips the control, but a click still gives it the focus.
  if (kind != Kind::Static) widget->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  // A help button leaves the focus where help is asked for.
  if (kind == Kind::Button && (style & BS_HELP)) widget->setFocusPolicy((style & WS_TABSTOP) ? Qt::TabFocus : Qt::NoFocus);
  widget->setGeometry(rect);
  // Pins the size against Qt. This is the case WinSetWindowPos recognises by equal minimum and
  // maximum sizes, where it moves the limits and does not call resize().
  widget->setFixedSize(rect.size());
  if (style & WS_DISABLED) widget->setEnabled(false);
  if (kind == Kind::Static) EnsureBacking(win);
  widget->setVisible(style & WS_VISIBLE);
  return win;
}

QString ControlText(Window* win) {
  if (auto* edit = qobject_cast<QLineEdit*>(win->widget.data())) return edit->text();
  if (auto* combo = qobject_cast<QComboBox*>(win->widget.data())) return combo->currentText();
  return QString::fromUtf8(win->text.c_str());
}

void SetControlText(Window* win, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(win->widget.data())) {
    QString limited = TruncateToBytes(text, win->textLimit);
    // QLineEdit emits textChanged only when the text differs. In that case the handler from
    // CreateEntry notifies the owner; for equal text it has to be done here.
    if (edit->text() == limited) {
      // The platform notifies even when the text is set to what it was.
      Notify(win->hwnd, EN_CHANGE);
      return;
    }
    edit->setText(limited);
    return;
  }
  if (auto* combo = qobject_cast<QComboBox*>(win->widget.data())) {
    if (combo->isEditable()) {
      combo->setEditText(text);
    } else {
      // A drop-down list can only show one of its items, so the text selects the item that matches
      // exactly, case included. Without a match the selection stays as it was.
      int at = combo->findText(text);
      if (at >= 0) combo->setCurrentIndex(at);
    }
    return;
  }
  win->text = text.toStdString();
  // win->text keeps the string as given, while the button shows what DisplayText makes of it.
  if (auto* button = qobject_cast<QAbstractButton*>(win->widget.data())) button->setText(DisplayText(text, true));
  if (win->widget) win->widget->update();
}

MRESULT ControlProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (win->kind) {
    case Kind::Button:
      return ButtonProc(win, msg, mp1, mp2);
    case Kind::Entry:
      return EntryProc(win, msg, mp1, mp2);
    case Kind::Combo:
      return ComboProc(win, msg, mp1, mp2);
    default:
      return WinDefWindowProc(win->hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2pm
