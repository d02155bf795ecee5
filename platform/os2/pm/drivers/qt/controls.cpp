// Native widgets of the preregistered controls: they show what the core keeps and report
// what the user does.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QValidator>

#include "qtdriver.h"
#include "secretedit.h"
#include "widgets.h"

namespace os2pm::qt {
namespace {

// What the user types or pastes goes to the core's rule for entry fields (EntryAccepts).
class EntryValidator : public QValidator {
 public:
  EntryValidator(HWND hwnd, QObject* parent) : QValidator(parent), hwnd_(hwnd) {}
  State validate(QString& input, int&) const override {
    Window* win = Find(hwnd_);
    return !win || EntryAccepts(win, input.toStdString()) ? Acceptable : Invalid;
  }

 private:
  HWND hwnd_;
};

// Bytes of UTF-8 before a position of the line edit's text, and back.
size_t BytesBefore(const QString& text, int index) { return size_t(text.left(index).toUtf8().size()); }
int IndexOfByte(const std::string& text, size_t bytes) {
  return int(QString::fromUtf8(text.data(), qsizetype(std::min(bytes, text.size()))).size());
}

void ReportSelection(HWND hwnd, const QLineEdit* edit) {
  const QString text = edit->text();
  int first = edit->cursorPosition(), last = first;
  if (edit->hasSelectedText()) {
    first = edit->selectionStart();
    last = edit->selectionEnd();
  }
  NativeSelectionChanged(hwnd, BytesBefore(text, first), BytesBefore(text, last));
}

// The whole rectangle of a radio button or check box takes clicks, not only its label.
class PmRadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class PmCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The dialog manager matches mnemonics on WM_CHAR: the underline stays, Qt's shortcut goes.
void SetButtonText(QAbstractButton* button, const std::string& pmText) {
  button->setText(DisplayText(pmText, true));
  button->setShortcut(QKeySequence());
}

QWidget* CreateButton(Window* win, QWidget* parent) {
  HWND hwnd = win->hwnd;
  ULONG primary = win->style & BS_PRIMARYSTYLES;
  QAbstractButton* button;
  if (IsRadio(win)) {
    auto* radio = new PmRadioButton(parent);
    radio->setAutoExclusive(false);
    button = radio;
  } else if (IsCheck(win)) {
    auto* check = new PmCheckBox(parent);
    check->setTristate(primary == BS_3STATE || primary == BS_AUTO3STATE);
    button = check;
  } else {
    auto* push = new QPushButton(parent);
    push->setAutoDefault(false);
    push->setDefault(win->emphasis);
    button = push;
  }
  SetButtonText(button, win->text);
  QObject::connect(button, &QAbstractButton::clicked, button, [hwnd](bool) { ButtonClicked(hwnd); });
  return button;
}

QWidget* CreateEntry(Window* win, QWidget* parent) {
  HWND hwnd = win->hwnd;
  if (IsSecret(win)) {
    auto* secret = new SecretEdit(hwnd, win->style & ES_MARGIN, parent);
    secret->TextReplaced();
    return secret;
  }
  auto* edit = new QLineEdit(parent);
  edit->setFrame(win->style & ES_MARGIN);
  edit->setValidator(new EntryValidator(hwnd, edit));
  if (win->style & ES_UNREADABLE) edit->setEchoMode(QLineEdit::Password);
  edit->setReadOnly(win->readOnly);
  if (win->style & ES_RIGHT)
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  else if (win->style & ES_CENTER)
    edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  edit->setText(QString::fromStdString(win->text));
  // Every change the user makes goes to the core, which tells the owner.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [hwnd, edit](const QString& now) {
    NativeTextChanged(hwnd, now.toStdString(), edit->isModified());
  });
  QObject::connect(edit, &QLineEdit::selectionChanged, edit, [hwnd, edit] { ReportSelection(hwnd, edit); });
  QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, [hwnd, edit] { ReportSelection(hwnd, edit); });
  WatchEditMenu(hwnd, edit);
  return edit;
}

