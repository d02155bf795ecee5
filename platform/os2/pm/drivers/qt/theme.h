// Colours that stay legible under any palette: a program's fixed colour is kept where it
// reaches the contrast a reader needs against what it is drawn on, and otherwise lightened or
// darkened in its own hue until it does.
#ifndef OS2PM_THEME_H
#define OS2PM_THEME_H

#include <QColor>
#include <QPalette>

namespace os2pm::qt {

inline constexpr double kTextContrast = 4.5;   // text against its background
inline constexpr double kShapeContrast = 3.0;  // a bar's fill against its trough

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);
// fore, or the nearest colour of its hue that reaches ratio against back.
QColor Legible(const QColor& fore, const QColor& back, double ratio);
// The style's own palette: colours are drawn as the program chose them.
bool IsDefaultPalette(const QPalette& palette);
// Fills the core's system colours from the application's palette when it or the style changed.
void SyncSysColors();

}  // namespace os2pm::qt

#endif
