// A process of its own runs the key dialog as a user would (a pass phrase, random keys, Show key,
// Tab through every field, Esc), closes it, and then searches all of its own memory for the pass
// phrase and for each key word, in UTF-8 and in UTF-16. The secrets this test knows are kept
// masked, so the search cannot find the test's own copies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tarnvel.h"
#include <os2test.h>

namespace {

constexpr unsigned char kMask = 0xA5;
constexpr ULONG kDlgKeys = 300, kPassphrase = 305, kFirstWord = 306, kLastWord = 313, kRandom = 314, kShowKey = 318;

// A secret as the test keeps it: every byte masked.
struct Masked {
  std::vector<unsigned char> bytes;
  unsigned char At(size_t i) const { return bytes[i] ^ kMask; }
};

template <size_t N>
consteval std::array<unsigned char, N - 1> MaskAtCompileTime(const char (&plain)[N]) {
  std::array<unsigned char, N - 1> out{};
  for (size_t i = 0; i + 1 < N; ++i) out[i] = static_cast<unsigned char>(plain[i]) ^ kMask;
  return out;
}

// The pass phrase, typed key by key from its masked form: lower-case letters, digits and spaces.
// Only the masked form is in the program.
const Masked& Passphrase() {
  static constexpr auto kMasked = MaskAtCompileTime("quiver zonk 731xylop");
  static const Masked phrase{std::vector<unsigned char>(kMasked.begin(), kMasked.end())};
  return phrase;
}

int QtKeyOf(char c) {
  if (c >= 'a' && c <= 'z') return Qt::Key_A + (c - 'a');
  if (c >= '0' && c <= '9') return Qt::Key_0 + (c - '0');
  return Qt::Key_Space;
}

// Every place in readable memory where the secret stands, in UTF-8 or (wide) in UTF-16.
int CountInMemory(const Masked& secret, bool wide) {
  FILE* maps = fopen("/proc/self/maps", "r");
  int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (!maps || mem < 0) {
    ADD_FAILURE() << "cannot read /proc/self/maps or /proc/self/mem";
    if (maps) fclose(maps);
    if (mem >= 0) close(mem);
    return -1;
  }
  const size_t step = wide ? 2 : 1, length = secret.bytes.size() * step;
  std::vector<unsigned char> chunk(1 << 20);
  int found = 0;
  char line[512];
  while (fgets(line, sizeof line, maps)) {
    unsigned long from = 0, to = 0;
    char perms[5] = {};
    if (sscanf(line, "%lx-%lx %4s", &from, &to, perms) != 3 || perms[0] != 'r') continue;
    if (strstr(line, "[vvar]") || strstr(line, "[vsyscall]")) continue;
    for (unsigned long at = from; at < to;) {
      // Chunks overlap by the secret's length, so no place is missed at a seam.
      size_t want = std::min<unsigned long>(chunk.size(), to - at);
      ssize_t got = pread(mem, chunk.data(), want, off_t(at));
      if (got <= 0) break;
      for (size_t i = 0; i + length <= size_t(got); ++i) {
        size_t j = 0;
        while (j < secret.bytes.size() && chunk[i + j * step] == secret.At(j) && (!wide || chunk[i + j * step + 1] == 0))
          ++j;
        if (j == secret.bytes.size()) ++found;
      }
      if (size_t(got) < want || at + size_t(got) >= to) break;
      at += size_t(got) - std::min<size_t>(length, size_t(got));
    }
  }
  // The buffer held what was read: wipe it so a later pass does not find its own copy.
  std::fill(chunk.begin(), chunk.end(), 0);
  close(mem);
  fclose(maps);
  return found;
}

TEST(SecretFields, NoCopyOfThePassPhraseOrAKeyWordOutlivesTheKeyDialog) {
#ifdef __SANITIZE_ADDRESS__
  // Its shadow and allocator reserve terabytes that reading would bring in.
  GTEST_SKIP() << "the memory search needs a process without AddressSanitizer";
#endif
  HAB hab = WinInitialize(0);
  ASSERT_NE(hab, NULLHANDLE);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  std::vector<Masked> words;
  KeySet set{};
  os2test::RunScript(
      [&] {
        HWND dlg = os2test::WaitForDialog(kDlgKeys);
        ASSERT_NE(dlg, NULLHANDLE);
        const Masked& phrase = Passphrase();
        for (size_t i = 0; i < phrase.bytes.size(); ++i) os2test::PressKey(dlg, QtKeyOf(char(phrase.At(i))));
        os2test::Click(dlg, kRandom);
        os2test::Click(dlg, kShowKey);
        // The words shown, read straight into masked form.
        os2test::OnGui([&] {
          for (ULONG id = kFirstWord; id <= kLastWord; ++id) {
            std::array<char, 16> text{};
            LONG n = WinQueryDlgItemText(dlg, id, LONG(text.size()), text.data());
            Masked m;
            for (LONG i = 0; i < n; ++i) m.bytes.push_back(static_cast<unsigned char>(text[size_t(i)]) ^ kMask);
            text.fill(0);
            words.push_back(m);
          }
        });
        for (int i = 0; i < 14; ++i) os2test::PressKey(dlg, Qt::Key_Tab);
        os2test::PressKey(dlg, Qt::Key_Escape);
        EXPECT_TRUE(os2test::WaitForDialogGone(dlg));
      },
      [&] {
        cryptDll_GrkInit(&set, hab);
        HMODULE hmod = NULLHANDLE;
        if (DosQueryModuleHandle("Tarnvel.dll", &hmod) != NO_ERROR) return;
        WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, cryptGenRand_dllFunc, hmod, kDlgKeys, nullptr);
      });
  // Whatever the dialog left for later deletion goes now.
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);

  ASSERT_EQ(words.size(), size_t(kLastWord - kFirstWord + 1));
  for (const Masked& w : words) ASSERT_EQ(w.bytes.size(), 8u) << "a key word has eight hex digits";
  for (bool wide : {false, true}) {
    const char* encoding = wide ? "UTF-16" : "UTF-8";
    EXPECT_EQ(CountInMemory(Passphrase(), wide), 0) << "the pass phrase in " << encoding;
    for (size_t i = 0; i < words.size(); ++i)
      EXPECT_EQ(CountInMemory(words[i], wide), 0) << "key word " << i + 1 << " in " << encoding;
  }
}

}  // namespace
