// The preregistered control classes: static, button, entry field, combination box.
#include <cstring>
#include <strings.h>

#include "driver.h"
#include "utf8cut.h"
#include "window.h"

namespace os2pm {
namespace {

ULONG Primary(const Window* win) { return win->style & BS_PRIMARYSTYLES; }

}  // namespace

bool IsPushButton(const Window* w) { return w->kind == Kind::Button && Primary(w) == BS_PUSHBUTTON; }
bool IsRadio(const Window* win) { return Primary(win) == BS_AUTORADIOBUTTON || Primary(win) == BS_RADIOBUTTON; }
bool IsCheck(const Window* win) {
  ULONG p = Primary(win);
  return p == BS_AUTOCHECKBOX || p == BS_CHECKBOX || p == BS_3STATE || p == BS_AUTO3STATE;
}

namespace {

// Auto radio buttons of one group: from a WS_GROUP sibling up to the next one.
std::vector<Window*> RadioGroup(Window* button) {
  std::vector<Window*> siblings = Children(button->parent);
  size_t at = 0;
  while (at < siblings.size() && siblings[at] != button) ++at;
  size_t first = at;
  while (first > 0 && !(siblings[first]->style & WS_GROUP)) --first;
  std::vector<Window*> group;
  for (size_t i = first; i < siblings.size(); ++i) {
    if (i > first && (siblings[i]->style & WS_GROUP)) break;
    if (siblings[i]->kind == Kind::Button && Primary(siblings[i]) == BS_AUTORADIOBUTTON) group.push_back(siblings[i]);
  }
  return group;
}

void SetCheck(Window* win, USHORT state) {
  if (win->check == state) return;
  win->check = state;
  Driver().SyncState(win);
}

void CheckInGroup(Window* radio) {
  for (Window* other : RadioGroup(radio)) SetCheck(other, other == radio ? 1 : 0);
}

// A click, by the user or BM_CLICK: the state changes as the style says, then the owner hears.
void Click(Window* win) {
  HWND hwnd = win->hwnd;
  switch (Primary(win)) {
    case BS_AUTORADIOBUTTON:
      CheckInGroup(win);
      break;
    case BS_AUTOCHECKBOX:
      SetCheck(win, win->check ? 0 : 1);
      break;
    case BS_AUTO3STATE:
      SetCheck(win, win->check == 0 ? 2 : win->check == 2 ? 1 : 0);
      break;
    case BS_RADIOBUTTON:
    case BS_CHECKBOX:
    case BS_3STATE:
      break;  // the owner decides
    default: {
      ULONG cmd = (win->style & BS_HELP) ? WM_HELP : (win->style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
      WinPostMsg(win->owner, cmd, MPFROMSHORT(win->id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
      return;
    }
  }
  Notify(hwnd, BN_CLICKED);
}

// The selection moves (an editable box shows the item picked); the owner hears of a change.
void MoveSelection(Window* win, SHORT at) {
  SHORT old = win->selection;
  win->selection = at;
  if (at >= 0 && at < (SHORT)win->listItems.size() && !(win->style & CBS_DROPDOWNLIST)) win->text = win->listItems[at];
  Driver().SyncState(win);
  if (old != at) Notify(win->hwnd, CBN_LBSELECT);
}

void SetSelection(Window* win, SHORT at) {
  if (win->selection != at) MoveSelection(win, at);
}

// A key the control takes itself goes to the native control; others go to the owner, where
// the dialog manager or the frame looks at them.
bool ControlTakesKey(const Window* win, USHORT fs, USHORT ch, USHORT vk) {
  bool ctrl = fs & KC_CTRL, alt = fs & KC_ALT;
  if (alt) return false;
  // A control character (Tab, Enter, Esc, Backspace carry one) is no text: its key decides.
  const bool typed = (fs & KC_CHAR) && !ctrl && ch >= 0x20 && ch != 0x7f;
  switch (win->kind) {
    case Kind::Entry:
      if (typed) return true;
      if (ctrl && !(fs & KC_VIRTUALKEY)) return true;  // Ctrl+C, Ctrl+V, ...
      if (!(fs & KC_VIRTUALKEY)) return false;
      switch (vk) {
        case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END: case VK_BACKSPACE: case VK_DELETE: case VK_INSERT:
        case VK_SHIFT: case VK_CTRL:
          return true;
        default:
          return false;
      }
    case Kind::Combo:
      if (fs & KC_VIRTUALKEY) {
        switch (vk) {
          case VK_UP: case VK_DOWN: case VK_PAGEUP: case VK_PAGEDOWN: case VK_F4:
            return true;
          case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END: case VK_BACKSPACE: case VK_DELETE:
            return !(win->style & CBS_DROPDOWNLIST);
          case VK_SPACE:
            break;
          default:
            return false;
        }
      }
      return typed;
    case Kind::Button:
      if ((fs & KC_VIRTUALKEY) && vk == VK_SPACE) return true;
      // Arrows move within a group of radio buttons in the dialog manager; other buttons
      // keep their native arrow handling.
      if ((fs & KC_VIRTUALKEY) && (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT))
        return !IsRadio(win) && !ctrl;
      return false;
    default:
      return false;
  }
}

MRESULT CharMsg(Window* win, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1), ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  if (!(win->style & WS_DISABLED) && ControlTakesKey(win, fs, ch, vk) && Driver().DefaultKey(win, mp1, mp2))
    return (MRESULT)TRUE;
  return WinDefWindowProc(win->hwnd, WM_CHAR, mp1, mp2);
}

MRESULT ButtonProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case BM_QUERYCHECK:
      return MRFROMSHORT(win->check);
    case BM_SETCHECK: {
      USHORT previous = win->check;
      USHORT state = SHORT1FROMMP(mp1);
      if (!IsCheck(win) || (Primary(win) != BS_3STATE && Primary(win) != BS_AUTO3STATE)) state = state ? 1 : 0;
      SetCheck(win, state);
      return MRFROMSHORT(previous);
    }
    case BM_CLICK:
      if (!(win->style & WS_DISABLED)) Click(win);
      return 0;
    case BM_QUERYHILITE:
      return MRFROMSHORT(win->hilite);
    case BM_SETHILITE:
      win->hilite = SHORT1FROMMP(mp1);
      Driver().SyncState(win);
      return (MRESULT)TRUE;
    case BM_SETDEFAULT:
      if (SHORT1FROMMP(mp1)) win->style |= BS_DEFAULT;
      else win->style &= ~BS_DEFAULT;
      if (Window* dlg = Find(win->parent); dlg && dlg->isDialog) UpdateDefaultEmphasis(dlg);
      else win->emphasis = win->style & BS_DEFAULT;
      Driver().SyncState(win);
      return (MRESULT)TRUE;
    case WM_CHAR:
      return CharMsg(win, mp1, mp2);
    default:
      return WinDefWindowProc(win->hwnd, msg, mp1, mp2);
  }
}

// A byte offset into text, moved back to the start of its character.
size_t Boundary(const std::string& text, size_t at) {
  at = std::min(at, text.size());
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

void SelectBytes(Window* win, size_t first, size_t last) {
  win->selFirst = Boundary(win->text, std::min(first, last));
  win->selLast = Boundary(win->text, std::max(first, last));
}

bool HasControlCharacter(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return true;
    // U+0080..U+009F, the C1 controls, are C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

MRESULT EntryProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case EM_SETTEXTLIMIT:
      win->textLimit = SHORT1FROMMP(mp1);
      Driver().SyncState(win);
      return (MRESULT)TRUE;
    case EM_QUERYCHANGED: {
      bool changed = win->changed;
      win->changed = false;
      return (MRESULT)(uintptr_t)changed;
    }
    case EM_SETREADONLY: {
      bool previous = win->readOnly;
      win->readOnly = SHORT1FROMMP(mp1);
      Driver().SyncState(win);
      return (MRESULT)(uintptr_t)previous;
    }
    case EM_QUERYREADONLY:
      return (MRESULT)(uintptr_t)win->readOnly;
    case WM_SETFOCUS:
      Notify(win->hwnd, SHORT1FROMMP(mp2) ? EN_SETFOCUS : EN_KILLFOCUS);
      return 0;
    case EM_SETSEL:
      SelectBytes(win, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      Driver().SetSelection(win);
      return (MRESULT)TRUE;
    case EM_QUERYSEL:
      return MRFROM2SHORT(std::min<size_t>(win->selFirst, 0x7fff), std::min<size_t>(win->selLast, 0x7fff));
    case EM_CUT:
    case EM_COPY:
    case EM_PASTE:
    case EM_CLEAR:
      return EntryClipboardMsg(win, msg);
    case WM_CHAR:
      if (ULONG op = EntryClipboardKey(mp1, mp2); op && !(win->style & WS_DISABLED)) {
        EntryClipboardMsg(win, op);
        return (MRESULT)TRUE;
      }
      return CharMsg(win, mp1, mp2);
    default:
      return WinDefWindowProc(win->hwnd, msg, mp1, mp2);
  }
}

SHORT Index(MPARAM mp) { return (SHORT)SHORT1FROMMP(mp); }


MRESULT ComboProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto& items = win->listItems;
  const SHORT count = (SHORT)items.size();
  switch (msg) {
    case LM_QUERYITEMCOUNT:
      return MRFROMSHORT(count);
    case LM_INSERTITEM: {
      std::string text = static_cast<const char*>(PVOIDFROMMP(mp2)) ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
      SHORT at = Index(mp1);
      SHORT pos = count;
      if (at == LIT_SORTASCENDING || at == LIT_SORTDESCENDING) {
        pos = 0;
        while (pos < count) {
          int cmp = strcasecmp(items[pos].c_str(), text.c_str());
          if (at == LIT_SORTASCENDING ? cmp > 0 : cmp < 0) break;
          ++pos;
        }
      } else if (at >= 0 && at < count) {
        pos = at;
      }
      // Inserting never selects; the selected item keeps its selection.
      items.insert(items.begin() + pos, text);
      if (win->selection >= pos) ++win->selection;
      Driver().SyncState(win);
      return MRFROMSHORT(pos);
    }
    case LM_DELETEITEM: {
      SHORT at = Index(mp1);
      if (at < 0 || at >= count) return MRFROMSHORT(count);
      items.erase(items.begin() + at);
      SHORT sel = win->selection;
      if (sel > at) --sel;
      else if (sel == at) sel = std::min<SHORT>(at, (SHORT)items.size() - 1);
      MoveSelection(win, sel);
      return MRFROMSHORT(items.size());
    }
    case LM_DELETEALL:
      items.clear();
      MoveSelection(win, LIT_NONE);
      return (MRESULT)TRUE;
    case LM_SELECTITEM: {
      SHORT at = Index(mp1);
      if (at < LIT_NONE || at >= count) return (MRESULT)FALSE;
      if (SHORT1FROMMP(mp2))
        SetSelection(win, at);
      else if (win->selection == at || at == LIT_NONE)
        SetSelection(win, LIT_NONE);
      return (MRESULT)TRUE;
    }
    case LM_QUERYSELECTION: {
      SHORT first = Index(mp1);
      SHORT current = win->selection;
      // Single selection: the selected item follows only LIT_FIRST.
      if (first != LIT_FIRST && current <= first) return MRFROMSHORT((USHORT)LIT_NONE);
      return MRFROMSHORT((USHORT)(current < 0 ? LIT_NONE : current));
    }
    case LM_QUERYITEMTEXTLENGTH: {
      SHORT at = Index(mp1);
      if (at < 0 || at >= count) return MRFROMSHORT((USHORT)LIT_ERROR);
      return MRFROMSHORT(items[at].size());
    }
    case LM_QUERYITEMTEXT: {
      SHORT at = (SHORT)SHORT1FROMMP(mp1);
      size_t cch = SHORT2FROMMP(mp1);
      char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
      if (!buf || cch == 0) return 0;
      if (at < 0 || at >= count) {
        buf[0] = 0;
        return 0;
      }
      return MRFROMSHORT(os2text::CopyUtf8Cut(items[at], buf, cch));
    }
    case LM_SETITEMTEXT: {
      SHORT at = Index(mp1);
      if (at < 0 || at >= count) return (MRESULT)FALSE;
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      items[at] = text ? text : "";
      Driver().SyncState(win);
      return (MRESULT)TRUE;
    }
    case LM_SEARCHSTRING:
      return MRFROMSHORT(
          (USHORT)SearchItems(items, SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1), static_cast<const char*>(mp2)));
    case LM_SETTOPINDEX:
      return (MRESULT)TRUE;
    case WM_CHAR:
      return CharMsg(win, mp1, mp2);
    default:
      return WinDefWindowProc(win->hwnd, msg, mp1, mp2);
  }
}

}  // namespace

