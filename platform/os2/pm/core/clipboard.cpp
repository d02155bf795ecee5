// The clipboard: CF_TEXT in shared memory objects as PM programs pass it, kept in the system
// clipboard through the driver; and the entry field's cut, copy, paste and clear on it.
#include <bsedos.h>

#include <cstring>
#include <string>

#include "driver.h"
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

struct Clipboard {
  bool open = false;
  // The object the program gave (or the clipboard made for a query) and its text as the
  // system clipboard got it: while the system still holds that text, a query answers the object.
  PVOID object = nullptr;
  std::string text;
};

Clipboard& State() {
  static Clipboard clipboard;
  return clipboard;
}

void FreeObject(Clipboard& c) {
  if (c.object) DosFreeMem(c.object);
  c.object = nullptr;
  c.text.clear();
}

// PM's text ends its lines in CR LF; the desktop's in LF.
std::string ToSystem(std::string_view pm) {
  std::string out;
  out.reserve(pm.size());
  for (size_t i = 0; i < pm.size(); ++i)
    if (!(pm[i] == '\r' && i + 1 < pm.size() && pm[i + 1] == '\n')) out += pm[i];
  return out;
}

std::string ToPm(std::string_view system) {
  std::string out;
  out.reserve(system.size());
  for (size_t i = 0; i < system.size(); ++i) {
    if (system[i] == '\n' && (i == 0 || system[i - 1] != '\r')) out += '\r';
    out += system[i];
  }
  return out;
}

// The text in a shared object, up to its null or its end; false when ulData is no object.
bool TextOfObject(PVOID object, std::string* text) {
  ULONG cb = 0, flags = 0;
  if (!object || DosQueryMem(object, &cb, &flags) != NO_ERROR || !(flags & PAG_SHARED) || !(flags & PAG_READ))
    return false;
  const char* p = static_cast<const char*>(object);
  text->assign(p, strnlen(p, cb));
  return true;
}

PVOID ObjectOfText(const std::string& pmText) {
  PVOID object = nullptr;
  if (DosAllocSharedMem(&object, nullptr, ULONG(pmText.size() + 1), PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE) !=
      NO_ERROR)
    return nullptr;
  std::memcpy(object, pmText.c_str(), pmText.size() + 1);
  return object;
}

bool Refused(bool needOpen) {
  if (RefusedOffWindowThread()) return true;
  return needOpen && !State().open;
}

// The text the entry field takes from the clipboard, or puts there.
void PutText(const std::string& text) {
  FreeObject(State());
  Driver().SetClipboardText(&text);
}

bool GetText(std::string* text) { return Driver().QueryClipboardText(text); }

bool Copy(Window* win) {
  if (IsSecret(win) || win->selFirst >= win->selLast) return false;
  PutText(win->text.substr(win->selFirst, win->selLast - win->selFirst));
  return true;
}

// Replaces the selection, as typing does; the field shows where the cursor is left.
bool ReplaceSelection(Window* win, std::string_view text) {
  const HWND hwnd = win->hwnd;
  if (!EditEntryText(win, win->selFirst, win->selLast - win->selFirst, text)) return false;
  if ((win = Find(hwnd))) Driver().SetSelection(win);
  return true;
}

bool Erase(Window* win) {
  if (win->readOnly || win->selFirst >= win->selLast) return false;
  return ReplaceSelection(win, "");
}

bool Paste(Window* win) {
  std::string text;
  if (win->readOnly || !GetText(&text)) return false;
  return ReplaceSelection(win, text);
}

}  // namespace

MRESULT EntryClipboardMsg(Window* win, ULONG msg) {
  // A secret field's text goes to no clipboard, and nothing comes into it from there.
  if (IsSecret(win)) return (MRESULT)FALSE;
  switch (msg) {
    case EM_COPY: return (MRESULT)(uintptr_t)Copy(win);
    case EM_CUT: return (MRESULT)(uintptr_t)(Copy(win) && Erase(win));
    case EM_CLEAR: return (MRESULT)(uintptr_t)Erase(win);
    case EM_PASTE: return (MRESULT)(uintptr_t)Paste(win);
    default: return (MRESULT)FALSE;
  }
}

