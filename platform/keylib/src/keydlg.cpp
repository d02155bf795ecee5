// Dialog 300: makes a key set from a pass phrase, from eight typed key words or at random.
// The dialog works on its own copies; the set changes only on OK, and every copy of key
// material or pass phrase is wiped as soon as it has been used.
#include "keydlg.h"

#include <cstdio>
#include <cstring>

#include "keys.h"
#include "phrasekey.h"

namespace keylib {

namespace {

constexpr ULONG kWordLimit = 8;
constexpr ULONG kWordStyle = WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL | ES_LXSECRET;
constexpr PCSZ kMessageTitle = "Generate keys";
// The check value of a pass phrase is derived once typing has paused this long.
constexpr std::chrono::milliseconds kTypingPause{400};
// Posted by the deriver's worker when the pass phrase's key is known.
constexpr ULONG kMsgPassphraseKey = WM_USER + 1;
constexpr char kCheckValuePending[] = "...";

// A key on the stack that wipes itself.
struct KeyBuffer {
  unsigned char bytes[kKeyBytes] = {};
  KeyBuffer() = default;
  KeyBuffer(const KeyBuffer&) = delete;
  KeyBuffer& operator=(const KeyBuffer&) = delete;
  ~KeyBuffer() { Wipe(bytes, sizeof bytes); }
};

// A text buffer that wipes itself.
template <size_t N>
struct TextBuffer {
  char text[N] = {};
  TextBuffer() = default;
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  ~TextBuffer() { Wipe(text, sizeof text); }
};

// The one dialog 300 that can be open: all its owners show it modally.
struct DialogState {
  KeySet* target = nullptr;
  bool filling = false;          // the procedure itself is changing the word fields
  bool wordsAreRandom = false;   // the fields hold Random keys' words, unchanged
  bool wordsAreTarget = false;   // the fields hold the set's own words, unchanged
  bool showKey = false;
  bool okWhenDerived = false;    // OK was pressed while the pass phrase's key was on its way
  SWP wordPos[kKeyWords] = {};   // where the word fields sit, to recreate them there
};

// Lives for the whole run: a worker may still be deriving when the program ends.
PassphraseDeriver& Deriver() {
  static PassphraseDeriver* deriver = new PassphraseDeriver(kTypingPause);
  return *deriver;
}

KeySet* nextTarget = nullptr;
DialogState state;

HWND Control(HWND hwnd, ULONG id) { return WinWindowFromID(hwnd, id); }

void SetWords(HWND hwnd, const unsigned char key[kKeyBytes]) {
  state.filling = true;
  for (size_t i = 0; i < kKeyWords; ++i) {
    TextBuffer<9> word;
    FormatKeyWord(KeyWord(key, i), word.text);
    WinSetDlgItemText(hwnd, kIdFirstWord + ULONG(i), word.text);
  }
  state.filling = false;
}

// Reads the eight words into key; returns the index of the first bad one, or -1.
int ReadWords(HWND hwnd, unsigned char key[kKeyBytes]) {
  for (size_t i = 0; i < kKeyWords; ++i) {
    TextBuffer<32> word;
    WinQueryDlgItemText(hwnd, kIdFirstWord + ULONG(i), sizeof word.text, word.text);
    uint32_t value = 0;
    if (!ParseKeyWord(word.text, &value)) return int(i);
    SetKeyWord(key, i, value);
  }
  return -1;
}

bool WordsEmpty(HWND hwnd) {
  for (ULONG id = kIdFirstWord; id <= kIdLastWord; ++id) {
    TextBuffer<32> word;
    WinQueryDlgItemText(hwnd, id, sizeof word.text, word.text);
    if (word.text[std::strspn(word.text, " \t")] != 0) return false;
  }
  return true;
}

void ShowCheckValue(HWND hwnd, bool known, uint32_t kcv) {
  char text[9] = "";
  if (known) FormatKeyCheckValue(kcv, text);
  WinSetDlgItemText(hwnd, kIdCheckValue, text);
}

bool HasPassphrase(HWND hwnd) { return WinQueryWindowTextLength(Control(hwnd, kIdPassphrase)) > 0; }

// The check value of the keys OK would make: the pass phrase's once derived ("..." until
// then), else the words' as they stand, blank while they are not eight valid words.
void UpdateCheckValue(HWND hwnd) {
  KeyBuffer key;
  uint32_t kcv = 0;
  switch (HasPassphrase(hwnd) ? Deriver().Take(key.bytes, &kcv) : PassphraseDeriver::Result::kNone) {
    case PassphraseDeriver::Result::kNone: {
      bool valid = ReadWords(hwnd, key.bytes) < 0;
      ShowCheckValue(hwnd, valid, valid ? KeyCheckValue(key.bytes) : 0);
      break;
    }
    case PassphraseDeriver::Result::kReady:
      ShowCheckValue(hwnd, true, kcv);
      break;
    case PassphraseDeriver::Result::kPending:
      WinSetDlgItemText(hwnd, kIdCheckValue, kCheckValuePending);
      break;
    default:
      ShowCheckValue(hwnd, false, 0);
      break;
  }
}

using PassphraseText = TextBuffer<kPassphraseLimit + 1>;

// The pass phrase field's text; returns its length.
ULONG ReadPassphrase(HWND hwnd, PassphraseText& passphrase) {
  return WinQueryDlgItemText(hwnd, kIdPassphrase, sizeof passphrase.text, passphrase.text);
}

// A changed pass phrase: its key is derived on the deriver's worker once typing pauses.
void PassphraseChanged(HWND hwnd) {
  PassphraseText passphrase;
  ULONG length = ReadPassphrase(hwnd, passphrase);
  if (length == 0)
    Deriver().Cancel();
  else
    Deriver().Request(std::string_view(passphrase.text, length),
                      [hwnd] { WinPostMsg(hwnd, kMsgPassphraseKey, MPVOID, MPVOID); });
  UpdateCheckValue(hwnd);
}

void ClearFields(HWND hwnd) {
  state.filling = true;
  for (ULONG id = kIdPassphrase; id <= kIdLastWord; ++id) WinSetDlgItemText(hwnd, id, "");
  state.filling = false;
  Deriver().Cancel();
}

void SetWaiting(bool waiting) {
  if (waiting == state.okWhenDerived) return;
  state.okWhenDerived = waiting;
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, waiting ? SPTR_WAIT : SPTR_ARROW, FALSE));
}

