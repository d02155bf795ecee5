// The letter a key bears in the first Latin layout, found the way Qt's shortcut matching finds
// it: under X from the server's keyboard groups, in order; elsewhere, or with no Latin layout
// at all, from the key's place on the common Latin keyboard. The scan code is WM_CHAR's, the
// evdev key code; X numbers its keys 8 higher.
#include <QGuiApplication>

#include "qtdriver.h"

#if defined(OS2PM_WITH_X11)
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#endif

namespace os2pm::qt {
namespace {

char32_t FromPlace(UCHAR scan) {
  static const char rows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int first[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row) {
    int at = scan - first[row];
    if (at >= 0 && at < int(sizeof rows[row] - 1) && rows[row][at]) return char32_t(rows[row][at]);
  }
  return 0;
}

}  // namespace

char32_t LatinLetter(UCHAR scan) {
#if defined(OS2PM_WITH_X11)
  if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    Display* display = x11->display();
    if (!display) return FromPlace(scan);
    for (unsigned group = 0; group < XkbNumKbdGroups; ++group) {
      KeySym sym = XkbKeycodeToKeysym(display, KeyCode(scan + 8), int(group), 0);
      if (sym >= XK_a && sym <= XK_z) return char32_t(sym);
      if (sym >= XK_A && sym <= XK_Z) return char32_t(sym - XK_A + XK_a);
    }
    // No Latin layout at all: the key's place tells.
  }
#endif
  return FromPlace(scan);
}

}  // namespace os2pm::qt
