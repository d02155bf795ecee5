// Coordinates, texts, fonts, icons and pointers between PM and Qt.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <map>

#include "qtdriver.h"

namespace os2pm {

QWidget* WidgetFromHwnd(HWND hwnd) { return qt::WidgetOf(Find(hwnd)); }

HWND HwndFromWidget(const QWidget* w) {
  Window* win = qt::FindByWidget(w);
  return win ? win->hwnd : NULLHANDLE;
}

}  // namespace os2pm

namespace os2pm::qt {

Window* FindByWidget(const QWidget* w) {
  if (!w) return nullptr;
  QVariant v = w->property("os2.hwnd");
  if (!v.isValid()) return nullptr;
  Window* win = Find(v.toUInt());
  return win && WidgetOf(win) == w ? win : nullptr;
}

QRect QtRect(const RECTL& pm, int parentHeight) {
  return QRect(pm.xLeft, parentHeight - pm.yTop, pm.xRight - pm.xLeft, pm.yTop - pm.yBottom);
}

RECTL PmRect(const QRect& qt, int parentHeight) {
  return RECTL{qt.left(), parentHeight - (qt.top() + qt.height()), qt.left() + qt.width(), parentHeight - qt.top()};
}

QPoint QtPoint(const POINTL& pm, int parentHeight) { return QPoint(pm.x, parentHeight - pm.y); }
POINTL PmPoint(const QPoint& qt, int parentHeight) { return POINTL{qt.x(), parentHeight - qt.y()}; }

int ParentHeight(const Window* win) {
  if (IsTopLevel(win)) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
  }
  const Window* parent = Find(win->parent);
  return parent ? InnerHeight(parent) : 0;
}

QString DisplayText(const std::string& pm, bool qtMnemonic) {
  QString pmText = QString::fromStdString(pm);
  QString out;
  out.reserve(pmText.size());
  for (int i = 0; i < pmText.size(); ++i) {
    QChar c = pmText[i];
    if (c == '~') {
      if (qtMnemonic) out += '&';
      continue;
    }
    if (c == '&' && qtMnemonic) out += '&';
    out += c;
  }
  return out;
}

void RaiseWidget(QWidget* w) {
  if (!w) return;
  if (w->isWindow() && QGuiApplication::platformName() == "offscreen") return;
  w->raise();
}

QFont FontFromPresParam(const char* nameSize) {
  QFont font = QApplication::font();
  if (!nameSize || !*nameSize) return font;
  QString text = QString::fromUtf8(nameSize);
  int dot = text.indexOf('.');
  if (dot <= 0) return font;
  int points = text.left(dot).toInt();
  QString face = text.mid(dot + 1).trimmed();
  QString lower = face.toLower();
  bool bold = lower.contains("bold");
  bool italic = lower.contains("italic");
  // The platform's font names, mapped to what a Linux desktop has.
  QFont::StyleHint hint = QFont::SansSerif;
  QString family = "DejaVu Sans";
  if (lower.startsWith("tms") || lower.startsWith("times") || lower.contains("roman")) {
    hint = QFont::Serif;
    family = "DejaVu Serif";
  } else if (lower.startsWith("courier") || lower.contains("mono")) {
    hint = QFont::Monospace;
    family = "DejaVu Sans Mono";
  } else if (!(lower.startsWith("helv") || lower.startsWith("system") || lower.startsWith("warpsans"))) {
    QString base = face.section(' ', 0, 0);
    if (QFontDatabase::hasFamily(face)) family = face;
    else if (QFontDatabase::hasFamily(base)) family = base;
  }
  font = QFont(family);
  font.setStyleHint(hint);
  if (points > 0) font.setPointSize(points);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

QIcon IconFromResource(HMODULE hmod, ULONG id) {
  auto* def = static_cast<const ICONDEF*>(QueryResource(hmod, RT_POINTER, id));
  QIcon icon;
  if (!def) return icon;
  for (ULONG i = 0; i < def->cImages; ++i) {
    const ICONIMAGEDEF& img = def->aImages[i];
    if (!img.aPixels || !img.cx || !img.cy) continue;
    QImage image(reinterpret_cast<const uchar*>(img.aPixels), img.cx, img.cy, img.cx * 4, QImage::Format_ARGB32);
    icon.addPixmap(QPixmap::fromImage(image.copy()));
  }
  return icon;
}

namespace {

struct PointerState {
  int overrides = 0;  // override cursors this driver has set
  std::map<HPOINTER, QCursor> loaded;
  HPOINTER nextLoaded = 0x1000;
};

PointerState& Pointers() {
  static PointerState state;
  return state;
}

}  // namespace

HPOINTER LoadPointer(HMODULE hmod, ULONG id) {
  QIcon icon = IconFromResource(hmod, id);
  if (icon.isNull()) return NULLHANDLE;
  PointerState& s = Pointers();
  HPOINTER h = s.nextLoaded++;
  s.loaded.emplace(h, QCursor(icon.pixmap(32, 32)));
  return h;
}

bool DestroyPointer(HPOINTER hptr) { return Pointers().loaded.erase(hptr) > 0; }

void SetClipboardText(const std::string* text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (text) clipboard->setText(QString::fromStdString(*text));
  else clipboard->clear();
}

bool QueryClipboardText(std::string* text) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return false;
  *text = data->text().toStdString();
  return true;
}

QIcon IconOfPointer(HPOINTER hptr) {
  PointerState& s = Pointers();
  auto it = s.loaded.find(hptr);
  return it == s.loaded.end() ? QIcon() : QIcon(it->second.pixmap());
}

bool SetPointer(HPOINTER hptrNew) {
  PointerState& s = Pointers();
  if (hptrNew == kSysPointerBase + SPTR_ARROW || hptrNew == NULLHANDLE) {
    while (s.overrides > 0) {
      QApplication::restoreOverrideCursor();
      --s.overrides;
    }
    return true;
  }
  QCursor cursor;
  if (hptrNew > kSysPointerBase && hptrNew < kSysPointerBase + 64) {
    switch (hptrNew - kSysPointerBase) {
      case SPTR_WAIT: cursor = QCursor(Qt::WaitCursor); break;
      case SPTR_TEXT: cursor = QCursor(Qt::IBeamCursor); break;
      case SPTR_MOVE: cursor = QCursor(Qt::SizeAllCursor); break;
      case SPTR_SIZE: cursor = QCursor(Qt::SizeFDiagCursor); break;
      case SPTR_SIZENWSE: cursor = QCursor(Qt::SizeFDiagCursor); break;
      case SPTR_SIZENESW: cursor = QCursor(Qt::SizeBDiagCursor); break;
      case SPTR_SIZEWE: cursor = QCursor(Qt::SizeHorCursor); break;
      case SPTR_SIZENS: cursor = QCursor(Qt::SizeVerCursor); break;
      case SPTR_ILLEGAL: cursor = QCursor(Qt::ForbiddenCursor); break;
      default: cursor = QCursor(Qt::ArrowCursor); break;
    }
  } else {
    auto it = s.loaded.find(hptrNew);
    if (it == s.loaded.end()) return false;
    cursor = it->second;
  }
  if (s.overrides > 0) {
    QApplication::changeOverrideCursor(cursor);
  } else {
    QApplication::setOverrideCursor(cursor);
    s.overrides = 1;
  }
  return true;
}

}  // namespace os2pm::qt
