#include "secretedit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "qtdriver.h"
#include "utf8cut.h"

namespace os2pm::qt {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point starting at text[at] and its length in bytes.
char32_t Decode(const std::string& text, size_t at, size_t* length) {
  unsigned char c = text[at];
  size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  n = std::min(n, text.size() - at);
  char32_t cp = n == 1 ? c : c & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  *length = n;
  return cp;
}

}  // namespace

SecretEdit::SecretEdit(HWND hwnd, bool framed, QWidget* parent) : QWidget(parent), hwnd_(hwnd), framed_(framed) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setCursor(Qt::IBeamCursor);
  setAutoFillBackground(false);
}

QSize SecretEdit::sizeHint() const { return QSize(100, fontMetrics().height() + 6); }

void SecretEdit::Select(size_t first, size_t last) {
  Window* win = Find(hwnd_);
  if (!win) return;
  allSelected_ = first == 0 && last >= win->text.size() && !win->text.empty();
  cursor_ = std::min(last, win->text.size());
  while (cursor_ > 0 && cursor_ < win->text.size() && IsContinuation(win->text[cursor_])) --cursor_;
  update();
}

ULONG SecretEdit::Selection() const { return MAKEULONG(allSelected_ ? 0 : cursor_, cursor_); }

void SecretEdit::TextReplaced() {
  Window* win = Find(hwnd_);
  cursor_ = win ? win->text.size() : 0;
  allSelected_ = false;
  update();
}

void SecretEdit::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void SecretEdit::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  allSelected_ = false;
  update();
}

void SecretEdit::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  TextReplaced();  // the cursor to the end, nothing selected
  event->accept();
}

void SecretEdit::keyPressEvent(QKeyEvent* event) {
  Window* win = Find(hwnd_);
  if (!win) return;
  const std::string& text = win->text;
  auto previous = [&](size_t at) {
    if (at == 0) return size_t(0);
    --at;
    while (at > 0 && IsContinuation(text[at])) --at;
    return at;
  };
  auto next = [&](size_t at) {
    if (at >= text.size()) return text.size();
    ++at;
    while (at < text.size() && IsContinuation(text[at])) ++at;
    return at;
  };
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool editable = !win->readOnly;
  switch (event->key()) {
    case Qt::Key_Left:
      cursor_ = allSelected_ ? 0 : previous(cursor_);
      break;
    case Qt::Key_Right:
      cursor_ = allSelected_ ? text.size() : next(cursor_);
      break;
    case Qt::Key_Home:
      cursor_ = 0;
      break;
    case Qt::Key_End:
      cursor_ = text.size();
      break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
      if (!editable) break;
      size_t from = cursor_, to = cursor_;
      if (allSelected_) {
        from = 0;
        to = text.size();
      } else if (event->key() == Qt::Key_Backspace) {
        from = previous(cursor_);
      } else {
        to = next(cursor_);
      }
      if (from != to && EditEntryText(win, from, to - from, {})) cursor_ = from;
      break;
    }
    default: {
      // Copy, cut and paste are refused: no copy of the text goes anywhere.
      if (mods & (Qt::ControlModifier | Qt::AltModifier)) {
        event->ignore();
        return;
      }
      const QString typed = event->text();
      if (typed.isEmpty() || !editable) {
        event->ignore();
        return;
      }
      char32_t c = typed[0].unicode();
      if (typed[0].isHighSurrogate() && typed.size() > 1) c = QChar::surrogateToUcs4(typed[0], typed[1]);
      if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        break;
      }
      char bytes[4];
      size_t n = os2text::Utf8Encode(c, bytes);
      size_t from = allSelected_ ? 0 : cursor_, erase = allSelected_ ? text.size() : 0;
      if (EditEntryText(win, from, erase, std::string_view(bytes, n))) cursor_ = from + n;
      break;
    }
  }
  allSelected_ = false;
  update();
  event->accept();
}

void SecretEdit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.lineWidth = framed_ ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this) : 0;
  frame.midLineWidth = 0;
  frame.state |= QStyle::State_Sunken;
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &p, this);
  Window* win = Find(hwnd_);
  if (!win) return;
  const std::string& text = win->text;
  const bool hidden = win->style & ES_UNREADABLE;
  const QFontMetrics fm = fontMetrics();
  const int margin = framed_ ? 4 : 1;
  QRect area = rect().adjusted(margin, 0, -margin, 0);
  const int baseline = (height() - fm.height()) / 2 + fm.ascent();
  static const QString bullet(QChar(0x25CF));

  // The x of every character boundary, so the cursor can be kept in sight.
  std::vector<int> xs{0};
  std::vector<char32_t> cps;
  for (size_t at = 0; at < text.size();) {
    size_t n;
    char32_t cp = Decode(text, at, &n);
    cps.push_back(cp);
    // One character at a time: no string ever holds more than one of them.
    int w = hidden ? fm.horizontalAdvance(bullet) : fm.horizontalAdvance(QString::fromUcs4(&cp, 1));
    xs.push_back(xs.back() + w);
    at += n;
  }
  size_t cursorIndex = 0;
  for (size_t at = 0; at < cursor_ && at < text.size(); at += 1)
    if (!IsContinuation(text[at])) ++cursorIndex;
  int shift = std::max(0, xs[cursorIndex] - (area.width() - 2));
  p.setClipRect(area);
  const QPalette pal = palette();
  if (allSelected_ && hasFocus())
    p.fillRect(QRect(area.left() - shift, (height() - fm.height()) / 2, xs.back(), fm.height()),
               pal.color(QPalette::Highlight));
  p.setPen(pal.color(allSelected_ && hasFocus() ? QPalette::HighlightedText : QPalette::Text));
  for (size_t i = 0; i < cps.size(); ++i) {
    QPoint at(area.left() + xs[i] - shift, baseline);
    if (hidden) p.drawText(at, bullet);
    else p.drawText(at, QString::fromUcs4(&cps[i], 1));
  }
  std::fill(cps.begin(), cps.end(), 0);
  if (hasFocus() && !allSelected_) {
    int x = area.left() + xs[cursorIndex] - shift;
    p.drawLine(x, (height() - fm.height()) / 2, x, (height() + fm.height()) / 2 - 1);
  }
}

}  // namespace os2pm::qt
