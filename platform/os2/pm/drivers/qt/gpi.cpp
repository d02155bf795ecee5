// What the core's GPI asks of Qt: colours as pixels, the window's font, the pointer, icons.
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "qtdriver.h"

namespace os2pm::qt {
namespace {

QFont FontOfWindow(const Window* win) {
  QWidget* w = WidgetOf(win);
  return w ? w->font() : QApplication::font();
}

int ScreenHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

}  // namespace

bool FontMetrics(Window* win, FontInfo* info) {
  const QFont font = FontOfWindow(win);
  const QFontMetrics fm(font);
  info->face = font.family().toStdString();
  info->ascent = fm.ascent();
  info->descent = fm.descent();
  info->internalLeading = 0;
  info->externalLeading = fm.leading();
  info->averageWidth = fm.averageCharWidth();
  info->maxWidth = fm.maxWidth();
  info->pointSize = LONG(font.pointSizeF() * 10 + 0.5);
  return true;
}

LONG TextWidth(Window* win, const std::string& text) {
  return QFontMetrics(FontOfWindow(win)).horizontalAdvance(QString::fromStdString(text));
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

void SetIcon(Window* frame, HPOINTER icon) {
  QWidget* w = WidgetOf(frame);
  if (!w || !w->isWindow()) return;
  w->setWindowIcon(IconOfPointer(icon));
}

}  // namespace os2pm::qt
