// Dialog 300 as the program shows it, driven like a user through the test driver.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tarnvel.h"
#include <helprecorder.h>
#include "key_dialog_fixture.h"
#include "keylib_test_util.h"
#include "keys.h"
#include <os2test.h>

// Every pointer change the module asks for, passed on to the window services.
static std::vector<HPOINTER> pointerLog;

// The test program's own definition is found before the library's, so the module's calls land
// here. RTLD_NEXT then looks up the definition that would have been used otherwise, once, on the
// first call. The C linkage and the exact signature are what make the names meet.
extern "C" BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew) {
  using Fn = BOOL (*)(HWND, HPOINTER);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "WinSetPointer"));
  pointerLog.push_back(hptrNew);
  return real ? real(hwndDesktop, hptrNew) : FALSE;
}

// The threads the pass phrase derivation ran on, passed on to libsodium.
static std::mutex pwhashMutex;
// Derivations run on other threads than the test, so this list is read and written under
// pwhashMutex.
static std::vector<std::thread::id> pwhashThreads;

// Replaces libsodium's function in the same way as WinSetPointer above; the parameter list must
// stay equal to the library's, as the call is passed on unchanged.
extern "C" int crypto_pwhash(unsigned char* out, unsigned long long outlen, const char* passwd,
                             unsigned long long passwdlen, const unsigned char* salt, unsigned long long opslimit,
                             size_t memlimit, int alg) {
  using Fn = int (*)(unsigned char*, unsigned long long, const char*, unsigned long long, const unsigned char*,
                     unsigned long long, size_t, int);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "crypto_pwhash"));
  {
    // The lock covers just the entry in the list. Held over the derivation itself, it would make
    // parallel derivations wait for each other and change the behaviour under test.
    std::lock_guard lock(pwhashMutex);
    pwhashThreads.push_back(std::this_thread::get_id());
  }
  return real(out, outlen, passwd, passwdlen, salt, opslimit, memlimit, alg);
}

