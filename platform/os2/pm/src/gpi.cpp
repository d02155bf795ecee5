// Presentation spaces draw into each window's backing image; the widget shows it.
// Coordinates are PM's: origin at the lower left, y up, right and top exclusive.
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <map>

#include "pmgpi.h"
#include "window.h"

namespace os2pm {
namespace {

// Keeps a table of open presentation spaces and carries out PM drawing calls on them. A drawing
// call finds its space by handle, takes the window's backing image as the target, converts PM
// rectangles to Qt's y-down ones, paints, and adds the changed area to the space. Releasing or
// ending the space passes that area to the widget as an update. PaintWindow later copies the
// backing to the widget, after sending WM_PAINT to a client window that has an invalid region.
// Spaces hold the window handle, not a pointer, so each use looks the window up again and copes
// with one destroyed meanwhile.
struct PresentationSpace {
  HWND hwnd = NULLHANDLE;
  bool fromBeginPaint = false;
  LONG color = CLR_DEFAULT;
  LONG backColor = CLR_DEFAULT;
  LONG backMix = BM_LEAVEALONE;
  POINTL position{0, 0};
  // Bounding box of the drawing since the space was opened, in image coordinates with y down.
  QRect dirty;
  QImage scratch;  // windows without a backing image draw here
};

// FindSpace hands out pointers into this map. They stay valid while other spaces come and go,
// because std::map does not move its elements.
std::map<HPS, PresentationSpace>& Spaces() {
  static std::map<HPS, PresentationSpace> spaces;
  return spaces;
}

// The counter is raised before use, so the first handle is 0x1001.
HPS NewSpace(HWND hwnd, bool fromBeginPaint) {
  static HPS next = 0x1000;
  HPS hps = ++next;
  PresentationSpace ps;
  ps.hwnd = hwnd;
  ps.fromBeginPaint = fromBeginPaint;
  Spaces().emplace(hps, ps);
  return hps;
}

// Returns nullptr for an unknown or already released handle, which callers turn into their error
// result. The pointer dies when the space is erased.
PresentationSpace* FindSpace(HPS hps) {
  auto it = Spaces().find(hps);
  return it == Spaces().end() ? nullptr : &it->second;
}

// Does not return null: if the window has gone or has no backing, drawing lands in a 1 by 1 image
// nobody sees, so callers need no special case. winOut may be null.
QImage* Target(PresentationSpace* ps, Window** winOut) {
  Window* win = Find(ps->hwnd);
  if (winOut) *winOut = win;
  if (win && !win->backing.isNull()) return &win->backing;
  if (ps->scratch.isNull()) ps->scratch = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
  return &ps->scratch;
}

// A null result is allowed: colours and font metrics then come from the application instead of the
// widget.
QWidget* WidgetOf(PresentationSpace* ps) {
  Window* win = Find(ps->hwnd);
  return win ? win->widget.data() : nullptr;
}

// Flips y against the image height. With a height of 100, PM's left 10, bottom 20, right 50, top
// 60 becomes x 10, y 40, 40 wide and 40 high. A reversed rectangle gets a negative size, which
// isEmpty() reports as empty.
QRect QtRect(const QImage& image, const RECTL& r) {
  return QRect(r.xLeft, image.height() - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom);
}

// Shows what was drawn, unless the widget is painting right now and will show it anyway.
void Flush(PresentationSpace* ps) {
  Window* win = Find(ps->hwnd);
  if (!win || !win->widget || ps->dirty.isEmpty()) return;
  // PaintWindow sets painting around WM_PAINT and draws the backing afterwards. An update here
  // would queue a further paint event for drawing done inside a paint.
  if (!win->painting) win->widget->update(ps->dirty);
  ps->dirty = QRect();
}

// The union is one rectangle, so two small areas far apart also mark everything between them.
void Touch(PresentationSpace* ps, const QRect& r) { ps->dirty |= r; }

// Does not check the index; ColorFromPm passes only 1 to 15.
QColor Fixed(LONG color) {
  static const QRgb table[16] = {0xffffff, 0x0000ff, 0xff0000, 0xff00ff, 0x00ff00, 0x00ffff, 0xffff00, 0x000000,
                                 0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xcccccc};
  return QColor(table[color]);
}

}  // namespace

// The switch goes first, so a constant named there follows the palette even if its value lies in
// the table's range. Then 1 to 15 index the table, larger values are RGB, and what remains gets
// the window text colour. RGB values 1 to 15 therefore cannot be expressed.
QColor ColorFromPm(LONG color, const QWidget* widget) {
  const QPalette pal = widget ? widget->palette() : QApplication::palette();
  switch (color) {
    case CLR_WHITE: return Qt::white;
    case CLR_BLACK: return Qt::black;
    case CLR_DEFAULT: return pal.color(QPalette::WindowText);
    case CLR_BACKGROUND: return pal.color(QPalette::Window);
    case CLR_NEUTRAL: return pal.color(QPalette::WindowText);
    case SYSCLR_BUTTONLIGHT: return pal.color(QPalette::Light);
    case SYSCLR_BUTTONMIDDLE: return pal.color(QPalette::Button);
    case SYSCLR_BUTTONDARK: return pal.color(QPalette::Dark);
    case SYSCLR_BUTTONDEFAULT: return pal.color(QPalette::Shadow);
    case SYSCLR_SHADOW: return pal.color(QPalette::Shadow);
    case SYSCLR_ACTIVETITLE: return pal.color(QPalette::Active, QPalette::Highlight);
    case SYSCLR_INACTIVETITLE: return pal.color(QPalette::Inactive, QPalette::Highlight);
    case SYSCLR_ACTIVETITLETEXT: return pal.color(QPalette::Active, QPalette::HighlightedText);
    case SYSCLR_INACTIVETITLETEXT: return pal.color(QPalette::Inactive, QPalette::HighlightedText);
    case SYSCLR_ACTIVETITLETEXTBGND: return pal.color(QPalette::Active, QPalette::Highlight);
    case SYSCLR_INACTIVETITLETEXTBGND: return pal.color(QPalette::Inactive, QPalette::Highlight);
    case SYSCLR_HILITEBACKGROUND: return pal.color(QPalette::Highlight);
    case SYSCLR_HILITEFOREGROUND: return pal.color(QPalette::HighlightedText);
    case SYSCLR_DIALOGBACKGROUND:
    case SYSCLR_BACKGROUND:
    case SYSCLR_PAGEBACKGROUND:
    case SYSCLR_APPWORKSPACE: return pal.color(QPalette::Window);
    case SYSCLR_WINDOW:
    case SYSCLR_ENTRYFIELD:
    case SYSCLR_FIELDBACKGROUND: return pal.color(QPalette::Base);
    case SYSCLR_WINDOWTEXT:
    case SYSCLR_OUTPUTTEXT: return pal.color(QPalette::Text);
    case SYSCLR_WINDOWSTATICTEXT:
    case SYSCLR_TITLETEXT:
    case SYSCLR_ICONTEXT:
    case SYSCLR_SHADOWTEXT: return pal.color(QPalette::WindowText);
    case SYSCLR_WINDOWFRAME:
    case SYSCLR_ACTIVEBORDER:
    case SYSCLR_INACTIVEBORDER: return pal.color(QPalette::Mid);
    case SYSCLR_MENU: return pal.color(QPalette::Window);
    case SYSCLR_MENUTEXT: return pal.color(QPalette::WindowText);
    case SYSCLR_MENUHILITE: return pal.color(QPalette::HighlightedText);
    case SYSCLR_MENUHILITEBGND: return pal.color(QPalette::Highlight);
    case SYSCLR_MENUDISABLEDTEXT: return pal.color(QPalette::Disabled, QPalette::WindowText);
    case SYSCLR_SCROLLBAR: return pal.color(QPalette::Button);
    case SYSCLR_HELPBACKGROUND: return pal.color(QPalette::ToolTipBase);
    case SYSCLR_HELPTEXT: return pal.color(QPalette::ToolTipText);
    case SYSCLR_HELPHILITE: return pal.color(QPalette::Link);
    case SYSCLR_SHADOWHILITEBGND: return pal.color(QPalette::Highlight);
    case SYSCLR_SHADOWHILITEFGND: return pal.color(QPalette::HighlightedText);
    case SYSCLR_TITLEBOTTOM: return pal.color(QPalette::Mid);
    default:
      break;
  }
  if (color >= 1 && color <= 15) return Fixed(color);
  // 0x123456 gives red 0x12, green 0x34 and blue 0x56. Bits above the low 24 are dropped and the
  // colour is opaque.
  if (color > 15) return QColor(QRgb(color & 0xffffff));  // an RGB value
  return pal.color(QPalette::WindowText);
}

// Must run before anything converts coordinates against the backing, since the flip depends on its
// height. It does nothing when the size already matches. A null image reports 0 by 0, so a widget
// of that size keeps a null backing and Target falls back to scratch.
void EnsureBacking(Window* win) {
  if (!win->widget) return;
  QSize size = win->widget->size();
  if (win->backing.size() == size) return;
  // A zero width or height would make a null image, which QPainter cannot paint on.
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  // Transparent pixels let whatever PaintWindow drew underneath show through where the application
  // has not drawn.
  image.fill(Qt::transparent);
  if (!win->backing.isNull()) {
    // Keep what was drawn where it was, relative to the lower left corner.
    QPainter p(&image);
    // Growing from 100 to 150 rows puts the old image at y 50; shrinking from 100 to 60 puts it at
    // -40 and cuts off the top 40 rows.
    p.drawImage(0, image.height() - win->backing.height(), win->backing);
  }
  // The painter's scope has closed by now; assigning an image that is still being painted on would
  // force a deep copy.
  win->backing = image;
}

// Draws straight on the widget in Qt coordinates, not into the backing, so the control's look is
// rebuilt from style, text and palette at each paint.
static void PaintStatic(Window* win, QWidget* widget, QPainter& p) {
  // The low six bits select the kind of static; the DT_ flags tested below come from the same
  // style word.
  ULONG type = win->style & 0x3f;
  const QPalette pal = widget->palette();
  QColor fore = win->hasForeground ? QColor(QRgb(win->foreground)) : pal.color(QPalette::WindowText);
  QString text = QString::fromUtf8(win->text.c_str());
  QRect r = widget->rect();
  switch (type) {
    case SS_TEXT: {
      int flags = 0;
      ULONG st = win->style;
      // Centre wins when both centre and right are set; left is what remains when neither is. The
      // vertical flags work the same way.
      flags |= (st & DT_CENTER) ? Qt::AlignHCenter : (st & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
      flags |= (st & DT_VCENTER) ? Qt::AlignVCenter : (st & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
      if (st & DT_WORDBREAK) flags |= Qt::TextWordWrap;
      if (st & DT_MNEMONIC) {
        flags |= Qt::TextShowMnemonic;
        text = DisplayText(text, true);
      }
      // Halftone overrides a foreground colour set on the window.
      if (st & DT_HALFTONE) fore = pal.color(QPalette::Disabled, QPalette::WindowText);
      p.setPen(fore);
      p.setFont(widget->font());
      p.drawText(r, flags, text);
      break;
    }
    case SS_GROUPBOX: {
      QFontMetrics fm(widget->font());
      QString shown = DisplayText(text, false);
      // Starts the frame half a text line down so that its top edge runs through the middle of the
      // label. With a font height of 16 the edge is at y 8 and the label covers rows 0 to 15.
      int top = fm.height() / 2;
      p.setPen(pal.color(QPalette::Mid));
      // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and height,
      // hence the -1 on the right and bottom.
      p.drawRect(r.adjusted(0, top, -1, -1));
      if (!shown.isEmpty()) {
        QRect label(fm.averageCharWidth(), 0, fm.horizontalAdvance(shown) + 4, fm.height());
        // Erases the piece of frame behind the label. The 4 extra pixels of width leave two on
        // each side of the centred text.
        p.fillRect(label, pal.color(QPalette::Window));
        p.setPen(fore);
        p.drawText(label, Qt::AlignCenter, shown);
      }
      break;
    }
    case SS_FGNDRECT:
      p.fillRect(r, win->hasForeground ? fore : pal.color(QPalette::WindowText));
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
      // "#1" names pointer resource 1 of the dialog's module.
      ULONG id = text.startsWith('#') ? text.mid(1).toUInt() : 0;
      QIcon icon = IconFromResource(win->hmod, id);
      if (!icon.isNull()) {
        QSize s = r.size();
        QList<QSize> sizes = icon.availableSizes();
        QSize best = sizes.isEmpty() ? s : sizes.first();
        for (const QSize& size : sizes)
          if (size.width() <= s.width() && size.height() <= s.height() && size.width() > best.width()) best = size;
        QPixmap pm = icon.pixmap(best);
        // A pixmap larger than the control is squeezed into it, each dimension on its own; a
        // smaller one keeps its size in the top left corner.
        p.drawPixmap(QRect(QPoint(0, 0), pm.size().boundedTo(s)), pm);
      }
      break;
    }
    default:
      break;
  }
}

// Only a client window with an invalid region gets WM_PAINT. A plain expose is served from the
// backing without involving the application.
void PaintWindow(Window* win, QWidget* widget, const QRect& exposed) {
  EnsureBacking(win);
  win->painting = true;
  // Copied because the WM_PAINT handler may destroy the window, after which win must not be
  // touched until it has been looked up again.
  HWND hwnd = win->hwnd;
  if (win->kind == Kind::Client && !win->invalid.isEmpty()) {
    WinSendMsg(hwnd, WM_PAINT, MPVOID, MPVOID);
    win = Find(hwnd);
    if (!win) return;
    // Cleared here too, so a handler that never calls WinBeginPaint is not sent WM_PAINT again at
    // the next expose.
    win->invalid = QRegion();
  }
  // Opened only after WM_PAINT has returned and the window is known to exist still.
  QPainter p(widget);
  p.setClipRect(exposed);
  if (win->kind == Kind::Static) PaintStatic(win, widget, p);
  // Goes on top of the static's own look, so what an application drew through WinGetPS covers it.
  p.drawImage(0, 0, win->backing);
  win->painting = false;
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

HPS APIENTRY WinGetPS(HWND hwnd) {
  Window* win = Find(hwnd);
  if (!win) return NULLHANDLE;
  EnsureBacking(win);
  // A control without WS_CLIPSIBLINGS draws over its siblings, as on the platform.
  if (win->kind == Kind::Static && !(win->style & WS_CLIPSIBLINGS) && !win->raisedForDrawing && win->widget) {
    RaiseWidget(win->widget);
    // Raises the control once only, not for every space opened on it.
    win->raisedForDrawing = true;
  }
  return NewSpace(hwnd, false);
}

BOOL APIENTRY WinReleasePS(HPS hps) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps) return FALSE;
  // Must come before the erase, because the dirty area lives in the space and ps dangles
  // afterwards.
  Flush(ps);
  Spaces().erase(hps);
  return TRUE;
}

// Ignores the passed space and opens a new one. The reported rectangle is the bounding box of the
// invalid region, or the whole window when nothing is invalid.
HPS APIENTRY WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint) {
  Window* win = Find(hwnd);
  if (!win) return NULLHANDLE;
  EnsureBacking(win);
  if (prclPaint) {
    QRect r = win->invalid.isEmpty() ? QRect(QPoint(0, 0), win->backing.size()) : win->invalid.boundingRect();
    // Reverses QtRect: with h 100, a top of 40 and a height of 40 give yBottom 20 and yTop 60.
    // Left plus width is used because QRect::right() is the last pixel, one less than PM's
    // exclusive edge.
    int h = win->backing.height();
    *prclPaint = RECTL{r.left(), h - (r.top() + r.height()), r.left() + r.width(), h - r.top()};
  }
  return NewSpace(hwnd, true);
}

