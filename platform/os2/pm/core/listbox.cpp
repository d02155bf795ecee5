// The list box: items, selection (single, LS_MULTIPLESEL, LS_EXTENDEDSEL), handles, the top
// item, horizontal scrolling (LS_HORZSCROLL), keys, clicks and swipes, and its painting, by
// itself or by its owner (LS_OWNERDRAW with WM_MEASUREITEM and WM_DRAWITEM). Everything is the
// core's; a driver shows the pixels.
//
// Selection as PM's list box makes it: a single-selection box selects the item clicked,
// swiped over or moved to. LS_MULTIPLESEL: a click or Space toggles an item, the arrows move
// the cursor only. LS_EXTENDEDSEL: a click, a swipe or an arrow selects that item alone, with
// Shift the range from the anchor, with Ctrl a click or Space toggles one item and an arrow
// moves the cursor only; Ctrl+/ selects all, Ctrl+\ none. Each change tells the owner LN_SELECT.
#include <algorithm>
#include <cstring>

#include <pmgpi.h>

#include "driver.h"
#include "utf8cut.h"
#include "window.h"

namespace os2pm {
namespace {

constexpr LONG kBorder = 1;
constexpr LONG kTextMargin = 2;
constexpr LONG kScrollWidth = 10;

bool Multiple(const Window* win) { return win->style & (LS_MULTIPLESEL | LS_EXTENDEDSEL); }
SHORT Count(const Window* win) { return SHORT(win->listItems.size()); }

char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool Matches(const std::string& item, const std::string& text, USHORT cmd) {
  auto equal = [cmd](char a, char b) { return (cmd & LSS_CASESENSITIVE) ? a == b : Fold(a) == Fold(b); };
  if (cmd & LSS_SUBSTRING)
    return std::search(item.begin(), item.end(), text.begin(), text.end(), equal) != item.end();
  if (cmd & LSS_PREFIX)
    return text.size() <= item.size() && std::equal(text.begin(), text.end(), item.begin(), equal);
  return text.size() == item.size() && std::equal(text.begin(), text.end(), item.begin(), equal);
}

LONG ItemHeight(Window* win) {
  ListBoxData& lb = win->list;
  if (lb.itemHeight > 0) return lb.itemHeight;
  FontInfo font;
  if (!Driver().FontMetrics(win, &font)) font = FontInfo{"", 9, 3};
  lb.itemHeight = std::max<LONG>(1, font.ascent + font.descent + font.externalLeading + 2);
  if (win->style & LS_OWNERDRAW) {
    MRESULT mr = WinSendMsg(win->owner, WM_MEASUREITEM, MPFROMSHORT(win->id), MPFROMSHORT(0));
    if (SHORT1FROMMR(mr) > 0) lb.itemHeight = SHORT1FROMMR(mr);
  }
  return lb.itemHeight;
}

LONG Width(const Window* win) { return win->rect.xRight - win->rect.xLeft; }
LONG Height(const Window* win) { return win->rect.yTop - win->rect.yBottom; }

// LS_HORZSCROLL: a horizontal scroll bar along the bottom, always there.
LONG HorzBarHeight(const Window* win) { return (win->style & LS_HORZSCROLL) ? kScrollWidth : 0; }

// Items that fit whole; at least one.
SHORT Rows(Window* win) {
  return SHORT(std::max<LONG>(1, (Height(win) - 2 * kBorder - HorzBarHeight(win)) / ItemHeight(win)));
}

// A scroll bar at the right edge when the items do not all fit.
bool HasScrollBar(Window* win) { return Count(win) > Rows(win); }

RECTL ScrollBarRect(Window* win) {
  return RECTL{Width(win) - kBorder - kScrollWidth, kBorder + HorzBarHeight(win), Width(win) - kBorder,
               Height(win) - kBorder};
}

// Where the items are shown, right of the border and left of the vertical bar.
LONG ItemsRight(Window* win) { return HasScrollBar(win) ? ScrollBarRect(win).xLeft : Width(win) - kBorder; }
LONG ViewWidth(Window* win) { return std::max<LONG>(1, ItemsRight(win) - kBorder); }

// How wide the items are: as LM_SETITEMWIDTH says, at least as the widest text.
LONG Extent(Window* win) {
  ListBoxData& lb = win->list;
  if (lb.widestText < 0) {
    lb.widestText = 0;
    for (const std::string& item : win->listItems)
      lb.widestText = std::max<LONG>(lb.widestText, Driver().TextWidth(win, item) + 2 * kTextMargin);
  }
  return std::max(lb.itemWidth, lb.widestText);
}

LONG MostXOffset(Window* win) {
  return (win->style & LS_HORZSCROLL) ? std::max<LONG>(0, Extent(win) - ViewWidth(win)) : 0;
}

RECTL HorzBarRect(Window* win) { return RECTL{kBorder, kBorder, ItemsRight(win), kBorder + kScrollWidth}; }

RECTL HorzThumbRect(Window* win) {
  const RECTL bar = HorzBarRect(win);
  const LONG length = bar.xRight - bar.xLeft, view = ViewWidth(win);
  const LONG extent = std::max(Extent(win), view);
  const LONG size = std::max<LONG>(4, length * view / extent);
  const LONG left = bar.xLeft + (length - size) * win->list.xOffset / std::max<LONG>(1, extent - view);
  return RECTL{left, bar.yBottom + 1, std::min(bar.xRight, left + size), bar.yTop - 1};
}

// A line of horizontal scrolling: a character's width.
LONG CharWidth(Window* win) {
  FontInfo font;
  return Driver().FontMetrics(win, &font) && font.averageWidth > 0 ? font.averageWidth : 6;
}

// The part of the bar that stands for the items shown.
RECTL ThumbRect(Window* win) {
  const RECTL bar = ScrollBarRect(win);
  const LONG length = bar.yTop - bar.yBottom, count = std::max<LONG>(Count(win), 1);
  const LONG size = std::max<LONG>(4, length * Rows(win) / count);
  const LONG top = bar.yTop - (length - size) * win->list.top / std::max<LONG>(1, count - Rows(win));
  return RECTL{bar.xLeft + 1, std::max(bar.yBottom, top - size), bar.xRight - 1, top};
}

RECTL ItemRect(Window* win, SHORT index) {
  const LONG h = ItemHeight(win);
  const LONG top = Height(win) - kBorder - (index - win->list.top) * h;
  return RECTL{kBorder, top - h, ItemsRight(win), top};
}

void Redraw(Window* win) {
  RECTL all{0, 0, Width(win), Height(win)};
  WinInvalidateRect(win->hwnd, &all, FALSE);
}

void Tell(Window* win, USHORT code) { Notify(win->hwnd, code); }

void ScrollTo(Window* win, LONG top) {
  const SHORT most = SHORT(std::max(0, Count(win) - Rows(win)));
  const SHORT now = SHORT(std::clamp<LONG>(top, 0, most));
  if (now == win->list.top) return;
  win->list.top = now;
  Redraw(win);
  Tell(win, LN_SCROLL);
}

void ScrollXTo(Window* win, LONG x) {
  const LONG now = std::clamp<LONG>(x, 0, MostXOffset(win));
  if (now == win->list.xOffset) return;
  win->list.xOffset = now;
  Redraw(win);
  Tell(win, LN_SCROLL);
}

// Keeps an item in view, scrolling as little as it can.
void ShowItem(Window* win, SHORT index) {
  ListBoxData& lb = win->list;
  if (index < 0 || index >= Count(win)) return;
  const SHORT rows = Rows(win);
  if (index < lb.top) ScrollTo(win, index);
  else if (index >= lb.top + rows) ScrollTo(win, index - rows + 1);
}

// Single selection: index alone (LIT_NONE: none); the owner hears of a change.
void SelectOnly(Window* win, SHORT index) {
  ListBoxData& lb = win->list;
  bool changed = false;
  for (SHORT i = 0; i < Count(win); ++i) {
    const uint8_t want = i == index;
    if (lb.selected[i] != want) {
      lb.selected[i] = want;
      changed = true;
    }
  }
  if (index >= 0) lb.cursor = index;
  Redraw(win);
  if (changed) Tell(win, LN_SELECT);
}

void SetSelected(Window* win, SHORT index, bool on) {
  ListBoxData& lb = win->list;
  if (!Multiple(win)) {
    if (on) SelectOnly(win, index);
    else if (index == LIT_NONE || lb.selected[index]) SelectOnly(win, LIT_NONE);
    return;
  }
  if (index == LIT_NONE) {
    SelectOnly(win, LIT_NONE);
    return;
  }
  if (bool(lb.selected[index]) == on) return;
  lb.selected[index] = on;
  lb.cursor = index;
  Redraw(win);
  Tell(win, LN_SELECT);
}

// LS_EXTENDEDSEL: the items from `from` to `to` selected, the others too only if kept; the
// cursor goes to `to`.
void SelectRange(Window* win, SHORT from, SHORT to, bool keepOthers) {
  ListBoxData& lb = win->list;
  const SHORT low = std::min(from, to), high = std::max(from, to);
  bool changed = false;
  for (SHORT i = 0; i < Count(win); ++i) {
    const uint8_t want = (i >= low && i <= high) || (keepOthers && lb.selected[i]);
    if (lb.selected[i] != want) {
      lb.selected[i] = want;
      changed = true;
    }
  }
  lb.cursor = to;
  Redraw(win);
  if (changed) Tell(win, LN_SELECT);
}

void SelectAll(Window* win, bool on) {
  ListBoxData& lb = win->list;
  bool changed = false;
  for (uint8_t& s : lb.selected) {
    changed = changed || s != uint8_t(on);
    s = on;
  }
  Redraw(win);
  if (changed) Tell(win, LN_SELECT);
}

SHORT Insert(Window* win, SHORT at, const char* text) {
  auto& items = win->listItems;
  ListBoxData& lb = win->list;
  const std::string item = text ? text : "";
  SHORT pos = Count(win);
  if (at == LIT_SORTASCENDING || at == LIT_SORTDESCENDING) {
    pos = 0;
    while (pos < Count(win)) {
      const int cmp = strcasecmp(items[pos].c_str(), item.c_str());
      if (at == LIT_SORTASCENDING ? cmp > 0 : cmp < 0) break;
      ++pos;
    }
  } else if (at >= 0 && at < Count(win)) {
    pos = at;
  } else if (at != LIT_END && at < 0) {
    return LIT_ERROR;
  }
  if (Count(win) == 0x7fff) return LIT_MEMERROR;
  items.insert(items.begin() + pos, item);
  lb.handles.insert(lb.handles.begin() + pos, 0);
  lb.selected.insert(lb.selected.begin() + pos, 0);
  if (lb.cursor >= pos && Count(win) > 1) ++lb.cursor;
  if (lb.anchor >= pos && Count(win) > 1) ++lb.anchor;
  lb.widestText = -1;
  Redraw(win);
  return pos;
}

void Erase(Window* win, SHORT at) {
  ListBoxData& lb = win->list;
  const bool wasSelected = lb.selected[at];
  win->listItems.erase(win->listItems.begin() + at);
  lb.handles.erase(lb.handles.begin() + at);
  lb.selected.erase(lb.selected.begin() + at);
  if (lb.cursor > at || lb.cursor >= Count(win)) lb.cursor = SHORT(std::max(0, lb.cursor - 1));
  if (lb.anchor > at || lb.anchor >= Count(win)) lb.anchor = SHORT(std::max(0, lb.anchor - 1));
  if (lb.top > 0 && lb.top >= Count(win)) --lb.top;
  lb.widestText = -1;
  lb.xOffset = std::min(lb.xOffset, MostXOffset(win));
  Redraw(win);
  if (wasSelected) Tell(win, LN_SELECT);
}

SHORT NextSelected(const Window* win, SHORT after) {
  for (SHORT i = after == LIT_FIRST ? 0 : SHORT(after + 1); i >= 0 && i < Count(win); ++i)
    if (win->list.selected[i]) return i;
  return LIT_NONE;
}

void Paint(Window* win) {
  HPS hps = WinBeginPaint(win->hwnd, NULLHANDLE, nullptr);
  RECTL all{0, 0, Width(win), Height(win)};
  WinFillRect(hps, &all, SYSCLR_ENTRYFIELD);
  ListBoxData& lb = win->list;
  const LONG dx = lb.xOffset;
  const SHORT last = std::min<SHORT>(Count(win), SHORT(lb.top + Rows(win)));
  for (SHORT i = std::max<SHORT>(lb.top, 0); i < last; ++i) {
    RECTL r = ItemRect(win, i);
    const bool selected = lb.selected[i];
    if (win->style & LS_OWNERDRAW) {
      // What is drawn as selected stays for the list box to show, unless the owner says so.
      // Scrolled left, the item is as wide as the list box's extent.
      RECTL item{r.xLeft - dx, r.yBottom, std::max(r.xRight, r.xLeft - dx + Extent(win)), r.yTop};
      OWNERITEM oi{win->hwnd, hps, selected, 0, FALSE, 0, item, i, lb.handles[i]};
      const HWND hwnd = win->hwnd;
      const bool drawn = WinSendMsg(win->owner, WM_DRAWITEM, MPFROMSHORT(win->id), MPFROMP(&oi)) != 0;
      if (!(win = Find(hwnd))) return;
      if (drawn) {
        if (oi.fsState != oi.fsStateOld) WinInvertRect(hps, &r);
        continue;
      }
    }
    if (selected) WinFillRect(hps, &r, SYSCLR_HILITEBACKGROUND);
    RECTL text{r.xLeft + kTextMargin - dx, r.yBottom, r.xRight, r.yTop};
    WinDrawText(hps, -1, win->listItems[i].c_str(), &text, selected ? SYSCLR_HILITEFOREGROUND : SYSCLR_WINDOWTEXT,
                SYSCLR_ENTRYFIELD, DT_LEFT | DT_VCENTER);
  }
  if (HasScrollBar(win)) {
    RECTL bar = ScrollBarRect(win), thumb = ThumbRect(win);
    WinFillRect(hps, &bar, SYSCLR_SCROLLBAR);
    WinFillRect(hps, &thumb, SYSCLR_BUTTONDARK);
  }
  if (win->style & LS_HORZSCROLL) {
    RECTL bar = HorzBarRect(win), thumb = HorzThumbRect(win);
    WinFillRect(hps, &bar, SYSCLR_SCROLLBAR);
    WinFillRect(hps, &thumb, SYSCLR_BUTTONDARK);
    if (HasScrollBar(win)) {
      RECTL corner{bar.xRight, bar.yBottom, Width(win) - kBorder, bar.yTop};
      WinFillRect(hps, &corner, SYSCLR_SCROLLBAR);
    }
  }
  // Last, over what a text scrolled left drew beyond the items.
  WinDrawBorder(hps, &all, kBorder, kBorder, SYSCLR_WINDOWFRAME, SYSCLR_ENTRYFIELD, DB_STANDARD);
  WinEndPaint(hps);
}

// The item under a point of the window, or LIT_NONE.
SHORT ItemAt(Window* win, MPARAM mp1) {
  const LONG y = (SHORT)SHORT2FROMMP(mp1);
  const LONG fromTop = Height(win) - kBorder - 1 - y;
  if (fromTop < 0) return LIT_NONE;
  const LONG index = win->list.top + fromTop / ItemHeight(win);
  return index < Count(win) ? SHORT(index) : SHORT(LIT_NONE);
}

// The item a swipe is over: the one under the pointer, the first or last shown beyond them.
SHORT SwipedItem(Window* win, MPARAM mp1) {
  const LONG y = (SHORT)SHORT2FROMMP(mp1);
  const LONG fromTop = std::max<LONG>(0, Height(win) - kBorder - 1 - y);
  const LONG shown = std::min<LONG>(Rows(win), Count(win) - win->list.top);
  return SHORT(win->list.top + std::min<LONG>(fromTop / ItemHeight(win), shown - 1));
}

MRESULT Click(Window* win, MPARAM mp1, MPARAM mp2, bool doubleClick) {
  const HWND hwnd = win->hwnd;
  WinSetFocus(HWND_DESKTOP, hwnd);
  if (!(win = Find(hwnd))) return (MRESULT)TRUE;
  ListBoxData& lb = win->list;
  const LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
  if ((win->style & LS_HORZSCROLL) && y < HorzBarRect(win).yTop) {
    // Left of the thumb a page left, right of it a page right.
    const RECTL thumb = HorzThumbRect(win);
    if (x < thumb.xLeft) ScrollXTo(win, lb.xOffset - ViewWidth(win));
    else if (x >= thumb.xRight) ScrollXTo(win, lb.xOffset + ViewWidth(win));
    return (MRESULT)TRUE;
  }
  if (HasScrollBar(win) && x >= ScrollBarRect(win).xLeft) {
    // Above the thumb a page up, below it a page down.
    const RECTL thumb = ThumbRect(win);
    if (y >= thumb.yTop) ScrollTo(win, lb.top - Rows(win));
    else if (y < thumb.yBottom) ScrollTo(win, lb.top + Rows(win));
    return (MRESULT)TRUE;
  }
  const SHORT at = ItemAt(win, mp1);
  if (at == LIT_NONE) return (MRESULT)TRUE;
  const USHORT fs = SHORT2FROMMP(mp2);
  const bool shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL;
  if (win->style & LS_MULTIPLESEL) {
    SetSelected(win, at, doubleClick || !lb.selected[at]);
  } else if ((win->style & LS_EXTENDEDSEL) && shift) {
    SelectRange(win, lb.anchor, at, ctrl);
  } else if ((win->style & LS_EXTENDEDSEL) && ctrl) {
    SetSelected(win, at, !lb.selected[at]);
    lb.anchor = at;
  } else {
    SelectOnly(win, at);
    lb.anchor = at;
  }
  if (!(win = Find(hwnd))) return (MRESULT)TRUE;
  if (doubleClick) {
    Tell(win, LN_ENTER);
  } else if (!(win->style & LS_MULTIPLESEL)) {
    // Held down, the button swipes over the items; the list box keeps the pointer meanwhile.
    win->list.swiping = true;
    WinSetCapture(HWND_DESKTOP, hwnd);
  }
  return (MRESULT)TRUE;
}

MRESULT Swipe(Window* win, MPARAM mp1, MPARAM mp2) {
  if (!win->list.swiping || Count(win) == 0) return WinDefWindowProc(win->hwnd, WM_MOUSEMOVE, mp1, mp2);
  const SHORT at = SwipedItem(win, mp1);
  if (win->style & LS_EXTENDEDSEL) SelectRange(win, win->list.anchor, at, SHORT2FROMMP(mp2) & KC_CTRL);
  else SelectOnly(win, at);
  return (MRESULT)TRUE;
}

MRESULT EndSwipe(Window* win) {
  if (!win->list.swiping) return (MRESULT)TRUE;
  win->list.swiping = false;
  if (WinQueryCapture(HWND_DESKTOP) == win->hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  return (MRESULT)TRUE;
}

// The keyboard's item moves there; single and extended selection select it alone (extended
// with `extend`: the range from the anchor), multiple selection and `cursorOnly` leave the
// selection as it is.
void MoveCursor(Window* win, SHORT to, bool extend = false, bool cursorOnly = false) {
  if (Count(win) == 0) return;
  to = std::clamp<SHORT>(to, 0, SHORT(Count(win) - 1));
  ListBoxData& lb = win->list;
  lb.cursor = to;
  ShowItem(win, to);
  if ((win->style & LS_MULTIPLESEL) || ((win->style & LS_EXTENDEDSEL) && cursorOnly)) {
    Redraw(win);
  } else if ((win->style & LS_EXTENDEDSEL) && extend) {
    SelectRange(win, lb.anchor, to, false);
  } else {
    SelectOnly(win, to);
    lb.anchor = to;
  }
}

// Space: multiple selection toggles the cursor's item; extended selection selects it alone,
// with Ctrl toggles it, with Shift selects the range from the anchor.
void SpaceKey(Window* win, bool shift, bool ctrl) {
  ListBoxData& lb = win->list;
  const SHORT cursor = lb.cursor;
  if (!Multiple(win) || cursor >= Count(win)) return;
  if ((win->style & LS_MULTIPLESEL) || ctrl) {
    SetSelected(win, cursor, !lb.selected[cursor]);
    lb.anchor = cursor;
  } else if (shift) {
    SelectRange(win, lb.anchor, cursor, false);
  } else {
    SelectOnly(win, cursor);
    lb.anchor = cursor;
  }
}

MRESULT Key(Window* win, MPARAM mp1, MPARAM mp2) {
  const USHORT fs = SHORT1FROMMP(mp1), ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  if ((fs & KC_KEYUP) || (fs & KC_ALT) || (win->style & WS_DISABLED))
    return WinDefWindowProc(win->hwnd, WM_CHAR, mp1, mp2);
  const SHORT cursor = win->list.cursor, rows = Rows(win);
  const bool shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL;
  auto move = [&](LONG to) {
    MoveCursor(win, SHORT(std::clamp<LONG>(to, 0, 0x7fff)), shift, ctrl && !shift);
    return (MRESULT)TRUE;
  };
  if (fs & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_UP: return move(cursor - 1);
      case VK_DOWN: return move(cursor + 1);
      case VK_PAGEUP: return move(cursor - rows);
      case VK_PAGEDOWN: return move(cursor + rows);
      case VK_HOME: return move(0);
      case VK_END: return move(Count(win) - 1);
      case VK_LEFT:
      case VK_RIGHT:
        if (!(win->style & LS_HORZSCROLL)) break;
        ScrollXTo(win, win->list.xOffset + (vk == VK_LEFT ? -1 : 1) * CharWidth(win));
        return (MRESULT)TRUE;
      case VK_SPACE:
        SpaceKey(win, shift, ctrl);
        return (MRESULT)TRUE;
      case VK_ENTER:
      case VK_NEWLINE:
        Tell(win, LN_ENTER);
        return (MRESULT)TRUE;
      default:
        break;
    }
  }
  if ((fs & KC_CHAR) && ctrl && Multiple(win) && (ch == '/' || ch == '\\')) {
    SelectAll(win, ch == '/');
    return (MRESULT)TRUE;
  }
  if ((fs & KC_CHAR) && !ctrl && ch > ' ' && ch < 0x80) {
    // A letter goes to the next item that starts with it.
    const char prefix[2] = {char(ch), 0};
    const SHORT found = SearchItems(win->listItems, LSS_PREFIX, cursor, prefix);
    if (found >= 0) MoveCursor(win, found);
    return (MRESULT)TRUE;
  }
  return WinDefWindowProc(win->hwnd, WM_CHAR, mp1, mp2);
}

SHORT Index(MPARAM mp) { return (SHORT)SHORT1FROMMP(mp); }

}  // namespace

SHORT SearchItems(const std::vector<std::string>& items, USHORT cmd, SHORT start, const char* text) {
  const SHORT count = SHORT(items.size());
  if (start != LIT_FIRST && (start < 0 || start >= count)) return LIT_ERROR;
  const std::string wanted = text ? text : "";
  const SHORT first = start == LIT_FIRST ? 0 : SHORT((start + 1) % count);
  for (SHORT n = 0; n < count; ++n) {
    const SHORT i = SHORT((first + n) % count);
    if (Matches(items[i], wanted, cmd)) return i;
  }
  return LIT_NONE;
}

void InitListBox(Window* win) {
  win->list = ListBoxData{};
  win->invalid = RECTL{0, 0, Width(win), Height(win)};
  // The owner measures an owner-drawn list box's items when it is made; the others are
  // measured in their font when first shown.
  if (win->style & LS_OWNERDRAW) ItemHeight(win);
}

MRESULT ListBoxProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto& items = win->listItems;
  ListBoxData& lb = win->list;
  const SHORT count = Count(win);
  const SHORT at = Index(mp1);
  const bool valid = at >= 0 && at < count;
  switch (msg) {
    case LM_QUERYITEMCOUNT:
      return MRFROMSHORT(count);
    case LM_INSERTITEM:
      return MRFROMSHORT(Insert(win, at, static_cast<const char*>(PVOIDFROMMP(mp2))));
    case LM_INSERTMULTITEMS: {
      auto* info = static_cast<const LBOXINFO*>(PVOIDFROMMP(mp1));
      auto* texts = static_cast<PCSZ*>(PVOIDFROMMP(mp2));
      if (!info || (info->ulItemCount && !texts)) return 0;
      SHORT pos = SHORT(info->lItemIndex);
      ULONG done = 0;
      for (; done < info->ulItemCount; ++done) {
        SHORT got = Insert(win, pos, texts[done]);
        if (got < 0) break;
        if (pos >= 0) pos = SHORT(got + 1);
      }
      return MRFROMLONG(done);
    }
    case LM_DELETEITEM:
      if (valid) Erase(win, at);
      return MRFROMSHORT(items.size());
    case LM_DELETEALL: {
      const bool hadSelection = NextSelected(win, LIT_FIRST) != LIT_NONE;
      items.clear();
      ListBoxData emptied;
      emptied.itemHeight = lb.itemHeight;
      emptied.itemWidth = lb.itemWidth;
      lb = emptied;
      Redraw(win);
      if (hadSelection) Tell(win, LN_SELECT);
      return (MRESULT)TRUE;
    }
    case LM_SELECTITEM:
      if (at != LIT_NONE && !valid) return (MRESULT)FALSE;
      SetSelected(win, at, SHORT1FROMMP(mp2) != 0);
      return (MRESULT)TRUE;
    case LM_QUERYSELECTION:
      // LIT_FIRST: the first selected item; otherwise the next one after the item given.
      if (at == LIT_CURSOR) return MRFROMSHORT(count ? USHORT(lb.cursor) : USHORT(LIT_NONE));
      if (at != LIT_FIRST && !valid) return MRFROMSHORT((USHORT)LIT_NONE);
      return MRFROMSHORT((USHORT)NextSelected(win, at));
    case LM_SETITEMTEXT:
      if (!valid) return (MRESULT)FALSE;
      items[at] = PVOIDFROMMP(mp2) ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
      lb.widestText = -1;
      Redraw(win);
      return (MRESULT)TRUE;
    case LM_QUERYITEMTEXTLENGTH:
      return MRFROMSHORT(valid ? USHORT(items[at].size()) : USHORT(LIT_ERROR));
    case LM_QUERYITEMTEXT: {
      char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
      const size_t cch = SHORT2FROMMP(mp1);
      if (!buf || cch == 0) return 0;
      if (!valid) {
        buf[0] = 0;
        return 0;
      }
      return MRFROMSHORT(os2text::CopyUtf8Cut(items[at], buf, cch));
    }
    case LM_SETITEMHANDLE:
      if (!valid) return (MRESULT)FALSE;
      lb.handles[at] = reinterpret_cast<uintptr_t>(mp2);
      return (MRESULT)TRUE;
    case LM_QUERYITEMHANDLE:
      return valid ? reinterpret_cast<MRESULT>(lb.handles[at]) : MRESULT(0);
    case LM_SEARCHSTRING:
      return MRFROMSHORT(
          (USHORT)SearchItems(items, SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1), static_cast<const char*>(mp2)));
    case LM_SETTOPINDEX:
      if (!valid) return (MRESULT)FALSE;
      ScrollTo(win, at);
      return (MRESULT)TRUE;
    case LM_QUERYTOPINDEX:
      return MRFROMSHORT(count ? USHORT(lb.top) : USHORT(LIT_NONE));
    case LM_SETITEMHEIGHT:
      if (SHORT1FROMMP(mp1) == 0) return (MRESULT)FALSE;
      lb.itemHeight = SHORT1FROMMP(mp1);
      Redraw(win);
      return (MRESULT)TRUE;
    case LM_SETITEMWIDTH:
      lb.itemWidth = std::max<LONG>(0, LONGFROMMP(mp1));
      lb.xOffset = std::min(lb.xOffset, MostXOffset(win));
      Redraw(win);
      return (MRESULT)TRUE;
    case WM_HSCROLL:
      switch (SHORT2FROMMP(mp2)) {
        case SB_LINELEFT: ScrollXTo(win, lb.xOffset - CharWidth(win)); break;
        case SB_LINERIGHT: ScrollXTo(win, lb.xOffset + CharWidth(win)); break;
        case SB_PAGELEFT: ScrollXTo(win, lb.xOffset - ViewWidth(win)); break;
        case SB_PAGERIGHT: ScrollXTo(win, lb.xOffset + ViewWidth(win)); break;
        case SB_SLIDERPOSITION: ScrollXTo(win, (SHORT)SHORT1FROMMP(mp2)); break;
        default: break;
      }
      return 0;
    case WM_VSCROLL:
      // As from a scroll bar; a driver sends it for the wheel.
      switch (SHORT2FROMMP(mp2)) {
        case SB_LINEUP: ScrollTo(win, lb.top - 1); break;
        case SB_LINEDOWN: ScrollTo(win, lb.top + 1); break;
        case SB_PAGEUP: ScrollTo(win, lb.top - Rows(win)); break;
        case SB_PAGEDOWN: ScrollTo(win, lb.top + Rows(win)); break;
        case SB_SLIDERPOSITION: ScrollTo(win, (SHORT)SHORT1FROMMP(mp2)); break;
        default: break;
      }
      return 0;
    case WM_PAINT:
      Paint(win);
      return 0;
    case WM_SIZE:
      lb.xOffset = std::min(lb.xOffset, MostXOffset(win));
      Redraw(win);
      return 0;
    case WM_CHAR:
      return Key(win, mp1, mp2);
    case WM_BUTTON1DOWN:
      return Click(win, mp1, mp2, false);
    case WM_BUTTON1DBLCLK:
      return Click(win, mp1, mp2, true);
    case WM_MOUSEMOVE:
      return Swipe(win, mp1, mp2);
    case WM_BUTTON1UP:
      return EndSwipe(win);
    case WM_SETFOCUS:
      Tell(win, SHORT1FROMMP(mp2) ? LN_SETFOCUS : LN_KILLFOCUS);
      return 0;
    default:
      return WinDefWindowProc(win->hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2pm