namespace {

const char kPassphrase[] = "correct horse battery staple";
// The eight words that kPassphrase must give, and kKcv below is their check value. The three
// belong together: changing one means working out the others anew.
const char* const kWords[8] = {"1981A28B", "0BF29905", "D348FD26", "F924A58A",
                               "68FB3FFD", "42DD8309", "66E0A046", "A4E65897"};
const ULONG kKcv = 0x591A7CB4;

// Builds a valid set with the words above. The check value is a parameter because the dialog
// treats 0 as "not yet computed" and shows any other value as it stands.
KeySet VectorSet(ULONG cachedCheckValue) {
  KeySet set = {};
  set.valid = 1;
  set.libraryWord1 = keylib::kOriginPassphrase;
  for (size_t i = 0; i < 8; ++i) keylib::SetKeyWord(set.keyMaterial, i, std::stoul(kWords[i], nullptr, 16));
  set.libraryWord10 = cachedCheckValue;
  return set;
}

// Writes the words in the form of VectorWords, eight digits each with single blanks between, so
// that two sets can be compared as readable text. The buffer has room for the digits and the
// closing zero.
std::string Words(const KeySet& set) {
  std::string out;
  char w[9];
  for (size_t i = 0; i < 8; ++i) {
    keylib::FormatKeyWord(keylib::KeyWord(set.keyMaterial, i), w);
    out += (i ? " " : "") + std::string(w);
  }
  return out;
}

std::string VectorWords() {
  std::string out;
  for (size_t i = 0; i < 8; ++i) out += (i ? " " : "") + std::string(kWords[i]);
  return out;
}

// Compares every byte, so a change in a field that no test names is caught too.
bool SameSet(const KeySet& a, const KeySet& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Reads the style on the GUI thread and looks the field up each time, since showing or hiding the
// key remakes the fields and an old handle would be stale. A missing field gives false as well, so
// a check for "not hidden" should be backed by a check of the text.
bool Hidden(HWND hwndDlg, ULONG id) {
  return os2test::OnGuiValue<bool>([&] {
    HWND field = WinWindowFromID(hwndDlg, id);
    return field && (WinQueryWindowULong(field, QWL_STYLE) & ES_UNREADABLE);
  });
}


}  // namespace

// The tests address controls by number: 305 is the pass phrase, 306 to 313 the eight words, 314
// random keys, 315 OK, 316 Cancel, 317 help, 318 "show key" and 319 the check value.
TEST_F(KeyDialog, OpensWithFocusInThePassphraseAndEnterMakesTheDocumentedKey) {
  KeySet set;
  clrKeys(&set);
  // Show runs the dialog while the function plays the user beside it. A set can be inspected after
  // Show returns, once the dialog has stored its result.
  Show(&set, [&](HWND dlg) {
    EXPECT_EQ(os2test::FocusedId(dlg), 305u);
    EXPECT_EQ(os2test::OnGuiValue<std::string>([&] {
                char title[80] = "";
                WinQueryWindowText(dlg, sizeof title, title);
                return std::string(title);
              }),
              "Tarnvel - Generate keys");
    EXPECT_TRUE(Hidden(dlg, 305));
    EXPECT_EQ(os2test::Text(dlg, 319), "");
    os2test::Screenshot(dlg, "keylib_dialog300");
    ASSERT_TRUE(os2test::Type(dlg, 305, kPassphrase));
    ASSERT_TRUE(os2test::PressKey(dlg, Qt::Key_Return));  // OK is the default button
  });
  EXPECT_EQ(set.valid, 1u);
  EXPECT_EQ(set.libraryWord1, ULONG(keylib::kOriginPassphrase));
  EXPECT_EQ(Words(set), VectorWords());
  EXPECT_EQ(set.libraryWord10, kKcv);

  // Shown again, the dialog offers the set it ended with, its check value and no pass phrase.
  Show(&set, [&](HWND dlg) {
    EXPECT_EQ(os2test::Text(dlg, 319), "591A7CB4");
    // The pass phrase is not part of the set, so the dialog cannot offer it again, unlike the
    // words it produced.
    EXPECT_EQ(os2test::Text(dlg, 305), "");
    EXPECT_EQ(os2test::Text(dlg, 306), kWords[0]);
    EXPECT_EQ(os2test::Text(dlg, 313), kWords[7]);
    os2test::Click(dlg, 316);
  });
}

TEST_F(KeyDialog, ShowsTheCachedCheckValueAndComputesItWhenTheCacheIsZero) {
  // The third value is deliberately not the check value of the words. Seeing it on screen proves
  // that a cached value is shown without being recomputed, and its leading zeros must be kept.
  const struct {
    ULONG cached;
    const char* shown;
  } cases[] = {{0, "591A7CB4"}, {kKcv, "591A7CB4"}, {0x00C0FFEE, "00C0FFEE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    KeySet set = VectorSet(c.cached);
    const KeySet before = set;
    Show(&set, [&](HWND dlg) {
      EXPECT_EQ(os2test::Text(dlg, 319), c.shown);
      os2test::Click(dlg, 316);
    });
    // Cancel must not even store the check value computed for an empty cache.
    EXPECT_TRUE(SameSet(set, before));
  }
}

TEST_F(KeyDialog, TakesEightTypedHexWords) {
  KeySet set;
  clrKeys(&set);
  // The words may be in either case, and the second has a blank and seven digits where the
  // expected word is 0BF29905. So blanks are skipped and a short word is filled with zeros on the
  // left.
  const char* typed[8] = {"1981a28b", " BF29905", "D348FD26", "F924A58A", "68FB3FFD", "42DD8309", "66E0A046", "a4e65897"};
  Show(&set, [&](HWND dlg) {
    for (ULONG i = 0; i < 8; ++i) ASSERT_TRUE(os2test::Type(dlg, 306 + i, typed[i]));
    EXPECT_EQ(os2test::Text(dlg, 319), "591A7CB4") << "the check value follows the words";
    os2test::Click(dlg, 315);
  });
  EXPECT_EQ(set.valid, 1u);
  EXPECT_EQ(set.libraryWord1, ULONG(keylib::kOriginTyped));
  EXPECT_EQ(Words(set), VectorWords());
  EXPECT_EQ(set.libraryWord10, kKcv);
}

TEST_F(KeyDialog, RefusesBadWordsWithAWarningAndStaysOpen) {
  const struct {
    const char* what;
    // The message counts the words from 1 while the fields count from 306, so field 308 is "Key
    // word 3" and 313 is "Key word 8".
    ULONG badId;  // 0: no words at all
    const char* badText;
    const char* message;
  } cases[] = {
      {"a letter beyond F", 308, "12G45678", "Key word 3"},
      {"an empty word", 313, "", "Key word 8"},
      {"no pass phrase and no words", 0, "", "pass phrase"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeySet set;
    clrKeys(&set);
    const KeySet before = set;
    Show(&set, [&](HWND dlg) {
      if (c.badId) {
        // The other seven words are all good, so that the refusal can come from the bad one alone.
        for (ULONG id = 306; id <= 313; ++id) os2test::Type(dlg, id, id == c.badId ? c.badText : "0123abcd");
      }
      os2test::Click(dlg, 315);
      os2test::MessageBoxInfo box;
      ASSERT_TRUE(os2test::WaitForMessageBox(&box));
      EXPECT_NE(box.text.find(c.message), std::string::npos) << box.text;
      EXPECT_FALSE(box.title.empty());
      // The mask keeps the part of the style that selects the icon, so the buttons chosen for the
      // box do not matter here.
      EXPECT_EQ(box.style & 0x00F0u, ULONG(MB_WARNING));
      os2test::AnswerMessageBox(MBID_OK);
      EXPECT_TRUE(os2test::IsVisible(dlg, 315)) << "the dialog stays open";
      if (c.badId) {
        // The focus goes to the faulty word so the user can correct it at once. With nothing
        // entered at all there is no single faulty field, and the focus is not checked.
        EXPECT_EQ(os2test::FocusedId(dlg), c.badId);
      }
      os2test::Click(dlg, 316);
    });
    EXPECT_TRUE(SameSet(set, before));
  }
}

TEST_F(KeyDialog, CancelAndEscLeaveTheSetAsItWas) {
  // 0 stands for a click on Cancel; any other value is a key to press. Both ways must return
  // DID_CANCEL and leave the set alone.
  for (int key : {0, int(Qt::Key_Escape)}) {
    SCOPED_TRACE(key ? "Esc" : "Cancel");
    KeySet set = VectorSet(0);
    const KeySet before = set;
    ULONG result = Show(&set, [&](HWND dlg) {
      // Each edit takes hold in the dialog before it is thrown away.
      os2test::Type(dlg, 305, "another pass phrase");
      EXPECT_EQ(os2test::Text(dlg, 305), "another pass phrase");
      os2test::Click(dlg, 314);
      // Checks that the random keys really replaced the words, without which the later comparison
      // would prove little. A random word equal to the old one is possible, but with 32 bits
      // hardly ever happens.
      for (ULONG id = 306; id <= 313; ++id) EXPECT_NE(os2test::Text(dlg, id), kWords[id - 306]) << id;
      os2test::Type(dlg, 306, "FFFFFFFF");
      EXPECT_EQ(os2test::Text(dlg, 306), "FFFFFFFF");
      if (key) os2test::PressKey(dlg, key);
      else os2test::Click(dlg, 316);
    });
    EXPECT_EQ(result, ULONG(DID_CANCEL));
    EXPECT_TRUE(SameSet(set, before));
  }
}

TEST_F(KeyDialog, ShowKeyMakesTheWordsReadableAndHidesThemAgain) {
  KeySet set = VectorSet(kKcv);
  Show(&set, [&](HWND dlg) {
    EXPECT_FALSE(os2test::IsChecked(dlg, 318));
    for (ULONG id = 306; id <= 313; ++id) EXPECT_TRUE(Hidden(dlg, id)) << id;
    os2test::Click(dlg, 318);
    EXPECT_TRUE(os2test::IsChecked(dlg, 318));
    for (ULONG id = 306; id <= 313; ++id) {
      EXPECT_FALSE(Hidden(dlg, id)) << id;
      // The text is compared besides the style, because remaking a field could lose its contents
      // or its order among the eight.
      EXPECT_EQ(os2test::Text(dlg, id), kWords[id - 306]);
    }
    EXPECT_TRUE(Hidden(dlg, 305)) << "the pass phrase is never shown";
    os2test::Screenshot(dlg, "keylib_dialog300_show_key");
    // Typing still works in the remade fields.
    os2test::Type(dlg, 313, "00000001");
    os2test::Click(dlg, 318);
    for (ULONG id = 306; id <= 313; ++id) EXPECT_TRUE(Hidden(dlg, id)) << id;
    // The word typed while the key was readable must survive the change back to hidden fields; OK
    // then takes it, which the check of word 7 below confirms.
    EXPECT_EQ(os2test::Text(dlg, 313), "00000001");
    os2test::Click(dlg, 315);
  });
  EXPECT_EQ(keylib::KeyWord(set.keyMaterial, 7), 1u);
  EXPECT_EQ(set.libraryWord1, ULONG(keylib::kOriginTyped));
}

TEST_F(KeyDialog, RandomKeysFillTheWordsWithFreshValues) {
  std::string first;
  for (int round = 0; round < 2; ++round) {
    KeySet set;
    clrKeys(&set);
    std::string shown, kcv;
    Show(&set, [&](HWND dlg) {
      os2test::Click(dlg, 314);
      for (ULONG id = 306; id <= 313; ++id) {
        std::string w = os2test::Text(dlg, id);
        uint32_t value;
        // Eight digits are required, so a random word with leading zeros has to be shown in full.
        EXPECT_TRUE(w.size() == 8 && keylib::ParseKeyWord(w, &value)) << w;
        shown += (id > 306 ? " " : "") + w;
      }
      kcv = os2test::Text(dlg, 319);
      os2test::Click(dlg, 315);
    });
    EXPECT_EQ(set.valid, 1u);
    EXPECT_EQ(set.libraryWord1, ULONG(keylib::kOriginRandom));
    EXPECT_EQ(Words(set), shown);
    char expected[9];
    // The expected value is worked out from the stored key itself, as random words have no fixed
    // vector to compare with.
    keylib::FormatKeyCheckValue(keylib::KeyCheckValue(set.keyMaterial), expected);
    EXPECT_EQ(kcv, expected);
    EXPECT_EQ(set.libraryWord10, keylib::KeyCheckValue(set.keyMaterial));
    // Two rounds with the same 256 bits are practically impossible unless the generator starts
    // from the same state each time.
    if (round == 0) first = shown;
    else EXPECT_NE(shown, first);
  }
}

TEST_F(KeyDialog, NoKeyOrPassphraseReachesTheProfileOrTheOutput) {
  keylib_test::TempDir dir;
  const std::string name = dir.file("Tarnvel.ini");
  // Output is captured from before the dialog opens until the profile has been written and read
  // back, so a trace printed by any of these steps is searched as well.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  KeySet set;
  clrKeys(&set);
  Show(&set, [&](HWND dlg) {
    os2test::Type(dlg, 305, kPassphrase);
    os2test::Click(dlg, 315);
  });
  SettingsRecord record;
  iniSetDefaults(&record);
  iniPutDetails(hab_, NULLHANDLE, name.c_str(), &record);
  iniGetDetails(hab_, name.c_str(), &record);
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  // Proves that the key was really made; otherwise the searches below would find nothing and pass
  // without meaning. It comes after the capture has ended, so that a failure is printed normally.
  ASSERT_EQ(Words(set), VectorWords());
  const std::string profile = keylib_test::ReadFile(name);
  const std::string raw(reinterpret_cast<const char*>(set.keyMaterial), 32);
  for (const std::string* text : {&profile, &out}) {
    EXPECT_EQ(text->find(kPassphrase), std::string::npos);
    // The first word of the phrase alone would show up even if the phrase had been cut short or
    // split.
    EXPECT_EQ(text->find("correct"), std::string::npos);
    // Looks for the key as plain bytes too, since a record written in binary form would escape the
    // search for hex digits. The first eight bytes are enough to give it away.
    EXPECT_EQ(text->find(raw.substr(0, 8)), std::string::npos);
    for (const char* w : kWords) {
      std::string lower = w;
      for (char& ch : lower) ch = char(std::tolower(ch));
      EXPECT_EQ(text->find(w), std::string::npos) << w;
      EXPECT_EQ(text->find(lower), std::string::npos) << w;
    }
    EXPECT_EQ(text->find("591A7CB4"), std::string::npos);
  }
}

TEST_F(KeyDialog, StoreWithAFrameTakesItsPositionOnlyWhenAskedTo) {
  keylib_test::TempDir dir;
  const std::string name = dir.file("Tarnvel.ini");
  FRAMECDATA fcd = {sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SIZEBORDER, 0, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "frame", 0, 0, 0, 0, 0, HWND_DESKTOP, HWND_TOP, 1, &fcd, nullptr);
  ASSERT_NE(frame, NULLHANDLE);
  WinSetWindowPos(frame, HWND_TOP, 40, 50, 400, 300, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  SWP swp;
  // The position is read back from the frame and not taken from the call above, as the window
  // services may adjust what was asked for.
  ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
  for (LONG save : {1, 0}) {
    SCOPED_TRACE(save);
    SettingsRecord record;
    iniSetDefaults(&record);
    record.saveWindowPosition = save;
    // Values that the frame does not have, so it is clear afterwards whether the stored position
    // came from the record or from the window.
    record.x = -7, record.y = -8, record.cx = 111, record.cy = 122;
    iniPutDetails(hab_, frame, name.c_str(), &record);
    SettingsRecord back;
    iniGetDetails(hab_, name.c_str(), &back);
    // The record is compared after the store: what is read back must equal what the record holds
    // by then, with or without the frame's position.
    EXPECT_EQ(keylib_test::Describe(back), keylib_test::Describe(record));
    if (save) {
      EXPECT_EQ(back.x, swp.x);
      EXPECT_EQ(back.y, swp.y);
      EXPECT_EQ(back.cx, swp.cx);
      EXPECT_EQ(back.cy, swp.cy);
    } else {
      EXPECT_EQ(back.x, -7);
      EXPECT_EQ(back.cy, 122);
    }
  }
  WinDestroyWindow(frame);
}

TEST_F(KeyDialog, HelpButtonAsksForHelpOnTheFocusedField) {
  os2test::HelpRecorder help;
  KeySet set;
  clrKeys(&set);
  Show(&set, [&](HWND dlg) {
    // Typing puts the focus into the third word. Had the help button taken the focus with the
    // click, idItem would be 317 and help on a field could not be reached.
    os2test::Type(dlg, 308, "1");
    os2test::Click(dlg, 317);
    EXPECT_TRUE(help.WaitForCalls(1));
    EXPECT_EQ(help.Last().idWindow, 300u);
    EXPECT_EQ(help.Last().idItem, 308u) << "the help button leaves the focus where it was";
    EXPECT_TRUE(os2test::IsVisible(dlg, 315)) << "help does not close the dialog";
    os2test::Click(dlg, 316);
  });
}

TEST_F(KeyDialog, WaitPointerShowsWhileThePassphraseIsDerived) {
  const HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
  const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  // If both pointers were the same, the expected order below could not be told from its reverse.
  ASSERT_NE(wait, arrow);
  for (bool withPassphrase : {true, false}) {
    SCOPED_TRACE(withPassphrase ? "pass phrase" : "key words");
    // The set already holds good words, so OK is accepted without typing; this isolates the pass
    // phrase as the one cause of the pointer changes.
    KeySet set = VectorSet(kKcv);
    pointerLog.clear();
    Show(&set, [&](HWND dlg) {
      if (withPassphrase) os2test::Type(dlg, 305, "x");
      os2test::Click(dlg, 315);
    });
    // The log must match exactly: the wait pointer once, then the arrow once. With key words alone
    // nothing slow happens, and no pointer call at all is allowed.
    const std::vector<HPOINTER> expected = withPassphrase ? std::vector<HPOINTER>{wait, arrow} : std::vector<HPOINTER>{};
    EXPECT_EQ(pointerLog, expected);
  }
}

// The check value shown is always that of the keys OK makes: with a pass phrase typed over
// key words it is "..." until the pass phrase's key has been derived off the GUI thread, then
// its value; key words typed meanwhile do not change it; without the pass phrase the words count.
TEST_F(KeyDialog, CheckValueFollowsThePassphraseOnceItsKeyIsDerived) {
  {
    // Earlier tests in the same program derive keys too, and their entries are dropped here.
    std::lock_guard lock(pwhashMutex);
    pwhashThreads.clear();
  }
  // Show runs the dialog on the thread that calls it, so the test's own thread is the GUI thread,
  // while the function given to Show runs beside it.
  const std::thread::id gui = std::this_thread::get_id();
  KeySet set;
  clrKeys(&set);
  Show(&set, [&](HWND dlg) {
    // Random words give the field a check value different from the pass phrase's, so the later
    // change to "591A7CB4" can come only from the derivation.
    os2test::Click(dlg, 314);
    const std::string randomKcv = os2test::Text(dlg, 319);
    ASSERT_EQ(randomKcv.size(), 8u);
    ASSERT_TRUE(os2test::Type(dlg, 305, kPassphrase));
    EXPECT_EQ(os2test::Text(dlg, 319), "...");
    os2test::Screenshot(dlg, "keylib_dialog300_deriving");
    // The derivation takes a noticeable time, so the field is polled up to a limit instead of
    // being read once.
    EXPECT_TRUE(os2test::WaitFor([&] {
      char text[16] = "";
      WinQueryDlgItemText(dlg, 319, sizeof text, text);
      return std::string(text) == "591A7CB4";
    }, 30000)) << os2test::Text(dlg, 319);
    os2test::Screenshot(dlg, "keylib_dialog300_passphrase_kcv");

    ASSERT_TRUE(os2test::Type(dlg, 306, "0"));
    EXPECT_EQ(os2test::Text(dlg, 319), "591A7CB4") << "the words do not count while a pass phrase is there";

    // Without the pass phrase the value is the words' again.
    ASSERT_TRUE(os2test::Type(dlg, 305, ""));
    ASSERT_TRUE(os2test::PressKey(dlg, Qt::Key_Backspace));
    // The words are read back from the fields, where the first was just changed to "0", so the
    // expected value includes words typed while the pass phrase was in force.
    unsigned char words[32] = {};
    for (size_t i = 0; i < 8; ++i) {
      uint32_t w = 0;
      ASSERT_TRUE(keylib::ParseKeyWord(os2test::Text(dlg, 306 + ULONG(i)), &w));
      keylib::SetKeyWord(words, i, w);
    }
    char expected[9];
    keylib::FormatKeyCheckValue(keylib::KeyCheckValue(words), expected);
    EXPECT_EQ(os2test::Text(dlg, 319), expected);

    // OK at once after typing waits for the key, and the dialog takes the pass phrase's keys.
    ASSERT_TRUE(os2test::Type(dlg, 305, kPassphrase));
    EXPECT_EQ(os2test::Text(dlg, 319), "...");
    // OK is pressed while the field still shows "...", so neither the random words nor an
    // unfinished key may end up in the set.
    os2test::Click(dlg, 315);
  });
  EXPECT_EQ(set.valid, 1u);
  EXPECT_EQ(set.libraryWord1, ULONG(keylib::kOriginPassphrase));
  EXPECT_EQ(Words(set), VectorWords());
  EXPECT_EQ(set.libraryWord10, kKcv);
  std::lock_guard lock(pwhashMutex);
  // Without this check the loop below would pass on an empty list, for example if the derivation
  // no longer went through the replaced function.
  EXPECT_FALSE(pwhashThreads.empty());
  for (const std::thread::id& id : pwhashThreads) EXPECT_NE(id, gui) << "a derivation ran on the GUI thread";
}
