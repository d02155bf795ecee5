// The message box: a dialog the core builds from a template (an icon, the text, a row of push
// buttons) and runs modally, or shows and leaves to its owner (MB_NONMODAL), so its buttons,
// keys and answer are the same on every driver.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver.h"
#include "window.h"

namespace os2pm {
namespace {

struct ButtonDef {
  ULONG mbid;
  const char* label;
};

// The buttons of a style, left to right; MB_DEFBUTTONn counts in this order.
std::vector<ButtonDef> ButtonsOf(ULONG style) {
  constexpr ButtonDef ok{MBID_OK, "~OK"}, cancel{MBID_CANCEL, "~Cancel"}, retry{MBID_RETRY, "~Retry"},
      abort{MBID_ABORT, "~Abort"}, ignore{MBID_IGNORE, "~Ignore"}, yes{MBID_YES, "~Yes"}, no{MBID_NO, "~No"},
      enter{MBID_ENTER, "~Enter"}, help{MBID_HELP, "~Help"};
  std::vector<ButtonDef> buttons;
  switch (style & 0x000fu) {
    case MB_OKCANCEL: buttons = {ok, cancel}; break;
    case MB_RETRYCANCEL: buttons = {retry, cancel}; break;
    case MB_ABORTRETRYIGNORE: buttons = {abort, retry, ignore}; break;
    case MB_YESNO: buttons = {yes, no}; break;
    case MB_YESNOCANCEL: buttons = {yes, no, cancel}; break;
    case MB_CANCEL: buttons = {cancel}; break;
    case MB_ENTER: buttons = {enter}; break;
    case MB_ENTERCANCEL: buttons = {enter, cancel}; break;
    default: buttons = {ok}; break;
  }
  if (style & MB_HELP) buttons.push_back(help);
  return buttons;
}

// Esc (and the window's Close) answers Cancel, else No, else the only answer; Abort, Retry,
// Ignore has none: 0.
ULONG EscapeAnswer(const std::vector<ButtonDef>& buttons) {
  std::vector<ULONG> answers;
  for (const ButtonDef& b : buttons)
    if (b.mbid != MBID_HELP) answers.push_back(b.mbid);
  for (ULONG wanted : {ULONG(MBID_CANCEL), ULONG(MBID_NO)})
    if (std::find(answers.begin(), answers.end(), wanted) != answers.end()) return wanted;
  return answers.size() == 1 ? answers.front() : 0;
}

ULONG IconOf(ULONG style) {
  switch (style & 0x00f0u) {
    case MB_ICONQUESTION: return SPTR_ICONQUESTION;
    case MB_ICONEXCLAMATION: return SPTR_ICONWARNING;
    case MB_ICONASTERISK: return SPTR_ICONINFORMATION;
    case MB_ICONHAND: return SPTR_ICONERROR;
    default: return 0;
  }
}

struct Box {
  ULONG escape = 0;
  ULONG idWindow = 0;
  HWND owner = NULLHANDLE;
  bool nonModal = false;
};

// A non-modal box's answer: it hides, and its owner hears the answer and destroys it. A box
// nobody owns has nobody to do that, and goes by itself.
void AnswerNonModal(HWND hwnd, const Box& box, ULONG answer) {
  WinDismissDlg(hwnd, answer);
  if (box.owner && WinIsWindow(0, box.owner)) WinSendMsg(box.owner, WM_MSGBOXDISMISS, MPFROMHWND(hwnd), MPFROMLONG(answer));
  else WinDestroyWindow(hwnd);
}

std::map<HWND, Box>& Boxes() {
  static std::map<HWND, Box> boxes;
  return boxes;
}

MRESULT EXPENTRY BoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      Boxes()[hwnd] = *static_cast<const Box*>(PVOIDFROMMP(mp2));
      return (MRESULT)FALSE;
    case WM_COMMAND: {
      const Box& box = Boxes()[hwnd];
      ULONG id = SHORT1FROMMP(mp1);
      // Esc and Close arrive as DID_CANCEL from elsewhere than a button.
      if (SHORT1FROMMP(mp2) != CMDSRC_PUSHBUTTON && id == DID_CANCEL) id = box.escape;
      if (id && box.nonModal) AnswerNonModal(hwnd, Box(box), id);
      else if (id) WinDismissDlg(hwnd, id);
      return 0;
    }
    case WM_HELP: {
      // Help does not end the box: its owner is asked.
      const Box& box = Boxes()[hwnd];
      if (box.owner) WinSendMsg(box.owner, WM_HELP, MPFROMSHORT(box.idWindow), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return 0;
    }
    case WM_DESTROY:
      Boxes().erase(hwnd);
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

LONG Chars(const std::string& s) { return LONG(s.size()); }

// The text's size in pixels when wrapped at most `width` wide; the driver measures, else an
// estimate by the average character.
void MeasureText(const std::string& text, LONG cxChar, LONG cyLine, LONG* cx, LONG* cy) {
  LONG natural = 0, lines = 0;
  size_t from = 0;
  for (;;) {
    const size_t end = text.find('\n', from);
    const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    RECTL box{0, 0, 0, 0};
    LONG w = Driver().TextBox(nullptr, RECTL{0, 0, 0x7fff, 0x7fff}, line, DT_LEFT, &box) ? box.xRight - box.xLeft
                                                                                         : Chars(line) * cxChar;
    natural = std::max(natural, w + 2);
    lines += std::max<LONG>(1, (w + 60 * cxChar - 1) / (60 * cxChar));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  // A short text stays on one line; a long one wraps at about 60 characters.
  *cx = std::clamp(natural, 30 * cxChar, 60 * cxChar);
  RECTL box{0, 0, 0, 0};
  if (Driver().TextBox(nullptr, RECTL{0, 0, *cx, 0x7fff}, text, DT_LEFT | DT_TOP | DT_WORDBREAK, &box))
    *cy = std::max<LONG>(box.yTop - box.yBottom, cyLine);
  else
    *cy = lines * cyLine;
}

}  // namespace

ULONG MessageBox(HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
  const std::vector<ButtonDef> buttons = ButtonsOf(flStyle);
  const std::string text = pszText ? pszText : "";
  const ULONG icon = IconOf(flStyle);
  const size_t defaultIndex = std::min<size_t>((flStyle & 0x0f00u) >> 8, buttons.size() - 1);

  // Laid out in dialog units of the dialog font.
  LONG cxChar = 6, cyLine = 12;
  Driver().FontUnits("", &cxChar, &cyLine);
  cxChar = std::max<LONG>(cxChar, 1);
  cyLine = std::max<LONG>(cyLine, 1);
  auto duX = [&](LONG px) { return SHORT((px * 4 + cxChar - 1) / cxChar); };
  auto duY = [&](LONG px) { return SHORT((px * 8 + cyLine - 1) / cyLine); };
  LONG textCx = 0, textCy = 0;
  MeasureText(text, cxChar, cyLine, &textCx, &textCy);
  constexpr SHORT kMargin = 6, kGap = 4, kButtonCy = 14;
  const SHORT iconCx = icon ? duX(32) : 0, iconCy = icon ? duY(32) : 0;
  const SHORT textW = duX(textCx), textH = std::max<SHORT>(duY(textCy), iconCy);
  std::vector<SHORT> widths;
  SHORT row = 0;
  for (const ButtonDef& b : buttons) {
    widths.push_back(std::max<SHORT>(40, SHORT((Chars(b.label) + 3) * 4)));
    row += widths.back() + (row ? kGap : 0);
  }
  const SHORT top = SHORT(kMargin + iconCx + (icon ? kGap : 0) + textW + kMargin);
  const SHORT cx = std::max<SHORT>(top, SHORT(row + 2 * kMargin));
  const SHORT cy = SHORT(kMargin + kButtonCy + kGap * 2 + textH + kMargin);

  std::vector<std::string> iconText{"#" + std::to_string(icon)};
  std::vector<DLGITEMDEF> items;
  items.push_back({0, WC_FRAME, pszCaption ? pszCaption : "Error", FS_DLGBORDER, 0, 0, cx, cy,
                   FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, 0, nullptr});
  const SHORT textY = SHORT(kMargin + kButtonCy + kGap * 2);
  if (icon)
    items.push_back({0, WC_STATIC, iconText[0].c_str(), WS_VISIBLE | SS_SYSICON, kMargin,
                     SHORT(textY + textH - iconCy), iconCx, iconCy, 0, 0, nullptr});
  items.push_back({0, WC_STATIC, text.c_str(), WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK,
                   SHORT(kMargin + iconCx + (icon ? kGap : 0)), textY, SHORT(cx - kMargin - (kMargin + iconCx + (icon ? kGap : 0))),
                   textH, 0, 0, nullptr});
  SHORT x = SHORT((cx - row) / 2);
  for (size_t i = 0; i < buttons.size(); ++i) {
    ULONG style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    if (i == 0) style |= WS_GROUP;
    if (i == defaultIndex) style |= BS_DEFAULT;
    if (buttons[i].mbid == MBID_HELP) style |= BS_HELP;
    items.push_back({USHORT(buttons[i].mbid), WC_BUTTON, buttons[i].label, style, x, kMargin, widths[i], kButtonCy, 0,
                     0, nullptr});
    x = SHORT(x + widths[i] + kGap);
  }
  const DLGTEMPLATEDEF tpl{850, USHORT(buttons[defaultIndex].mbid), ULONG(items.size()), items.data()};

  if (hwndOwner == HWND_DESKTOP || (hwndOwner && !Find(hwndOwner))) hwndOwner = NULLHANDLE;
  Box box{EscapeAnswer(buttons), idWindow, hwndOwner, bool(flStyle & MB_NONMODAL)};
  auto info = std::make_shared<Window::MessageBoxInfo>();
  info->style = flStyle;
  info->idWindow = idWindow;
  info->owner = hwndOwner;
  info->text = text;
  const HWND hwnd = CreateDialog(HWND_DESKTOP, hwndOwner, BoxProc, NULLHANDLE, 0, &tpl, &box, info);
  Window* win = Find(hwnd);
  if (!win) return MBID_ERROR;

  // Over the owner's frame, else in the middle of the work area.
  RECTL area{0, 0, 0, 0};
  Window* over = Find(hwndOwner);
  while (over && !IsTopLevel(over)) over = Find(over->parent);
  if (over && IsShowing(over)) area = over->rect;
  else Driver().WorkArea(&area);
  const LONG w = win->rect.xRight - win->rect.xLeft, h = win->rect.yTop - win->rect.yBottom;
  if (!IsEmpty(area))
    WinSetWindowPos(hwnd, HWND_TOP, (area.xLeft + area.xRight - w) / 2, (area.yBottom + area.yTop - h) / 2, 0, 0,
                    SWP_MOVE | SWP_NOADJUST);
  if (flStyle & MB_NONMODAL) {
    // The caller goes on; the box answers its owner.
    WinShowWindow(hwnd, TRUE);
    if (hwndOwner && Find(hwnd)) WinSendMsg(hwndOwner, WM_MSGBOXINIT, MPFROMHWND(hwnd), MPFROMLONG(idWindow));
    return Find(hwnd) ? ULONG(hwnd) : MBID_ERROR;
  }
  const ULONG result = WinProcessDlg(hwnd);
  WinDestroyWindow(hwnd);
  return result == DID_ERROR ? MBID_ERROR : result;
}

}  // namespace os2pm
