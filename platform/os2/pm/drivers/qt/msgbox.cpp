// The message box: a modal box with a text, an icon and a row of push buttons.
//
// The box runs in os2pm::RunModalLoop, so posted messages keep being handled while it is open.
// The test driver finds the box by its objectName and reads text, title, style and owner from its
// properties; each button is named "mbid.<result>".
#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include <vector>

#include "pmcore.h"
#include "qtdriver.h"
#include <pmwin.h>

namespace {

struct ButtonDef {
  ULONG mbid;
  const char* label;
};

// The buttons of a style, left to right; the default-button flags count in this order.
std::vector<ButtonDef> ButtonsOf(ULONG flStyle) {
  constexpr ButtonDef ok{MBID_OK, "&OK"}, cancel{MBID_CANCEL, "&Cancel"}, retry{MBID_RETRY, "&Retry"},
      abort{MBID_ABORT, "&Abort"}, ignore{MBID_IGNORE, "&Ignore"}, yes{MBID_YES, "&Yes"}, no{MBID_NO, "&No"},
      enter{MBID_ENTER, "&Enter"}, help{MBID_HELP, "&Help"};
  std::vector<ButtonDef> buttons;
  switch (flStyle & 0x000fu) {
    case MB_OKCANCEL: buttons = {ok, cancel}; break;
    case MB_RETRYCANCEL: buttons = {retry, cancel}; break;
    case MB_ABORTRETRYIGNORE: buttons = {abort, retry, ignore}; break;
    case MB_YESNO: buttons = {yes, no}; break;
    case MB_YESNOCANCEL: buttons = {yes, no, cancel}; break;
    case MB_CANCEL: buttons = {cancel}; break;
    case MB_ENTER: buttons = {enter}; break;
    case MB_ENTERCANCEL: buttons = {enter, cancel}; break;
    default: buttons = {ok}; break;
  }
  if (flStyle & MB_HELP) buttons.push_back(help);
  return buttons;
}

// Esc answers Cancel, else No, else the only button; Abort/Retry/Ignore has no escape.
ULONG EscapeResultOf(const std::vector<ButtonDef>& buttons) {
  std::vector<ULONG> answers;
  for (const ButtonDef& b : buttons)
    if (b.mbid != MBID_HELP) answers.push_back(b.mbid);
  for (ULONG wanted : {ULONG(MBID_CANCEL), ULONG(MBID_NO)})
    for (ULONG a : answers)
      if (a == wanted) return a;
  return answers.size() == 1 ? answers.front() : 0;
}

QStyle::StandardPixmap IconOf(ULONG flStyle) {
  switch (flStyle & 0x00f0u) {
    case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION: return QStyle::SP_MessageBoxWarning;
    case MB_ICONASTERISK: return QStyle::SP_MessageBoxInformation;
    case MB_ICONHAND: return QStyle::SP_MessageBoxCritical;
    default: return QStyle::SP_CustomBase;  // no icon
  }
}

class BoxDialog final : public QDialog {
 public:
  BoxDialog(QWidget* parent, ULONG escapeResult) : QDialog(parent), escapeResult_(escapeResult) {}

  ULONG result() const { return result_; }
  void Answer(ULONG mbid) {
    result_ = mbid;
    hide();
  }

 protected:
  // Esc and the window's Close button both arrive here.
  void reject() override {
    if (escapeResult_ != 0) Answer(escapeResult_);
  }

 private:
  ULONG escapeResult_;
  ULONG result_ = 0;
};

QString FromPm(PCSZ text) { return text ? QString::fromUtf8(text) : QString(); }

void PlaceOver(QWidget* box, QWidget* owner) {
  box->adjustSize();
  QRect area;
  if (owner && owner->isVisible())
    area = owner->window()->frameGeometry();
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  if (area.isValid()) box->move(area.center() - box->rect().center());
}

}  // namespace