bool EntryAccepts(const Window* win, std::string_view text) {
  if (text.size() <= win->textLimit && !HasControlCharacter(text)) return true;
  WinAlarm(HWND_DESKTOP, WA_ERROR);
  return false;
}

void NativeSelectionChanged(HWND hwnd, size_t first, size_t last) {
  if (Window* win = Find(hwnd); win && win->kind == Kind::Entry) SelectBytes(win, first, last);
}

void Notify(HWND hwnd, USHORT code) {
  Window* win = Find(hwnd);
  if (!win) return;
  WinSendMsg(win->owner, WM_CONTROL, MPFROM2SHORT(win->id, code), MPFROMHWND(hwnd));
}

void UpdateDefaultEmphasis(Window* dlg) {
  Window* focus = Find(FocusWindow());
  const bool onPush = focus && focus->parent == dlg->hwnd && IsPushButton(focus);
  for (Window* c : Children(dlg->hwnd)) {
    if (!IsPushButton(c)) continue;
    const bool want = onPush ? c == focus : bool(c->style & BS_DEFAULT);
    if (c->emphasis == want) continue;
    c->emphasis = want;
    Driver().SyncState(c);
  }
}

bool CanTakeFocus(const Window* win) {
  if (win->kind == Kind::Menu || win->kind == Kind::Static || win->kind == Kind::Object) return false;
  // Within its dialog: whether the dialog itself is shown yet does not matter.
  return (win->style & WS_VISIBLE) && !(win->style & WS_DISABLED);
}

