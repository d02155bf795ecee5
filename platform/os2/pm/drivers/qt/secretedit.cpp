#include "secretedit.h"

#include <QAccessible>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "accessible.h"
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

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0); }

const QChar kBullet(0x25CF);
// Fields that hold no more bytes than this show their whole text, in a smaller font if need be.
constexpr ULONG kFittedLimit = 16;

}  // namespace

SecretEdit::SecretEdit(HWND hwnd, bool framed, QWidget* parent) : QWidget(parent), hwnd_(hwnd), framed_(framed) {
  // Dead keys, compose sequences and input methods commit whole characters here; a hidden
  // text asks them for no prediction, no learning and no shown preedit.
  setAttribute(Qt::WA_InputMethodEnabled, true);
  Qt::InputMethodHints hints = Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
  if (Hidden()) hints |= Qt::ImhHiddenText;
  setInputMethodHints(hints);
  setCursor(Qt::IBeamCursor);
  setAutoFillBackground(false);
}

bool SecretEdit::Hidden() const {
  Window* win = Find(hwnd_);
  return !win || (win->style & ES_UNREADABLE);
}

QString SecretEdit::ShownText() const {
  Window* win = Find(hwnd_);
  if (!win) return QString();
  size_t count = 0;
  for (char c : win->text)
    if (!IsContinuation(c)) ++count;
  if (Hidden()) return QString(qsizetype(count), kBullet);
  return QString::fromStdString(win->text);
}

int SecretEdit::CursorIndex() const {
  Window* win = Find(hwnd_);
  if (!win) return 0;
  int index = 0;
  for (size_t at = 0; at < cursor_ && at < win->text.size(); ++at)
    if (!IsContinuation(win->text[at])) ++index;
  return index;
}

void SecretEdit::SetCursorIndex(int index) {
  Window* win = Find(hwnd_);
  if (!win) return;
  size_t at = 0;
  for (int i = 0; i < index && at < win->text.size(); ++i) {
    ++at;
    while (at < win->text.size() && IsContinuation(win->text[at])) ++at;
  }
  cursor_ = at;
  allSelected_ = false;
  update();
}

void SecretEdit::Announce() {
  if (!QAccessible::isActive()) return;
  QString now = ShownText();
  AnnounceTextChange(this, announced_, now);
  announced_ = now;
  QAccessibleTextCursorEvent moved(this, CursorIndex());
  QAccessible::updateAccessibility(&moved);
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
  Announce();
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
      Insert(&c, 1);
      c = 0;
      event->accept();
      return;
    }
  }
  allSelected_ = false;
  update();
  Announce();
  event->accept();
}

void SecretEdit::Insert(const char32_t* cps, size_t count) {
  Window* win = Find(hwnd_);
  if (!win || win->readOnly || count == 0) return;
  std::string bytes;
  bytes.reserve(4 * count);
  bool refused = false;
  for (size_t i = 0; i < count && !refused; ++i) {
    refused = IsControl(cps[i]);
    char encoded[4];
    size_t n = os2text::Utf8Encode(cps[i], encoded);
    bytes.append(encoded, n);
    std::fill(encoded, encoded + sizeof encoded, 0);
  }
  if (refused) {
    WinAlarm(HWND_DESKTOP, WA_ERROR);
  } else {
    size_t from = allSelected_ ? 0 : cursor_, erase = allSelected_ ? win->text.size() : 0;
    if (EditEntryText(win, from, erase, bytes)) cursor_ = from + bytes.size();
  }
  WipeString(bytes);
  allSelected_ = false;
  update();
  Announce();
}

// Only committed text counts: a preedit is neither shown nor kept, and the field offers the
// input method nothing of what it holds.
void SecretEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString& commit = event->commitString();
  event->accept();
  if (commit.isEmpty()) return;
  std::vector<char32_t> cps;
  cps.reserve(commit.size());
  for (qsizetype i = 0; i < commit.size(); ++i) {
    char32_t c = commit[i].unicode();
    if (commit[i].isHighSurrogate() && i + 1 < commit.size()) {
      c = QChar::surrogateToUcs4(commit[i], commit[i + 1]);
      ++i;
    }
    cps.push_back(c);
  }
  Insert(cps.data(), cps.size());
  std::fill(cps.begin(), cps.end(), 0);
}