// An entry field cannot change between readable and unreadable, so each word field is made
// again, in its place and its place in the tab order, with the same text.
void SetWordsReadable(HWND hwnd, bool readable) {
  state.filling = true;
  for (size_t i = 0; i < kKeyWords; ++i) {
    const ULONG id = kIdFirstWord + ULONG(i);
    HWND old = Control(hwnd, id);
    if (old == NULLHANDLE) continue;
    TextBuffer<32> word;
    WinQueryWindowText(old, sizeof word.text, word.text);
    HWND above = WinQueryWindow(old, QW_PREV);
    WinDestroyWindow(old);
    const SWP& pos = state.wordPos[i];
    HWND fresh = WinCreateWindow(hwnd, WC_ENTRYFIELD, word.text, kWordStyle | (readable ? 0 : ES_UNREADABLE), pos.x,
                                 pos.y, pos.cx, pos.cy, hwnd, above != NULLHANDLE ? above : HWND_TOP, id, nullptr,
                                 nullptr);
    // Exactly the old rectangle, whatever the window services add for the margin.
    WinSetWindowPos(fresh, NULLHANDLE, pos.x, pos.y, pos.cx, pos.cy, SWP_MOVE | SWP_SIZE);
    WinSendMsg(fresh, EM_SETTEXTLIMIT, MPFROMSHORT(kWordLimit), MPVOID);
  }
  state.filling = false;
}

void Warn(HWND hwnd, PCSZ text) { WinMessageBox(HWND_DESKTOP, hwnd, text, kMessageTitle, 0, MB_OK | MB_WARNING | MB_MOVEABLE); }

void Commit(const unsigned char key[kKeyBytes], ULONG origin) {
  if (!state.target) return;
  KeySet& set = *state.target;
  std::memcpy(set.keyMaterial, key, kKeyBytes);
  set.libraryWord1 = origin;
  set.libraryWord10 = KeyCheckValue(key);
  set.valid = 1;
}

// The pass phrase's key, from the deriver; FALSE while it is on its way (OK then waits for
// it with the wait pointer, the dialog staying responsive).
bool PassphraseKey(HWND hwnd, unsigned char key[kKeyBytes], bool* derived) {
  uint32_t kcv = 0;
  switch (Deriver().Take(key, &kcv)) {
    case PassphraseDeriver::Result::kReady:
      *derived = true;
      return true;
    case PassphraseDeriver::Result::kPending:
      Deriver().Hurry();
      SetWaiting(true);
      return false;
    case PassphraseDeriver::Result::kFailed:
      *derived = false;
      return true;
    default: {  // no worker thread: derive here
      PassphraseText passphrase;
      ULONG length = ReadPassphrase(hwnd, passphrase);
      SetWaiting(true);
      *derived = DeriveKey(passphrase.text, length, key);
      SetWaiting(false);
      return true;
    }
  }
}