bool MoveInRadioGroup(Window* radio, bool forward) {
  std::vector<Window*> group = RadioGroup(radio);
  if (group.size() < 2) return false;
  size_t at = 0;
  while (at < group.size() && group[at] != radio) ++at;
  // Skip members that cannot take the focus, wrapping round the group.
  for (size_t step = 1; step < group.size(); ++step) {
    size_t i = (at + (forward ? step : group.size() - step)) % group.size();
    Window* next = group[i];
    if (!CanTakeFocus(next)) continue;
    HWND hwnd = next->hwnd;
    WinSetFocus(HWND_DESKTOP, hwnd);
    if (Window* w = Find(hwnd)) Click(w);
    return true;
  }
  return false;
}

Window* CreateControl(Window* parentWin, PCSZ pszClass, PCSZ pszText, ULONG style, const RECTL& rect, HWND owner,
                      ULONG id, HMODULE hmod) {
  uintptr_t cls = reinterpret_cast<uintptr_t>(pszClass);
  Kind kind;
  if (pszClass == WC_STATIC) kind = Kind::Static;
  else if (pszClass == WC_BUTTON) kind = Kind::Button;
  else if (pszClass == WC_ENTRYFIELD) kind = Kind::Entry;
  else if (pszClass == WC_COMBOBOX) kind = Kind::Combo;
  else if (pszClass == WC_LISTBOX) kind = Kind::ListBox;
  else if (pszClass == WC_SCROLLBAR) kind = Kind::ScrollBar;
  else return nullptr;
  Window* win = NewWindow(kind, parentWin ? parentWin->hwnd : HWND_DESKTOP, owner, id, style);
  win->className = "#" + std::to_string(cls & 0xffff);
  win->hmod = hmod;
  win->rect = rect;
  std::string_view text = pszText ? pszText : "";
  ReplaceText(win, kind == Kind::Entry ? os2text::Utf8Cut(text, win->textLimit) : text);
  if (kind == Kind::Entry) win->selFirst = win->selLast = win->text.size();  // as WinSetWindowText leaves it
  win->readOnly = style & ES_READONLY;
  win->emphasis = IsPushButton(win) && (style & BS_DEFAULT);
  Driver().CreateWindow(win);
  if (kind == Kind::Static || kind == Kind::ListBox || kind == Kind::ScrollBar) EnsureBacking(win, rect.xRight - rect.xLeft, rect.yTop - rect.yBottom);
  if (kind == Kind::ListBox) InitListBox(win);
  if (kind == Kind::ScrollBar) InitScrollBar(win);
  if (kind == Kind::Static) DrawStaticBitmap(win);
  return win;
}