QWidget* CreateCombo(Window* win, QWidget* parent) {
  HWND hwnd = win->hwnd;
  auto* combo = new QComboBox(parent);
  combo->setEditable(!(win->style & CBS_DROPDOWNLIST));
  QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                   [hwnd](int index) { NativeListSelect(hwnd, SHORT(index)); });
  if (combo->isEditable())
    QObject::connect(combo, &QComboBox::editTextChanged, combo,
                     [hwnd](const QString& now) { NativeTextChanged(hwnd, now.toStdString(), true); });
  return combo;
}

void SyncButton(Window* win, QAbstractButton* button) {
  QSignalBlocker block(button);
  if (auto* check = qobject_cast<QCheckBox*>(button))
    check->setCheckState(win->check == 2 ? Qt::PartiallyChecked : win->check ? Qt::Checked : Qt::Unchecked);
  else if (button->isCheckable() || qobject_cast<QRadioButton*>(button))
    button->setChecked(win->check != 0);
  if (auto* push = qobject_cast<QPushButton*>(button)) push->setDefault(win->emphasis);
  if (button->isDown() != win->hilite) button->setDown(win->hilite);
}

void SyncCombo(Window* win, QComboBox* combo) {
  QSignalBlocker block(combo);
  bool same = combo->count() == (int)win->listItems.size();
  for (int i = 0; same && i < combo->count(); ++i) same = combo->itemText(i).toStdString() == win->listItems[i];
  if (!same) {
    combo->clear();
    for (const std::string& item : win->listItems) combo->addItem(QString::fromStdString(item));
  }
  int at = win->selection < (SHORT)win->listItems.size() ? win->selection : -1;
  if (combo->currentIndex() != at) combo->setCurrentIndex(at);
  if (combo->isEditable() && combo->currentText().toStdString() != win->text)
    combo->setEditText(QString::fromStdString(win->text));
}

}  // namespace

QWidget* CreateControlWidget(Window* win, QWidget* parent) {
  switch (win->kind) {
    case Kind::Static: {
      auto* w = new PmWidget(win->hwnd, parent);
      w->setAttribute(Qt::WA_TransparentForMouseEvents);
      w->setFocusPolicy(Qt::NoFocus);
      return w;
    }
    case Kind::ListBox:
    case Kind::ScrollBar:
      // The core draws the items and takes the keys and clicks.
      return new PmWidget(win->hwnd, parent);
    case Kind::Button:
      return CreateButton(win, parent);
    case Kind::Entry:
      return CreateEntry(win, parent);
    case Kind::Combo:
      return CreateCombo(win, parent);
    default:
      return nullptr;
  }
}

void SyncControl(Window* win) {
  QWidget* w = WidgetOf(win);
  if (auto* button = qobject_cast<QAbstractButton*>(w)) SyncButton(win, button);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setReadOnly(win->readOnly);
  if (auto* combo = qobject_cast<QComboBox*>(w)) SyncCombo(win, combo);
}

void SetControlWidgetText(Window* win) {
  QWidget* w = WidgetOf(win);
  if (win->kind == Kind::Static) {
    // A status line set for every chunk of a job is painted once with its latest text.
    QtWindow* q = QtOf(win);
    if (w && !q->textUpdatePending && w->isVisible()) {
      q->textUpdatePending = true;
      w->update();
    }
    return;
  }
  if (IsSecret(win)) {
    if (w) static_cast<SecretEdit*>(w)->TextReplaced();
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    QString text = QString::fromStdString(win->text);
    if (edit->text() != text) {
      QSignalBlocker block(edit);
      edit->setText(text);
    }
    return;
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    SyncCombo(win, combo);
    return;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(w)) SetButtonText(button, win->text);
  if (w) w->update();
}

void SetSelection(Window* win) {
  if (auto* secret = IsSecret(win) ? static_cast<SecretEdit*>(WidgetOf(win)) : nullptr) {
    secret->Select(win->selFirst, win->selLast);
    return;
  }
  auto* edit = qobject_cast<QLineEdit*>(WidgetOf(win));
  if (!edit) return;
  const int first = IndexOfByte(win->text, win->selFirst), last = IndexOfByte(win->text, win->selLast);
  QSignalBlocker block(edit);
  edit->setSelection(first, last - first);
}

}  // namespace os2pm::qt