// OK: from the pass phrase when there is one, else from the eight words. False keeps the
// dialog open.
bool TakeKeys(HWND hwnd) {
  KeyBuffer key;
  if (HasPassphrase(hwnd)) {
    bool derived = false;
    if (!PassphraseKey(hwnd, key.bytes, &derived)) return false;
    SetWaiting(false);
    if (!derived) {
      Warn(hwnd, "The keys could not be made from the pass phrase: there is not enough memory. "
                 "Close other programs and try again.");
      WinSetFocus(HWND_DESKTOP, Control(hwnd, kIdPassphrase));
      return false;
    }
    Commit(key.bytes, kOriginPassphrase);
    return true;
  }

  int bad = ReadWords(hwnd, key.bytes);
  if (bad >= 0) {
    char text[200];
    if (WordsEmpty(hwnd))
      std::snprintf(text, sizeof text,
                    "Type a pass phrase, or eight key words of 1 to 8 hexadecimal digits each (0-9, A-F).");
    else
      std::snprintf(text, sizeof text,
                    "Key word %d is not a hexadecimal number. Each key word holds 1 to 8 hexadecimal "
                    "digits (0-9, A-F).",
                    bad + 1);
    Warn(hwnd, text);
    WinSetFocus(HWND_DESKTOP, Control(hwnd, kIdFirstWord + ULONG(bad)));
    return false;
  }
  ULONG origin = kOriginTyped;
  if (state.wordsAreRandom) origin = kOriginRandom;
  else if (state.wordsAreTarget && state.target) origin = state.target->libraryWord1;
  Commit(key.bytes, origin);
  return true;
}

void InitDialog(HWND hwnd) {
  state = DialogState{};
  Deriver().Cancel();
  state.target = nextTarget;
  WinSendDlgItemMsg(hwnd, kIdPassphrase, EM_SETTEXTLIMIT, MPFROMSHORT(kPassphraseLimit), MPVOID);
  for (size_t i = 0; i < kKeyWords; ++i) {
    const ULONG id = kIdFirstWord + ULONG(i);
    WinSendDlgItemMsg(hwnd, id, EM_SETTEXTLIMIT, MPFROMSHORT(kWordLimit), MPVOID);
    WinQueryWindowPos(Control(hwnd, id), &state.wordPos[i]);
  }
  const KeySet* set = state.target;
  if (set && set->valid == 1) {
    SetWords(hwnd, set->keyMaterial);
    state.wordsAreTarget = true;
    ShowCheckValue(hwnd, true, set->libraryWord10 ? set->libraryWord10 : KeyCheckValue(set->keyMaterial));
  }
  WinSetFocus(HWND_DESKTOP, Control(hwnd, kIdPassphrase));
}

void OnControl(HWND hwnd, USHORT id, USHORT code) {
  if (id == kIdShowKey && code == BN_CLICKED) {
    bool show = WinQueryButtonCheckstate(hwnd, kIdShowKey) != 0;
    if (show != state.showKey) SetWordsReadable(hwnd, show);
    state.showKey = show;
  } else if (id == kIdPassphrase && code == EN_CHANGE && !state.filling) {
    PassphraseChanged(hwnd);
  } else if (id >= kIdFirstWord && id <= kIdLastWord && code == EN_CHANGE && !state.filling) {
    state.wordsAreRandom = state.wordsAreTarget = false;
    UpdateCheckValue(hwnd);
  }
}

void OnCommand(HWND hwnd, USHORT id) {
  switch (id) {
    case kIdRandom: {
      KeyBuffer key;
      RandomKey(key.bytes);
      WinSetDlgItemText(hwnd, kIdPassphrase, "");
      SetWords(hwnd, key.bytes);
      state.wordsAreRandom = true;
      state.wordsAreTarget = false;
      ShowCheckValue(hwnd, true, KeyCheckValue(key.bytes));
      break;
    }
    case kIdOk:
    case DID_OK:
      if (TakeKeys(hwnd)) {
        ClearFields(hwnd);
        WinDismissDlg(hwnd, DID_OK);
      }
      break;
    case kIdCancel:
    case DID_CANCEL:
      SetWaiting(false);
      ClearFields(hwnd);
      WinDismissDlg(hwnd, DID_CANCEL);
      break;
    default:
      break;
  }
}

}  // namespace

void SetDialogKeySet(KeySet* keySet) { nextTarget = keySet; }

MRESULT KeyDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      InitDialog(hwnd);
      return MRFROMSHORT(TRUE);  // the focus is set
    case WM_CONTROL:
      OnControl(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      return MRFROMSHORT(0);
    case WM_COMMAND:
      OnCommand(hwnd, SHORT1FROMMP(mp1));
      return MRFROMSHORT(0);
    case kMsgPassphraseKey:
      UpdateCheckValue(hwnd);
      if (state.okWhenDerived) OnCommand(hwnd, kIdOk);
      return MRFROMSHORT(0);
    case WM_DESTROY:
      SetWaiting(false);
      Deriver().Cancel();
      state = DialogState{};
      break;
    default:
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace keylib