BOOL APIENTRY WinEndPaint(HPS hps) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps) return FALSE;
  if (Window* win = Find(ps->hwnd)) win->invalid = QRegion();
  Flush(ps);
  Spaces().erase(hps);
  return TRUE;
}

BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL pwrc, BOOL) {
  Window* win = Find(hwnd);
  if (!win || !win->widget) return FALSE;
  // QtRect below needs the backing's current height, or the area would be shifted after a resize.
  EnsureBacking(win);
  QRect r = pwrc ? QtRect(win->backing, *pwrc) : win->widget->rect();
  // The region is what makes PaintWindow send WM_PAINT; the update alone would only copy the
  // backing again.
  win->invalid += r;
  win->widget->update(r);
  return TRUE;
}

BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
  Window* win = Find(hwnd);
  if (!win || !win->widget) return FALSE;
  // repaint() paints before it returns, while update() waits for the event loop.
  win->widget->repaint();
  return TRUE;
}

BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || !prcl) return FALSE;
  QImage* image = Target(ps, nullptr);
  QRect r = QtRect(*image, *prcl);
  if (r.isEmpty()) return TRUE;
  QPainter p(image);
  p.fillRect(r, ColorFromPm(lColor, WidgetOf(ps)));
  Touch(ps, r);
  return TRUE;
}

