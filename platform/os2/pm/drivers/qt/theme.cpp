#include "theme.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "colors.h"

namespace os2pm::qt {
namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
  return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

// The colour of fore's hue and saturation at the lightness nearest to fore's, towards
// `lighter`, that reaches ratio against back; invalid if none does.
QColor Towards(const QColor& fore, const QColor& back, double ratio, bool lighter) {
  float h, s, l, a;
  fore.getHslF(&h, &s, &l, &a);
  // In the 8 bits a channel is drawn with.
  auto at = [&](float lightness) { return QColor(QColor::fromHslF(h, s, lightness, a).rgba()); };
  const float end = lighter ? 1.0f : 0.0f;
  if (ContrastRatio(at(end), back) < ratio) return QColor();
  float near = l, far = end;  // near fails, far reaches
  for (int i = 0; i < 24; ++i) {
    float mid = (near + far) / 2;
    (ContrastRatio(at(mid), back) >= ratio ? far : near) = mid;
  }
  // Rounding may have moved it back below the ratio: a step further.
  const float step = lighter ? 1.0f / 255 : -1.0f / 255;
  while (ContrastRatio(at(far), back) < ratio && far != end) far = std::clamp(far + step, 0.0f, 1.0f);
  return at(far);
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Legible(const QColor& fore, const QColor& back, double ratio) {
  if (ContrastRatio(fore, back) >= ratio) return fore;
  // Away from the background first: lighter on a dark one, darker on a light one.
  const bool lighter = Luminance(back) < 0.18;
  QColor c = Towards(fore, back, ratio, lighter);
  if (!c.isValid()) c = Towards(fore, back, ratio, !lighter);
  if (!c.isValid()) c = ContrastRatio(Qt::black, back) > ContrastRatio(Qt::white, back) ? Qt::black : Qt::white;
  return c;
}

bool IsDefaultPalette(const QPalette& palette) {
  QStyle* style = QApplication::style();
  if (!style) return true;
  // The style builds its standard palette afresh on every call, and a progress bar asks once a
  // message: the answer for the last palette and style asked about is kept.
  static const QStyle* lastStyle = nullptr;
  static qint64 lastPalette = 0;
  static bool lastAnswer = true;
  if (style == lastStyle && palette.cacheKey() == lastPalette) return lastAnswer;
  const QPalette standard = style->standardPalette();
  bool same = true;
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                   QPalette::Button, QPalette::Highlight})
    if (palette.color(QPalette::Active, role) != standard.color(QPalette::Active, role)) same = false;
  lastStyle = style;
  lastPalette = palette.cacheKey();
  lastAnswer = same;
  return same;
}

namespace {

// A system colour as the palette has it.
QColor FromPalette(LONG index, const QPalette& pal) {
  switch (index) {
    case SYSCLR_BUTTONLIGHT: return pal.color(QPalette::Light);
    case SYSCLR_BUTTONMIDDLE: return pal.color(QPalette::Button);
    case SYSCLR_BUTTONDARK: return pal.color(QPalette::Dark);
    case SYSCLR_BUTTONDEFAULT:
    case SYSCLR_SHADOW: return pal.color(QPalette::Shadow);
    case SYSCLR_ACTIVETITLE: {
      // Programs fill bars with it over pale grey troughs: there it keeps its shape on any
      // palette but the style's own (whose colours stay as they are).
      QColor fill = pal.color(QPalette::Active, QPalette::Highlight);
      return IsDefaultPalette(pal) ? fill : Legible(fill, QColor(0xcccccc), kShapeContrast);
    }
    case SYSCLR_INACTIVETITLE: return pal.color(QPalette::Inactive, QPalette::Highlight);
    case SYSCLR_ACTIVETITLETEXT: return pal.color(QPalette::Active, QPalette::HighlightedText);
    case SYSCLR_INACTIVETITLETEXT: return pal.color(QPalette::Inactive, QPalette::HighlightedText);
    case SYSCLR_ACTIVETITLETEXTBGND: return pal.color(QPalette::Active, QPalette::Highlight);
    case SYSCLR_INACTIVETITLETEXTBGND: return pal.color(QPalette::Inactive, QPalette::Highlight);
    case SYSCLR_HILITEBACKGROUND:
    case SYSCLR_MENUHILITEBGND:
    case SYSCLR_SHADOWHILITEBGND: return pal.color(QPalette::Highlight);
    case SYSCLR_HILITEFOREGROUND:
    case SYSCLR_MENUHILITE:
    case SYSCLR_SHADOWHILITEFGND: return pal.color(QPalette::HighlightedText);
    // A PM window is drawn as the desktop draws a window: CLR_BACKGROUND and CLR_NEUTRAL, which
    // stand for these two, are the palette's window colours.
    case SYSCLR_WINDOW:
    case SYSCLR_DIALOGBACKGROUND:
    case SYSCLR_BACKGROUND:
    case SYSCLR_PAGEBACKGROUND:
    case SYSCLR_APPWORKSPACE:
    case SYSCLR_MENU: return pal.color(QPalette::Window);
    case SYSCLR_ENTRYFIELD:
    case SYSCLR_FIELDBACKGROUND: return pal.color(QPalette::Base);
    case SYSCLR_OUTPUTTEXT: return pal.color(QPalette::Text);
    case SYSCLR_WINDOWTEXT:
    case SYSCLR_WINDOWSTATICTEXT:
    case SYSCLR_TITLETEXT:
    case SYSCLR_ICONTEXT:
    case SYSCLR_SHADOWTEXT:
    case SYSCLR_MENUTEXT: return pal.color(QPalette::WindowText);
    case SYSCLR_WINDOWFRAME:
    case SYSCLR_ACTIVEBORDER:
    case SYSCLR_INACTIVEBORDER:
    case SYSCLR_TITLEBOTTOM: return pal.color(QPalette::Mid);
    case SYSCLR_MENUDISABLEDTEXT: return pal.color(QPalette::Disabled, QPalette::WindowText);
    case SYSCLR_SCROLLBAR: return pal.color(QPalette::Button);
    case SYSCLR_HELPBACKGROUND: return pal.color(QPalette::ToolTipBase);
    case SYSCLR_HELPTEXT: return pal.color(QPalette::ToolTipText);
    case SYSCLR_HELPHILITE: return pal.color(QPalette::Link);
    default: return pal.color(QPalette::WindowText);
  }
}

}  // namespace

void SyncSysColors() {
  if (!qApp) return;
  const QPalette pal = QApplication::palette();
  static const QStyle* lastStyle = nullptr;
  static qint64 lastPalette = 0;
  if (QApplication::style() == lastStyle && pal.cacheKey() == lastPalette) return;
  lastStyle = QApplication::style();
  lastPalette = pal.cacheKey();
  for (LONG index = kFirstSysColor; index <= kLastSysColor; ++index)
    SetSysColor(index, FromPalette(index, pal).rgb() & 0xffffff);
}

}  // namespace os2pm::qt
