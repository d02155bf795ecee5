// The dialog manager's keys, on WM_CHAR reaching WinDefDlgProc: accelerators, F1, Esc,
// Enter, Tab, the arrows in a group of radio buttons, and mnemonics.
#include "driver.h"
#include "window.h"

namespace os2pm {
namespace {

// The letter after '~' in a PM text, 0 if none.
char32_t MnemonicOf(const std::string& text) {
  size_t tilde = text.find('~');
  if (tilde == std::string::npos || tilde + 1 >= text.size()) return 0;
  return AsciiLower(static_cast<unsigned char>(text[tilde + 1]));
}

// "~x" in a button's text, or in a DT_MNEMONIC label (which passes the focus on to the next
// control that takes it).
bool PressMnemonic(Window* dlg, char32_t letter) {
  letter = AsciiLower(letter);
  std::vector<Window*> children = Children(dlg->hwnd);
  for (size_t i = 0; i < children.size(); ++i) {
    Window* c = children[i];
    bool label = c->kind == Kind::Static && (c->style & DT_MNEMONIC);
    if (c->kind != Kind::Button && !label) continue;
    if (!(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    if (MnemonicOf(c->text) != letter) continue;
    if (label) {
      for (size_t j = i + 1; j < children.size(); ++j) {
        if (CanTakeFocus(children[j])) {
          FocusByKey(children[j]);
          return true;
        }
      }
      return false;
    }
    HWND hwnd = c->hwnd;
    if (!IsPushButton(c)) WinSetFocus(HWND_DESKTOP, hwnd);
    WinSendMsg(hwnd, BM_CLICK, MPVOID, MPVOID);
    return true;
  }
  return false;
}

// Tab and Shift+Tab: the next (previous) control with WS_TABSTOP, round the dialog.
void MoveFocus(Window* dlg, bool forward) {
  std::vector<Window*> stops;
  for (Window* c : Children(dlg->hwnd))
    if ((c->style & WS_TABSTOP) && CanTakeFocus(c)) stops.push_back(c);
  if (stops.empty()) return;
  Window* focus = Find(FocusWindow());
  size_t at = stops.size();
  for (size_t i = 0; i < stops.size(); ++i)
    if (stops[i] == focus) at = i;
  size_t next;
  if (at == stops.size()) next = forward ? 0 : stops.size() - 1;
  else next = (at + (forward ? 1 : stops.size() - 1)) % stops.size();
  FocusByKey(stops[next]);
}

// Enter: the push button drawn as default (the focused one, else the BS_DEFAULT one).
void PressDefault(Window* dlg) {
  UpdateDefaultEmphasis(dlg);
  for (Window* child : Children(dlg->hwnd)) {
    if (IsPushButton(child) && child->emphasis) {
      WinSendMsg(child->hwnd, BM_CLICK, MPVOID, MPVOID);
      return;
    }
  }
}

}  // namespace

void FocusByKey(Window* win) {
  HWND hwnd = win->hwnd;
  WinSetFocus(HWND_DESKTOP, hwnd);
  if ((win = Find(hwnd)) && win->kind == Kind::Entry) WinSendMsg(hwnd, EM_SETSEL, MPFROM2SHORT(0, 0x7fff), MPVOID);
}

bool DialogKey(Window* dlg, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  USHORT ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  if (fs & KC_KEYUP) return false;
  if (TranslateAccelerator(dlg, mp1, mp2) || SystemMenuKey(dlg, mp1, mp2)) return true;
  const bool alt = fs & KC_ALT, ctrl = fs & KC_CTRL, shift = fs & KC_SHIFT;
  HWND hwnd = dlg->hwnd;
  if (fs & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_F1:
        if (alt || ctrl) return false;
        return HelpKey(dlg);
      case VK_ESC:
        if (alt || ctrl || shift) return false;
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return true;
      case VK_NEWLINE:
      case VK_ENTER:
        if (alt || ctrl) return false;
        PressDefault(dlg);
        return true;
      case VK_TAB:
      case VK_BACKTAB:
        if (alt || ctrl) return false;
        MoveFocus(dlg, vk == VK_TAB && !shift);
        return true;
      case VK_UP:
      case VK_DOWN:
      case VK_LEFT:
      case VK_RIGHT: {
        Window* focus = Find(FocusWindow());
        if (alt || ctrl || !focus || focus->parent != hwnd || focus->kind != Kind::Button ||
            (focus->style & BS_PRIMARYSTYLES) != BS_AUTORADIOBUTTON)
          return false;
        MoveInRadioGroup(focus, vk == VK_DOWN || vk == VK_RIGHT);
        return true;
      }
      default:
        break;
    }
  }
  // A letter or digit alone (text fields keep theirs) or with Alt; another layout's letter
  // by the Latin letter of its key.
  if (!(fs & KC_CHAR) || ctrl) return false;
  if (ch < 0x80 && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')))
    return PressMnemonic(dlg, ch);
  if (char32_t latin = LatinLetterOfKey(mp1, mp2)) return PressMnemonic(dlg, latin);
  return false;
}

char32_t LatinLetterOfKey(MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1), ch = SHORT1FROMMP(mp2);
  // A Latin character is matched as it is; keys without one are no letters.
  if (!(fs & KC_CHAR) || ch < 0x80) return 0;
  UCHAR scan = CHAR4FROMMP(mp1);
  return scan ? Driver().LatinLetter(scan) : 0;
}

}  // namespace os2pm
