// What the core's GPI asks of Qt: the window's font, the pointer, icons and their pictures.
#include <QApplication>
#include <QCursor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstring>

#include <pmgpi.h>

#include "qtdriver.h"

namespace os2pm::qt {
namespace {

QFont FontOfWindow(const Window* win) {
  QWidget* w = WidgetOf(win);
  return w ? w->font() : QApplication::font();
}

// A logical font: the face asked for (the application's when none), sized in pixels: an image
// font's base-line extent holds the ascent and descent, an outline font's box is its em.
QFont FontOfRequest(const FontRequest& req) {
  QFont font = QApplication::font();
  if (!req.face.empty()) font.setFamily(QString::fromStdString(req.face));
  if (req.cy > 0) font.setPixelSize(std::max(1, int(req.outline ? req.cy : req.cy * 5 / 6)));
  if (req.outline && req.cx > 0 && req.cy > 0) font.setStretch(std::clamp(int(req.cx * 100 / req.cy), 1, 4000));
  font.setBold(req.selection & FATTR_SEL_BOLD);
  font.setItalic(req.selection & FATTR_SEL_ITALIC);
  font.setUnderline(req.selection & FATTR_SEL_UNDERSCORE);
  font.setStrikeOut(req.selection & FATTR_SEL_STRIKEOUT);
  return font;
}

void FillInfo(const QFont& font, FontInfo* info) {
  const QFontMetrics fm(font);
  info->face = QFontInfo(font).family().toStdString();
  info->ascent = fm.ascent();
  info->descent = fm.descent();
  info->internalLeading = 0;
  info->externalLeading = fm.leading();
  info->averageWidth = fm.averageCharWidth();
  info->maxWidth = fm.maxWidth();
  info->pointSize = LONG(QFontInfo(font).pointSizeF() * 10 + 0.5);
}

int ScreenHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

}  // namespace

bool FontMetrics(Window* win, FontInfo* info) {
  const QFont font = FontOfWindow(win);
  FillInfo(font, info);
  // A window's font keeps the name and size it was asked for, not what the system matched.
  info->face = font.family().toStdString();
  info->pointSize = LONG(font.pointSizeF() * 10 + 0.5);
  return true;
}

LONG TextWidth(Window* win, const std::string& text) {
  return QFontMetrics(FontOfWindow(win)).horizontalAdvance(QString::fromStdString(text));
}

bool MatchFont(const FontRequest& req, FontInfo* info) {
  const QFont font = FontOfRequest(req);
  FillInfo(font, info);
  info->selection = req.selection;
  info->outline = req.outline;
  return req.face.empty() || QFontInfo(font).family().compare(QString::fromStdString(req.face), Qt::CaseInsensitive) == 0;
}

LONG FontTextWidth(const FontRequest& req, const std::string& text) {
  return QFontMetrics(FontOfRequest(req)).horizontalAdvance(QString::fromStdString(text));
}

LONG FontCharString(Window* win, Pixels& px, const FontRequest& req, POINTL at, const std::string& text, LONG color,
                    LONG back, bool overpaint, RECTL* box) {
  return CharStringIn(win, px, FontOfRequest(req), at, text, color, back, overpaint, box);
}

bool QueryPointerPos(POINTL* at) {
  // The pixel under the pointer, counted from the lower left of the screen.
  *at = PmPoint(QCursor::pos() + QPoint(0, 1), ScreenHeight());
  return true;
}

bool SetPointerPos(POINTL at) {
  QCursor::setPos(QtPoint(at, ScreenHeight()) - QPoint(0, 1));
  return true;
}

bool PointerPixels(HPOINTER hptr, LONG cx, LONG cy, Pixels* out) {
  QIcon icon = IconOfPointer(hptr);
  if (icon.isNull() && hptr > kSysPointerBase) {
    QStyle::StandardPixmap which;
    switch (hptr - kSysPointerBase) {
      case SPTR_ICONINFORMATION: which = QStyle::SP_MessageBoxInformation; break;
      case SPTR_ICONQUESTION: which = QStyle::SP_MessageBoxQuestion; break;
      case SPTR_ICONWARNING: which = QStyle::SP_MessageBoxWarning; break;
      case SPTR_ICONERROR: which = QStyle::SP_MessageBoxCritical; break;
      case SPTR_APPICON: icon = QApplication::windowIcon(); which = QStyle::SP_CustomBase; break;
      default: return false;
    }
    if (which != QStyle::SP_CustomBase) icon = QApplication::style()->standardIcon(which);
  }
  if (icon.isNull()) return false;
  const QImage image = icon.pixmap(QSize(cx, cy)).toImage().scaled(cx, cy).convertToFormat(
      QImage::Format_ARGB32_Premultiplied);
  *out = Pixels{cx, cy, std::vector<uint32_t>(size_t(cx) * size_t(cy))};
  for (LONG row = 0; row < cy; ++row)
    memcpy(out->data.data() + size_t(row) * size_t(cx), image.constScanLine(int(row)), size_t(cx) * 4);
  return true;
}

void SetIcon(Window* frame, HPOINTER icon) {
  QWidget* w = WidgetOf(frame);
  if (!w || !w->isWindow()) return;
  w->setWindowIcon(IconOfPointer(icon));
}

}  // namespace os2pm::qt