namespace os2pm::qt {

ULONG MessageBox(HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {

  QWidget* owner = hwndOwner ? os2pm::WidgetFromHwnd(hwndOwner) : nullptr;
  const std::vector<ButtonDef> buttons = ButtonsOf(flStyle);

  // No Qt parent: the owner is disabled while the box is open, and a disabled parent would disable
  // the box too. The owner's window only becomes the box's transient parent.
  QPointer<BoxDialog> box = new BoxDialog(nullptr, EscapeResultOf(buttons));
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  box->setObjectName(QStringLiteral("os2.messagebox"));
  const QString text = FromPm(pszText);
  const QString title = pszCaption ? FromPm(pszCaption) : QStringLiteral("Error");
  box->setProperty("os2.text", text);
  box->setProperty("os2.title", title);
  box->setProperty("os2.style", uint(flStyle));
  box->setProperty("os2.owner", uint(hwndOwner));
  box->setProperty("os2.id", uint(idWindow));
  box->setWindowTitle(title);
  box->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  box->setWindowModality((flStyle & MB_NONMODAL) ? Qt::NonModal : Qt::ApplicationModal);

  auto* column = new QVBoxLayout(box);
  auto* top = new QHBoxLayout;
  column->addLayout(top);
  const QStyle::StandardPixmap icon = IconOf(flStyle);
  if (icon != QStyle::SP_CustomBase) {
    auto* iconLabel = new QLabel(box);
    const int extent = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    iconLabel->setPixmap(box->style()->standardIcon(icon, nullptr, box).pixmap(extent, extent));
    iconLabel->setAlignment(Qt::AlignTop);
    top->addWidget(iconLabel);
  }
  auto* textLabel = new QLabel(text, box);
  textLabel->setTextFormat(Qt::PlainText);
  textLabel->setWordWrap(true);
  // A short text stays on one line; a long one wraps at about 60 characters.
  const QFontMetrics fm = textLabel->fontMetrics();
  int natural = 0;
  for (const QString& line : text.split('\n')) natural = std::max(natural, fm.horizontalAdvance(line) + 2);
  textLabel->setMinimumWidth(std::clamp(natural, fm.averageCharWidth() * 30, fm.averageCharWidth() * 60));
  textLabel->setMaximumWidth(fm.averageCharWidth() * 70);
  top->addWidget(textLabel, 1);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  column->addLayout(row);
  std::vector<QPushButton*> pushButtons;
  for (size_t i = 0; i < buttons.size(); ++i) {
    auto* button = new QPushButton(QString::fromLatin1(buttons[i].label), box);
    button->setObjectName(QStringLiteral("mbid.%1").arg(buttons[i].mbid));
    const ULONG mbid = buttons[i].mbid;
    if (mbid == MBID_HELP) {
      // Help does not end the box: the owner is asked for help.
      button->setAutoDefault(false);
      QObject::connect(button, &QPushButton::clicked, box, [hwndOwner, idWindow] {
        if (hwndOwner) WinSendMsg(hwndOwner, WM_HELP, MPARAM(uintptr_t(idWindow)), MPARAM(uintptr_t(CMDSRC_OTHER)));
      });
    } else {
      QObject::connect(button, &QPushButton::clicked, box, [box = box.data(), mbid] { box->Answer(mbid); });
    }
    row->addWidget(button);
    pushButtons.push_back(button);
  }
  const size_t defaultIndex = (flStyle & 0x0f00u) >> 8;
  QPushButton* defaultButton = pushButtons[defaultIndex < pushButtons.size() ? defaultIndex : 0];
  defaultButton->setDefault(true);
  row->addStretch(1);

  PlaceOver(box, owner);
  os2pm::ModalOwnerLock ownerLock(hwndOwner);
  box->winId();
  if (owner && owner->window()->windowHandle())
    box->windowHandle()->setTransientParent(owner->window()->windowHandle());
  box->show();
  box->activateWindow();
  defaultButton->setFocus(Qt::OtherFocusReason);

  os2pm::RunModalLoop([&box] { return !box || box->result() != 0 || !box->isVisible(); });

  ULONG result = MBID_ERROR;
  if (box) {
    if (box->result() != 0) result = box->result();
    delete box.data();
  }
  return result;
}

}  // namespace os2pm::qt