QVariant SecretEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled: {
      Window* win = Find(hwnd_);
      return win && !win->readOnly;
    }
    case Qt::ImHints: return int(inputMethodHints());
    case Qt::ImCursorRectangle: return CursorRect();
    case Qt::ImFont: return font();
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor: return QString();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: return 0;
    default: return QWidget::inputMethodQuery(query);
  }
}

SecretEdit::Geometry SecretEdit::Measure(std::vector<char32_t>* cps) const {
  Geometry g;
  g.font = font();
  const int margin = framed_ ? 4 : 1;
  g.area = rect().adjusted(margin, 0, -margin, 0);
  Window* win = Find(hwnd_);
  if (!win) return g;
  const std::string& text = win->text;
  const bool hidden = win->style & ES_UNREADABLE;
  std::vector<char32_t> local;
  std::vector<char32_t>& chars = cps ? *cps : local;
  for (size_t at = 0; at < text.size();) {
    size_t n;
    chars.push_back(Decode(text, at, &n));
    at += n;
  }
  auto measure = [&] {
    const QFontMetrics fm(g.font);
    g.xs.assign(1, 0);
    // One character at a time: no string ever holds more than one of them.
    for (char32_t cp : chars)
      g.xs.push_back(g.xs.back() + (hidden ? fm.horizontalAdvance(kBullet) : fm.horizontalAdvance(QString::fromUcs4(&cp, 1))));
  };
  measure();
  // A field for a few characters (a key word) shows them all: its font gives way first.
  if (win->textLimit <= kFittedLimit) {
    int pixels = QFontInfo(g.font).pixelSize();
    const int least = std::max(6, pixels * 3 / 4);
    while (g.xs.back() > g.area.width() - 2 && pixels > least) {
      g.font.setPixelSize(--pixels);
      measure();
    }
  }
  for (size_t at = 0; at < cursor_ && at < text.size(); ++at)
    if (!IsContinuation(text[at])) ++g.cursorIndex;
  g.shift = std::max(0, g.xs[g.cursorIndex] - (g.area.width() - 2));
  std::fill(local.begin(), local.end(), 0);
  return g;
}

QRect SecretEdit::CharacterRect(int index) const {
  Geometry g = Measure(nullptr);
  if (index < 0 || size_t(index) + 1 >= g.xs.size()) return QRect();
  const QFontMetrics fm(g.font);
  return QRect(g.area.left() + g.xs[index] - g.shift, (height() - fm.height()) / 2, g.xs[index + 1] - g.xs[index],
               fm.height());
}

QRect SecretEdit::CursorRect() const {
  Geometry g = Measure(nullptr);
  const QFontMetrics fm(g.font);
  return QRect(g.area.left() + g.xs[g.cursorIndex] - g.shift, (height() - fm.height()) / 2, 1, fm.height());
}

void SecretEdit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.lineWidth = framed_ ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this) : 0;
  frame.midLineWidth = 0;
  frame.state |= QStyle::State_Sunken;
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &p, this);
  if (!Find(hwnd_)) return;
  const bool hidden = Hidden();
  std::vector<char32_t> cps;
  const Geometry g = Measure(&cps);
  const QFontMetrics fm(g.font);
  p.setFont(g.font);
  const int top = (height() - fm.height()) / 2;
  const int baseline = top + fm.ascent();
  p.setClipRect(g.area);
  const QPalette pal = palette();
  if (allSelected_ && hasFocus())
    p.fillRect(QRect(g.area.left() - g.shift, top, g.xs.back(), fm.height()), pal.color(QPalette::Highlight));
  p.setPen(pal.color(allSelected_ && hasFocus() ? QPalette::HighlightedText : QPalette::Text));
  for (size_t i = 0; i < cps.size(); ++i) {
    QPoint at(g.area.left() + g.xs[i] - g.shift, baseline);
    if (hidden) p.drawText(at, QString(kBullet));
    else p.drawText(at, QString::fromUcs4(&cps[i], 1));
  }
  std::fill(cps.begin(), cps.end(), 0);
  if (hasFocus() && !allSelected_) {
    int x = g.area.left() + g.xs[g.cursorIndex] - g.shift;
    p.drawLine(x, top, x, top + fm.height() - 1);
  }
}

}  // namespace os2pm::qt