ULONG EntryClipboardKey(MPARAM mp1, MPARAM mp2) {
  const USHORT fs = SHORT1FROMMP(mp1), ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  if (fs & (KC_KEYUP | KC_ALT)) return 0;
  const USHORT mods = fs & (KC_CTRL | KC_SHIFT);
  if ((fs & KC_VIRTUALKEY) && vk == VK_DELETE && mods == KC_SHIFT) return EM_CUT;
  if ((fs & KC_VIRTUALKEY) && vk == VK_INSERT && mods == KC_CTRL) return EM_COPY;
  if ((fs & KC_VIRTUALKEY) && vk == VK_INSERT && mods == KC_SHIFT) return EM_PASTE;
  if (mods != KC_CTRL || !(fs & KC_CHAR)) return 0;
  switch (AsciiLower(ch ? ch : char32_t(LatinLetterOfKey(mp1, mp2)))) {
    case 'x': return EM_CUT;
    case 'c': return EM_COPY;
    case 'v': return EM_PASTE;
    default: return 0;
  }
}

}  // namespace os2pm

using os2pm::State;

extern "C" {

BOOL APIENTRY WinOpenClipbrd(HAB) {
  if (os2pm::Refused(false)) return FALSE;
  State().open = true;
  return TRUE;
}

BOOL APIENTRY WinCloseClipbrd(HAB) {
  if (os2pm::Refused(true)) return FALSE;
  State().open = false;
  return TRUE;
}

BOOL APIENTRY WinEmptyClipbrd(HAB) {
  if (os2pm::Refused(true)) return FALSE;
  os2pm::FreeObject(State());
  os2pm::Driver().SetClipboardText(nullptr);
  return TRUE;
}

BOOL APIENTRY WinSetClipbrdData(HAB, ULONG ulData, ULONG fmt, ULONG rgfFmtInfo) {
  if (os2pm::Refused(true)) return FALSE;
  // Text is the one format, by pointer; rendering on request (no data) is not offered.
  PVOID object = reinterpret_cast<PVOID>(uintptr_t(ulData));
  std::string text;
  if (fmt != CF_TEXT || !(rgfFmtInfo & CFI_POINTER) || !os2pm::TextOfObject(object, &text)) {
    os2pm::SetLastError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  os2pm::Clipboard& c = State();
  if (c.object != object) os2pm::FreeObject(c);
  c.object = object;
  c.text = os2pm::ToSystem(text);
  os2pm::Driver().SetClipboardText(&c.text);
  return TRUE;
}

ULONG APIENTRY WinQueryClipbrdData(HAB, ULONG fmt) {
  if (os2pm::Refused(true)) return 0;
  std::string text;
  if (fmt != CF_TEXT || !os2pm::GetText(&text)) return 0;
  os2pm::Clipboard& c = State();
  if (!c.object || text != c.text) {
    // Another program's text: an object of the clipboard's own holds it.
    os2pm::FreeObject(c);
    c.object = os2pm::ObjectOfText(os2pm::ToPm(text));
    if (!c.object) return 0;
    c.text = text;
  }
  return ULONG(reinterpret_cast<uintptr_t>(c.object));
}

BOOL APIENTRY WinQueryClipbrdFmtInfo(HAB, ULONG fmt, PULONG prgfFmtInfo) {
  if (os2pm::Refused(false)) return FALSE;
  std::string text;
  if (!prgfFmtInfo || fmt != CF_TEXT || !os2pm::GetText(&text)) return FALSE;
  *prgfFmtInfo = CFI_POINTER;
  return TRUE;
}

ULONG APIENTRY WinEnumClipbrdFmts(HAB, ULONG fmt) {
  if (os2pm::Refused(false)) return 0;
  std::string text;
  return fmt == 0 && os2pm::GetText(&text) ? CF_TEXT : 0;
}

}  // extern "C"