BOOL APIENTRY WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || !prcl) return FALSE;
  QImage* image = Target(ps, nullptr);
  QRect r = QtRect(*image, *prcl);
  if (r.isEmpty()) return TRUE;
  QWidget* w = WidgetOf(ps);
  QColor fore = ColorFromPm(clrFore, w), back = ColorFromPm(clrBack, w);
  // Raised: light (background colour) on the top and left, dark (foreground) on the bottom and right.
  QColor topLeft = fore, bottomRight = fore;
  if (flCmd & DB_RAISED) topLeft = back;
  if (flCmd & DB_DEPRESSED) bottomRight = back;
  QPainter p(image);
  // Uses the border sizes as passed in; they are limited to the rectangle only below.
  if (flCmd & DB_INTERIOR) p.fillRect(r.adjusted(cx, cy, -cx, -cy), back);
  cx = std::min<LONG>(cx, r.width());
  cy = std::min<LONG>(cy, r.height());
  p.fillRect(QRect(r.left(), r.top(), r.width(), cy), topLeft);
  p.fillRect(QRect(r.left(), r.top(), cx, r.height()), topLeft);
  // bottom() is the last row inside. With top 40, height 40 and cy 2 it is 79, so the bar starts
  // at 78 and covers 78 and 79. The bottom and right bars come last and so own the shared corners.
  p.fillRect(QRect(r.left(), r.bottom() - cy + 1, r.width(), cy), bottomRight);
  p.fillRect(QRect(r.right() - cx + 1, r.top(), cx, r.height()), bottomRight);
  Touch(ps, r);
  return TRUE;
}

LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                          ULONG flCmd) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || !prcl || !lpchText) return 0;
  QImage* image = Target(ps, nullptr);
  // A negative count means zero-terminated text; otherwise it counts UTF-8 bytes.
  QString text = cchText < 0 ? QString::fromUtf8(lpchText) : QString::fromUtf8(lpchText, cchText);
  QRect r = QtRect(*image, *prcl);
  QWidget* w = WidgetOf(ps);
  int flags = (flCmd & DT_CENTER) ? Qt::AlignHCenter : (flCmd & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  flags |= (flCmd & DT_VCENTER) ? Qt::AlignVCenter : (flCmd & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  if (flCmd & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  // Measures only: prcl is overwritten with the text's box in PM coordinates, and nothing is drawn
  // or marked dirty.
  if (flCmd & DT_QUERYEXTENT) {
    QFontMetrics fm(w ? w->font() : QApplication::font());
    QRect b = fm.boundingRect(r, flags, text);
    int h = image->height();
    *prcl = RECTL{b.left(), h - (b.top() + b.height()), b.left() + b.width(), h - b.top()};
    return text.size();
  }
  QPainter p(image);
  if (w) p.setFont(w->font());
  if (flCmd & DT_ERASERECT) p.fillRect(r, ColorFromPm(clrBack, w));
  p.setPen(ColorFromPm(clrFore, w));
  p.drawText(r, flags, text);
  // Qt clips the text to r, as TextDontClip is not set, so r covers all that changed.
  Touch(ps, r);
  return cchText < 0 ? (LONG)strlen(lpchText) : cchText;
}

// Negative amounts shrink the rectangle; nothing stops it from turning inside out.
BOOL APIENTRY WinInflateRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  prcl->xLeft -= cx;
  prcl->xRight += cx;
  prcl->yBottom -= cy;
  prcl->yTop += cy;
  return TRUE;
}

BOOL APIENTRY WinSetRect(HAB, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
  if (!prcl) return FALSE;
  *prcl = RECTL{xLeft, yBottom, xRight, yTop};
  return TRUE;
}

BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps) return FALSE;
  // Stored unresolved; the palette is consulted when text is drawn.
  ps->color = lColor;
  return TRUE;
}