const std::string& ControlText(const Window* win) {
  static const std::string none;
  if (win->kind == Kind::Combo && (win->style & CBS_DROPDOWNLIST))
    return win->selection >= 0 && win->selection < (SHORT)win->listItems.size() ? win->listItems[win->selection]
                                                                                 : none;
  return win->text;
}

bool EditEntryText(Window* win, size_t at, size_t erase, std::string_view insert) {
  const std::string& old = win->text;
  at = std::min(at, old.size());
  erase = std::min(erase, old.size() - at);
  std::string fresh;
  fresh.reserve(std::max<size_t>(old.size() - erase + insert.size(), win->textLimit) + 1);
  fresh.append(old, 0, at).append(insert).append(old, at + erase, std::string::npos);
  const bool accepted = EntryAccepts(win, fresh);
  if (accepted) ReplaceText(win, fresh);
  if (IsSecret(win)) WipeString(fresh);
  if (!accepted) return false;
  win->selFirst = win->selLast = at + insert.size();
  win->changed = true;
  Driver().SetText(win);
  Notify(win->hwnd, EN_CHANGE);
  return true;
}

void SetControlText(Window* win, std::string_view text) {
  switch (win->kind) {
    case Kind::Entry: {
      // The platform notifies even when the text is set to what it was.
      ReplaceText(win, os2text::Utf8Cut(text, win->textLimit));
      win->selFirst = win->selLast = win->text.size();
      win->changed = false;
      Driver().SetText(win);
      Notify(win->hwnd, EN_CHANGE);
      return;
    }
    case Kind::Combo:
      if (!(win->style & CBS_DROPDOWNLIST)) {
        win->text.assign(text);
        Driver().SetText(win);
      } else {
        for (size_t i = 0; i < win->listItems.size(); ++i)
          if (win->listItems[i] == text) {
            SetSelection(win, (SHORT)i);
            break;
          }
      }
      return;
    default:
      if (win->text == text) return;  // nothing to show again
      win->text.assign(text);
      Driver().SetText(win);
      DrawStaticBitmap(win);
      return;
  }
}

