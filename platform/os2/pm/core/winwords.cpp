// Window words: the class's bytes and the system words (style, id, procedure).
#include "winwords.h"

#include <cstring>

#include "driver.h"
#include "window.h"

namespace os2pm {

void WindowWords::ForgetPointers(LONG index, size_t size) {
  // A pointer word overlapping the bytes written is no longer what was stored.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (it->first < index + LONG(size) && index < it->first + 4) it = pointers_.erase(it);
    else ++it;
  }
}

bool WindowWords::Store(LONG index, const void* value, size_t size) {
  if (!Fits(index, size)) return false;
  ForgetPointers(index, size);
  memcpy(bytes_.data() + index, value, size);
  return true;
}

bool WindowWords::Load(LONG index, void* value, size_t size) const {
  if (!Fits(index, size)) return false;
  memcpy(value, bytes_.data() + index, size);
  return true;
}

bool WindowWords::SetULong(LONG index, ULONG value) { return Store(index, &value, 4); }
bool WindowWords::QueryULong(LONG index, ULONG* value) const { return Load(index, value, 4); }
bool WindowWords::SetUShort(LONG index, USHORT value) { return Store(index, &value, 2); }
bool WindowWords::QueryUShort(LONG index, USHORT* value) const { return Load(index, value, 2); }

bool WindowWords::SetPtr(LONG index, void* value) {
  if (!SetULong(index, ULONG(reinterpret_cast<uintptr_t>(value)))) return false;
  pointers_[index] = value;
  return true;
}

bool WindowWords::QueryPtr(LONG index, void** value) const {
  ULONG low;
  if (!QueryULong(index, &low)) return false;
  auto it = pointers_.find(index);
  *value = it != pointers_.end() ? it->second : reinterpret_cast<void*>(uintptr_t(low));
  return true;
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
  Window* win = FindOrFail(hwnd);
  if (!win) return 0;
  if (index == QWL_STYLE) return win->style;
  ULONG value = 0;
  return win->words.QueryULong(index, &value) ? value : 0;
}

BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  Window* win = FindOrFail(hwnd);
  if (!win) return FALSE;
  if (index == QWL_STYLE) return WinSetWindowBits(hwnd, QWL_STYLE, ul, 0xffffffffUL);
  return win->words.SetULong(index, ul) ? TRUE : FALSE;
}

ULONG APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
  Window* win = FindOrFail(hwnd);
  if (!win) return 0;
  if (index == QWS_ID) return win->id;
  USHORT value = 0;
  return win->words.QueryUShort(index, &value) ? value : 0;
}

BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  Window* win = FindOrFail(hwnd);
  if (!win) return FALSE;
  if (index == QWS_ID) {
    win->id = us;
    return TRUE;
  }
  return win->words.SetUShort(index, us) ? TRUE : FALSE;
}

PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
  Window* win = FindOrFail(hwnd);
  if (!win) return nullptr;
  if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(win->proc ? win->proc : ClassProc(win));
  void* value = nullptr;
  return win->words.QueryPtr(index, &value) ? value : nullptr;
}

BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  Window* win = FindOrFail(hwnd);
  if (!win) return FALSE;
  if (index == QWP_PFNWP) return p && WinSubclassWindow(hwnd, reinterpret_cast<PFNWP>(p)) ? TRUE : FALSE;
  return win->words.SetPtr(index, p) ? TRUE : FALSE;
}

BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
  Window* win = FindOrFail(hwnd);
  if (!win) return FALSE;
  if (index != QWL_STYLE) {
    ULONG now = 0;
    if (!win->words.QueryULong(index, &now)) return FALSE;
    return win->words.SetULong(index, (now & ~flMask) | (flData & flMask)) ? TRUE : FALSE;
  }
  // Visibility and the enabled state go through their calls, so the display follows.
  const ULONG before = win->style;
  const ULONG after = (before & ~flMask) | (flData & flMask);
  win->style = (after & ~(WS_VISIBLE | WS_DISABLED)) | (before & (WS_VISIBLE | WS_DISABLED));
  if ((before ^ after) & WS_DISABLED) WinEnableWindow(hwnd, !(after & WS_DISABLED));
  if ((before ^ after) & WS_VISIBLE) WinShowWindow(hwnd, (after & WS_VISIBLE) != 0);
  return TRUE;
}

}  // extern "C"