LONG APIENTRY GpiQueryColor(HPS hps) {
  PresentationSpace* ps = FindSpace(hps);
  return ps ? ps->color : CLR_ERROR;
}

BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps) return FALSE;
  ps->backColor = lColor;
  return TRUE;
}

LONG APIENTRY GpiQueryBackColor(HPS hps) {
  PresentationSpace* ps = FindSpace(hps);
  return ps ? ps->backColor : CLR_ERROR;
}

BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps) return FALSE;
  ps->backMix = lMixMode;
  return TRUE;
}

BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || !pptlPoint) return FALSE;
  // Kept in PM coordinates and flipped only when text is drawn, against the image height at that
  // time.
  ps->position = *pptlPoint;
  return TRUE;
}

LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCCH pchString) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || !pchString || lCount < 0) return GPI_ERROR;
  QImage* image = Target(ps, nullptr);
  QWidget* w = WidgetOf(ps);
  QFont font = w ? w->font() : QApplication::font();
  QFontMetrics fm(font);
  QString text = QString::fromUtf8(pchString, lCount);
  // The point is the start of the base line.
  QPoint base(ps->position.x, image->height() - ps->position.y);
  int advance = fm.horizontalAdvance(text);
  // The box reaches one ascent above the base line. With an image height of 100, y 20 and an
  // ascent of 12, the base line is at 80 and the box starts at 68.
  QRect box(base.x(), base.y() - fm.ascent(), advance, fm.height());
  QPainter p(image);
  p.setFont(font);
  // ColorFromPm maps CLR_DEFAULT to the text colour, so a default background is swapped for
  // CLR_BACKGROUND first. Other mix modes leave the background alone.
  if (ps->backMix == BM_OVERPAINT) p.fillRect(box, ColorFromPm(ps->backColor == CLR_DEFAULT ? CLR_BACKGROUND : ps->backColor, w));
  p.setPen(ColorFromPm(ps->color, w));
  p.drawText(base, text);
  // Moves the position past the text, so the next string continues on the same line.
  ps->position.x += advance;
  Touch(ps, box);
  return GPI_OK;
}

LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCCH pchString) {
  // GpiMove also rejects a bad handle or null point. If the string then fails, the position stays
  // moved.
  if (!GpiMove(hps, pptlPoint)) return GPI_ERROR;
  return GpiCharString(hps, lCount, pchString);
}

}  // extern "C"
