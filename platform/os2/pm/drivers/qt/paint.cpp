// Drawing into a window's backing pixels with QPainter, and showing them.
#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <algorithm>

#include <pmgpi.h>
#include "colors.h"
#include "qtdriver.h"
#include "theme.h"

namespace os2pm::qt {
namespace {

QColor Fixed(LONG color) {
  static const QRgb table[16] = {0xffffff, 0x0000ff, 0xff0000, 0xff00ff, 0x00ff00, 0x00ffff, 0xffff00, 0x000000,
                                 0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xcccccc};
  return QColor(table[color]);
}

QFont FontOf(const Window* win) {
  QWidget* w = WidgetOf(win);
  return w ? w->font() : QApplication::font();
}

int AlignmentOf(ULONG fl) {
  int flags = (fl & DT_CENTER) ? Qt::AlignHCenter : (fl & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  flags |= (fl & DT_VCENTER) ? Qt::AlignVCenter : (fl & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  if (fl & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  return flags;
}

bool IsSingleLine(const Window* win) { return (win->style & 0x3f) == SS_TEXT && !(win->style & DT_WORDBREAK); }

}  // namespace

QFont StaticTextFont(const Window* win, const QWidget* widget) {
  QFont font = widget->font();
  if (!IsSingleLine(win)) return font;
  // A line that fits its control in PM's dialog font fits here too: where this font's wider
  // figures would cut it, the font gives way (to three quarters of its size at most).
  const QString shown = DisplayText(win->text, false);
  const int width = widget->width();
  int pixels = QFontInfo(font).pixelSize();
  const int least = std::max(6, pixels * 3 / 4);
  while (pixels > least && QFontMetrics(font).horizontalAdvance(shown) > width) font.setPixelSize(--pixels);
  return font;
}

QRect StaticCharacterRect(const Window* win, const QWidget* widget, int index) {
  const QString shown = DisplayText(win->text, false);
  if (!IsSingleLine(win) || index < 0 || index >= shown.size()) return QRect();
  const QFontMetrics fm(StaticTextFont(win, widget));
  const int flags = AlignmentOf(win->style);
  const QRect r = widget->rect();
  const int advance = fm.horizontalAdvance(shown);
  int x = (flags & Qt::AlignHCenter) ? (r.width() - advance) / 2 : (flags & Qt::AlignRight) ? r.width() - advance : 0;
  int y = (flags & Qt::AlignVCenter) ? (r.height() - fm.height()) / 2 : (flags & Qt::AlignBottom) ? r.height() - fm.height() : 0;
  x += fm.horizontalAdvance(shown.left(index));
  return QRect(x, y, fm.horizontalAdvance(shown.mid(index, 1)), fm.height());
}

namespace {

// A static's background: its presentation parameter, its own or inherited, else the palette's.
QColor StaticBackColor(const Window* win, const QWidget* widget, bool* fromParams = nullptr) {
  ULONG rgb = 0;
  const bool given = PresColor(win, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, &rgb);
  if (fromParams) *fromParams = given;
  return given ? QColor(QRgb(rgb)) : widget->palette().color(QPalette::Window);
}

}  // namespace

QColor StaticTextColor(const Window* win, const QWidget* widget) {
  const QPalette pal = widget->palette();
  ULONG rgb = 0;
  if (!PresColor(win, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, &rgb)) return pal.color(QPalette::WindowText);
  // The program's colour (a status line's green) as long as it reads on this background.
  return Legible(QColor(QRgb(rgb)), StaticBackColor(win, widget), kTextContrast);
}

namespace {

// GPI text in the colour asked for, where it reads on the background it is drawn on.
QColor TextColor(LONG color, LONG back, const QWidget* w) {
  if (back == CLR_DEFAULT) back = CLR_BACKGROUND;
  return Legible(ColorFromPm(color, w), ColorFromPm(back, w), kTextContrast);
}

QIcon SystemIcon(QWidget* widget, ULONG sptr) {
  QStyle::StandardPixmap which;
  switch (sptr) {
    case SPTR_ICONQUESTION: which = QStyle::SP_MessageBoxQuestion; break;
    case SPTR_ICONWARNING: which = QStyle::SP_MessageBoxWarning; break;
    case SPTR_ICONINFORMATION: which = QStyle::SP_MessageBoxInformation; break;
    case SPTR_ICONERROR: which = QStyle::SP_MessageBoxCritical; break;
    default: return QApplication::windowIcon();
  }
  return widget->style()->standardIcon(which, nullptr, widget);
}

void PaintStatic(Window* win, QWidget* widget, QPainter& p) {
  ULONG type = win->style & 0x3f;
  const QPalette pal = widget->palette();
  QColor fore = StaticTextColor(win, widget);
  QString text = QString::fromStdString(win->text);
  QRect r = widget->rect();
  switch (type) {
    case SS_TEXT: {
      ULONG st = win->style;
      int flags = AlignmentOf(st);
      if (st & DT_MNEMONIC) {
        flags |= Qt::TextShowMnemonic;
        text = DisplayText(win->text, true);
      }
      if (st & DT_HALFTONE) fore = pal.color(QPalette::Disabled, QPalette::WindowText);
      bool backGiven = false;
      const QColor back = StaticBackColor(win, widget, &backGiven);
      if (backGiven) p.fillRect(r, back);
      p.setPen(fore);
      p.setFont(StaticTextFont(win, widget));
      p.drawText(r, flags, text);
      break;
    }
    case SS_GROUPBOX: {
      QFontMetrics fm(widget->font());
      QString shown = DisplayText(win->text, false);
      int top = fm.height() / 2;
      p.setPen(pal.color(QPalette::Mid));
      p.drawRect(r.adjusted(0, top, -1, -1));
      if (!shown.isEmpty()) {
        QRect label(fm.averageCharWidth(), 0, fm.horizontalAdvance(shown) + 4, fm.height());
        p.fillRect(label, pal.color(QPalette::Window));
        p.setPen(fore);
        p.drawText(label, Qt::AlignCenter, shown);
      }
      break;
    }
    case SS_FGNDRECT:
      p.fillRect(r, fore);
      break;
    case SS_BKGNDRECT:
      p.fillRect(r, pal.color(QPalette::Window));
      break;
    case SS_HALFTONERECT:
      p.fillRect(r, pal.color(QPalette::Mid));
      break;
    case SS_FGNDFRAME:
    case SS_BKGNDFRAME:
    case SS_HALFTONEFRAME:
      p.setPen(type == SS_FGNDFRAME ? fore : type == SS_BKGNDFRAME ? pal.color(QPalette::Window) : pal.color(QPalette::Mid));
      p.drawRect(r.adjusted(0, 0, -1, -1));
      break;
    case SS_ICON:
    case SS_SYSICON: {
      // "#1" names pointer resource 1 of the dialog's module, or system pointer 1.
      ULONG id = text.startsWith('#') ? text.mid(1).toUInt() : 0;
      QIcon icon = type == SS_SYSICON ? SystemIcon(widget, id) : IconFromResource(win->hmod, id);
      if (!icon.isNull()) {
        QSize s = r.size();
        QList<QSize> sizes = icon.availableSizes();
        QSize best = sizes.isEmpty() ? s : sizes.first();
        for (const QSize& size : sizes)
          if (size.width() <= s.width() && size.height() <= s.height() && size.width() > best.width()) best = size;
        QPixmap pm = icon.pixmap(best);
        p.drawPixmap(QRect(QPoint(0, 0), pm.size().boundedTo(s)), pm);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

QColor ColorFromPm(LONG color, const QWidget* widget) {
  const QPalette pal = widget ? widget->palette() : QApplication::palette();
  switch (color) {
    case CLR_WHITE: return Qt::white;
    case CLR_BLACK: return Qt::black;
    case CLR_DEFAULT: return pal.color(QPalette::WindowText);
    case CLR_BACKGROUND: return pal.color(QPalette::Window);
    case CLR_NEUTRAL: return pal.color(QPalette::WindowText);
    default:
      break;
  }
  // The core's system colours, which the theme fills from the palette (theme.cpp).
  if (IsSysColor(color)) return QColor(QRgb(SysColor(color)));
  if (color >= 1 && color <= 15) return Fixed(color);
  if (color > 15) return QColor(QRgb(color & 0xffffff));  // an RGB value
  return pal.color(QPalette::WindowText);
}

QImage& ImageOf(Window* win, Pixels& px) {
  auto wrap = [&px] {
    return QImage(reinterpret_cast<uchar*>(px.data.data()), px.cx, px.cy, px.cx * 4,
                  QImage::Format_ARGB32_Premultiplied);
  };
  QtWindow* q = QtOf(win);
  if (!q || &px != &win->backing) {
    static QImage other;
    other = wrap();
    return other;
  }
  if (q->backing.constBits() != reinterpret_cast<const uchar*>(px.data.data()) || q->backing.width() != px.cx ||
      q->backing.height() != px.cy)
    q->backing = wrap();
  return q->backing;
}

namespace {

// What a program draws into its own pixels is remembered where it is, a later text in its
// place replacing it, so a reader can be told what the window shows.
void RememberText(Window* win, Pixels& px, const QRect& box, const QString& text) {
  QtWindow* q = QtOf(win);
  if (!q || &px != &win->backing) return;
  auto& drawn = q->drawnText;
  drawn.erase(std::remove_if(drawn.begin(), drawn.end(), [&](const auto& d) { return d.first.intersects(box); }),
              drawn.end());
  if (!text.trimmed().isEmpty()) drawn.emplace_back(box, text);
}

}  // namespace

QString DrawnText(const Window* win) {
  QtWindow* q = QtOf(win);
  if (!q) return QString();
  auto drawn = q->drawnText;
  std::sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) {
    return a.first.top() != b.first.top() ? a.first.top() < b.first.top() : a.first.left() < b.first.left();
  });
  QStringList lines;
  for (const auto& d : drawn) lines << d.second;
  return lines.join('\n');
}

void PaintNative(Window* win, QWidget* widget, const QRect& exposed) {
  if (QtWindow* q = QtOf(win)) q->textUpdatePending = false;
  EnsureBacking(win, widget->width(), widget->height());
  // A window painted whole draws all its text anew.
  if (QtWindow* q = QtOf(win); q && win->invalid.xLeft <= 0 && win->invalid.yBottom <= 0 &&
                                win->invalid.xRight >= widget->width() && win->invalid.yTop >= widget->height())
    q->drawnText.clear();
  win = BeginNativePaint(win->hwnd);
  if (!win) return;
  QPainter p(widget);
  p.setClipRect(exposed);
  if (win->kind == Kind::Static) PaintStatic(win, widget, p);
  p.drawImage(0, 0, ImageOf(win, win->backing));
  EndNativePaint(win);
}

void FillRect(Window* win, Pixels& px, const RECTL& r, LONG color) {
  QImage& image = ImageOf(win, px);
  QPainter p(&image);
  p.fillRect(QtRect(r, px.cy), ColorFromPm(color, WidgetOf(win)));
}

void DrawBorder(Window* win, Pixels& px, const RECTL& rect, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd) {
  QImage& image = ImageOf(win, px);
  QRect r = QtRect(rect, px.cy);
  QWidget* w = WidgetOf(win);
  QColor fore = ColorFromPm(clrFore, w), back = ColorFromPm(clrBack, w);
  // Raised: light (background colour) on the top and left, dark (foreground) on the bottom and right.
  QColor topLeft = fore, bottomRight = fore;
  if (flCmd & DB_RAISED) topLeft = back;
  if (flCmd & DB_DEPRESSED) bottomRight = back;
  QPainter p(&image);
  if (flCmd & DB_INTERIOR) p.fillRect(r.adjusted(cx, cy, -cx, -cy), back);
  cx = std::min<LONG>(cx, r.width());
  cy = std::min<LONG>(cy, r.height());
  p.fillRect(QRect(r.left(), r.top(), r.width(), cy), topLeft);
  p.fillRect(QRect(r.left(), r.top(), cx, r.height()), topLeft);
  p.fillRect(QRect(r.left(), r.bottom() - cy + 1, r.width(), cy), bottomRight);
  p.fillRect(QRect(r.right() - cx + 1, r.top(), cx, r.height()), bottomRight);
}

void DrawText(Window* win, Pixels& px, const RECTL& rect, const std::string& text, LONG clrFore, LONG clrBack,
              ULONG flCmd) {
  QImage& image = ImageOf(win, px);
  QRect r = QtRect(rect, px.cy);
  QWidget* w = WidgetOf(win);
  QPainter p(&image);
  p.setFont(FontOf(win));
  if (flCmd & DT_ERASERECT) p.fillRect(r, ColorFromPm(clrBack, w));
  p.setPen((flCmd & DT_HALFTONE) ? ColorFromPm(clrFore, w) : TextColor(clrFore, clrBack, w));
  QRect drawn;
  p.drawText(r, AlignmentOf(flCmd), QString::fromStdString(text), &drawn);
  RememberText(win, px, drawn, QString::fromStdString(text));
}

bool TextBox(Window* win, const RECTL& rect, const std::string& text, ULONG flCmd, RECTL* box) {
  int h = win && !win->backing.empty() ? win->backing.cy : 1;
  QFontMetrics fm(FontOf(win));
  QRect b = fm.boundingRect(QtRect(rect, h), AlignmentOf(flCmd), QString::fromStdString(text));
  *box = PmRect(b, h);
  return true;
}

LONG CharString(Window* win, Pixels& px, POINTL at, const std::string& text, LONG color, LONG back, bool overpaint,
                RECTL* box) {
  return CharStringIn(win, px, FontOf(win), at, text, color, back, overpaint, box);
}

LONG CharStringIn(Window* win, Pixels& px, const QFont& font, POINTL at, const std::string& text, LONG color,
                  LONG back, bool overpaint, RECTL* box) {
  QImage& image = ImageOf(win, px);
  QWidget* w = WidgetOf(win);
  QFontMetrics fm(font);
  QString shown = QString::fromStdString(text);
  // The point is the start of the base line.
  QPoint base = QtPoint(at, px.cy);
  int advance = fm.horizontalAdvance(shown);
  QRect drawn(base.x(), base.y() - fm.ascent(), advance, fm.height());
  QPainter p(&image);
  p.setFont(font);
  if (overpaint) p.fillRect(drawn, ColorFromPm(back, w));
  p.setPen(TextColor(color, back, w));
  p.drawText(base, shown);
  RememberText(win, px, drawn, shown);
  *box = PmRect(drawn, px.cy);
  return advance;
}

}  // namespace os2pm::qt
