// Strings, icons and pointers from the resource registry of the Control Program layer.
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstring>
#include <map>

#include "bseerr.h"
#include "os2lx.h"
#include "window.h"

namespace os2pm {
namespace {

// Fetches resources by module, type and number and turns them into strings, Qt icons and mouse
// pointers. Icons are built by one routine, which WinLoadPointer uses to make cursors. Pointer
// handles fall into two ranges, system ones just above 0x100 and loaded ones from 0x1000, and
// WinSetPointer tells them apart by value. The current pointer, the loaded cursors and the
// override count are shared state.
constexpr HPOINTER kSysPointerBase = 0x100;

struct PointerState {
  HPOINTER current = kSysPointerBase + SPTR_ARROW;
  // Stays at 0 or 1: a second pointer replaces the override instead of stacking another.
  int overrides = 0;  // override cursors this layer has set
  std::map<HPOINTER, QCursor> loaded;
  HPOINTER nextLoaded = 0x1000;
};

PointerState& Pointers() {
  static PointerState state;
  return state;
}

}  // namespace

// A failed lookup gives nullptr. The caller must cast the result to the structure that belongs to
// the type it asked for.
const void* QueryResource(HMODULE hmod, ULONG type, ULONG id) {
  const void* data = nullptr;
  if (LxQueryResource(hmod, type, id, &data) != NO_ERROR) return nullptr;
  return data;
}

BOOL FaultHit(const char* service) {
  APIRET rc = 0;
  return LxFaultHit(service, &rc);
}

// Collects all usable images of the resource into one icon. The icon is null when the resource is
// missing or has no usable image.
QIcon IconFromResource(HMODULE hmod, ULONG id) {
  auto* def = static_cast<const ICONDEF*>(QueryResource(hmod, RT_POINTER, id));
  QIcon icon;
  if (!def) return icon;
  for (ULONG i = 0; i < def->cImages; ++i) {
    const ICONIMAGEDEF& img = def->aImages[i];
    if (!img.aPixels || !img.cx || !img.cy) continue;
    QImage image(reinterpret_cast<const uchar*>(img.aPixels), img.cx, img.cy, img.cx * 4, QImage::Format_ARGB32);
    // The QImage only borrows the resource's pixels, so copy() gives the pixmap data of its own.
    icon.addPixmap(QPixmap::fromImage(image.copy()));
  }
  return icon;
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

LONG APIENTRY WinLoadString(HAB, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer) {
  if (!pchBuffer || cchMax <= 0) return 0;
  // Leaves an empty string behind on every later failure.
  pchBuffer[0] = 0;
  auto* table = static_cast<const STRINGTABLEDEF*>(QueryResource(hmod, RT_STRING, 0));
  if (!table) return 0;
  for (ULONG i = 0; i < table->cStrings; ++i) {
    const STRINGDEF& s = table->aStrings[i];
    if (s.id != id || !s.pszText) continue;
    // One byte is kept for the terminator. For "abcd" followed by a two-byte character and cchMax
    // 6, n starts at 5, in the middle of that character, and steps back to 4.
    size_t n = std::min<size_t>(strlen(s.pszText), (size_t)cchMax - 1);
    // Never end inside a character.
    while (n > 0 && n < strlen(s.pszText) && (static_cast<unsigned char>(s.pszText[n]) & 0xC0) == 0x80) --n;
    memcpy(pchBuffer, s.pszText, n);
    pchBuffer[n] = 0;
    return (LONG)n;
  }
  return 0;
}

HPOINTER APIENTRY WinQuerySysPointer(HWND, LONG iptr, BOOL) {
  // Numbers WinSetPointer has no shape for still get a handle and show as an arrow.
  if (iptr < SPTR_ARROW || iptr > 40) return NULLHANDLE;
  return kSysPointerBase + iptr;
}

HPOINTER APIENTRY WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
  QIcon icon = IconFromResource(hmod, idres);
  if (icon.isNull()) return NULLHANDLE;
  PointerState& s = Pointers();
  HPOINTER h = s.nextLoaded++;
  // No hot spot is given, so Qt uses the centre of the pixmap.
  s.loaded.emplace(h, QCursor(icon.pixmap(32, 32)));
  return h;
}

BOOL APIENTRY WinSetPointer(HWND, HPOINTER hptrNew) {
  if (!qApp || !OnGuiThread()) return FALSE;
  PointerState& s = Pointers();
  auto drop = [&s] {
    while (s.overrides > 0) {
      QApplication::restoreOverrideCursor();
      --s.overrides;
    }
  };
  // The arrow is shown by removing the override, which lets widgets' own cursors appear again. A
  // null handle counts as the arrow.
  if (hptrNew == kSysPointerBase + SPTR_ARROW || hptrNew == NULLHANDLE) {
    drop();
  } else {
    QCursor cursor;
    if (hptrNew > kSysPointerBase && hptrNew < kSysPointerBase + 64) {
      switch (hptrNew - kSysPointerBase) {
        case SPTR_WAIT: cursor = QCursor(Qt::WaitCursor); break;
        case SPTR_TEXT: cursor = QCursor(Qt::IBeamCursor); break;
        case SPTR_MOVE: cursor = QCursor(Qt::SizeAllCursor); break;
        case SPTR_SIZE: cursor = QCursor(Qt::SizeFDiagCursor); break;
        case SPTR_ILLEGAL: cursor = QCursor(Qt::ForbiddenCursor); break;
        default: cursor = QCursor(Qt::ArrowCursor); break;
      }
    } else {
      auto it = s.loaded.find(hptrNew);
      // Returns before anything changes, so an unknown handle leaves the current pointer in place.
      if (it == s.loaded.end()) return FALSE;
      cursor = it->second;
    }
    if (s.overrides > 0)
      QApplication::changeOverrideCursor(cursor);
    else {
      QApplication::setOverrideCursor(cursor);
      s.overrides = 1;
    }
  }
  // Null is stored as the arrow's handle, so WinQueryPointer returns something that can be passed
  // back here.
  s.current = hptrNew ? hptrNew : kSysPointerBase + SPTR_ARROW;
  return TRUE;
}

HPOINTER APIENTRY WinQueryPointer(HWND) { return Pointers().current; }

}  // extern "C"