MRESULT EXPENTRY ControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* win = Find(hwnd);
  if (!win) return 0;
  switch (win->kind) {
    case Kind::Button:
      return ButtonProc(win, msg, mp1, mp2);
    case Kind::Entry:
      return EntryProc(win, msg, mp1, mp2);
    case Kind::Combo:
      return ComboProc(win, msg, mp1, mp2);
    case Kind::ListBox:
      return ListBoxProc(win, msg, mp1, mp2);
    case Kind::ScrollBar:
      return ScrollBarProc(win, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// What the driver reports: the user clicked, typed or picked.
void ButtonClicked(HWND hwnd) {
  Window* win = Find(hwnd);
  if (!win) return;
  Click(win);
  // The native button may have changed its look on its own: show the state the core keeps.
  if ((win = Find(hwnd))) Driver().SyncState(win);
}

void NativeTextChanged(HWND hwnd, std::string_view text, bool byUser) {
  Window* win = Find(hwnd);
  if (!win || win->text == text) return;
  ReplaceText(win, text);
  SelectBytes(win, win->selFirst, win->selLast);
  if (byUser) win->changed = true;
  if (win->kind == Kind::Entry) Notify(hwnd, EN_CHANGE);
}

void NativeListSelect(HWND hwnd, SHORT index) {
  if (Window* win = Find(hwnd)) SetSelection(win, index);
}

}  // namespace os2pm
