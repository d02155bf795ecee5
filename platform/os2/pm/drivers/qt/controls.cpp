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
#include "utf8cut.h"
#include "widgets.h"

namespace os2pm::qt {
namespace {

QString TruncateToBytes(const QString& text, ULONG maxBytes) {
  QByteArray utf8 = text.toUtf8();
  return QString::fromUtf8(utf8.left(qsizetype(os2text::Utf8CutLength(utf8.toStdString(), maxBytes))));
}

// Entry field limits count bytes of UTF-8.
class ByteLimitValidator : public QValidator {
 public:
  ByteLimitValidator(HWND hwnd, QObject* parent) : QValidator(parent), hwnd_(hwnd) {}
  // An insertion that does not fit is cut to the room left (a key that does not fit is refused).
  State validate(QString& input, int& pos) const override {
    Window* win = Find(hwnd_);
    if (!win || (ULONG)input.toUtf8().size() <= win->textLimit) return Acceptable;
    const QString old = QString::fromStdString(win->text);
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < input.size() && old[prefix] == input[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < input.size() - prefix &&
           old[old.size() - 1 - suffix] == input[input.size() - 1 - suffix])
      ++suffix;
    QString head = input.left(prefix), tail = input.right(suffix);
    QString inserted = input.mid(prefix, input.size() - prefix - suffix);
    qsizetype room = (qsizetype)win->textLimit - (head + tail).toUtf8().size();
    if (room <= 0) return Invalid;
    QString fitted = TruncateToBytes(inserted, (ULONG)room);
    if (fitted.isEmpty()) return Invalid;
    input = head + fitted + tail;
    pos = (int)(head.size() + fitted.size());
    return Acceptable;
  }
  void fixup(QString& input) const override {
    if (Window* win = Find(hwnd_)) input = TruncateToBytes(input, win->textLimit);
  }

 private:
  HWND hwnd_;
};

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
  if (primary == BS_AUTORADIOBUTTON || primary == BS_RADIOBUTTON) {
    auto* radio = new PmRadioButton(parent);
    radio->setAutoExclusive(false);
    button = radio;
  } else if (primary == BS_AUTOCHECKBOX || primary == BS_CHECKBOX || primary == BS_3STATE || primary == BS_AUTO3STATE) {
    auto* check = new PmCheckBox(parent);
    check->setTristate(primary == BS_3STATE || primary == BS_AUTO3STATE);
    button = check;
  } else {
    auto* push = new QPushButton(parent);
    push->setAutoDefault(false);
    push->setDefault(win->style & BS_DEFAULT);
    button = push;
  }
  SetButtonText(button, win->text);
  QObject::connect(button, &QAbstractButton::clicked, button, [hwnd](bool) { ButtonClicked(hwnd); });
  return button;
}

QWidget* CreateEntry(Window* win, QWidget* parent) {
  HWND hwnd = win->hwnd;
  auto* edit = new QLineEdit(parent);
  edit->setFrame(win->style & ES_MARGIN);
  edit->setValidator(new ByteLimitValidator(hwnd, edit));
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
  if (auto* push = qobject_cast<QPushButton*>(button)) push->setDefault(win->style & BS_DEFAULT);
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

MRESULT EditOp(Window* win, ULONG msg, MPARAM mp1) {
  auto* edit = qobject_cast<QLineEdit*>(WidgetOf(win));
  if (!edit) return 0;
  switch (msg) {
    case EM_SETSEL: {
      int length = (int)edit->text().size();
      int first = std::min<int>(SHORT1FROMMP(mp1), length), last = std::min<int>(SHORT2FROMMP(mp1), length);
      edit->setSelection(first, last - first);
      return (MRESULT)TRUE;
    }
    case EM_QUERYSEL: {
      int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
      return MRFROM2SHORT(start, end);
    }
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
      return 0;
  }
}

}  // namespace os2pm::qt
