// Keys of tarnvel-cli: key files, pass phrase files, the terminal, keygen and kcv, and what a
// running process keeps of them in memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cli_support.h"
#include "keys.h"

using namespace clitest;

namespace {

class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    plain_ = RandomBytes(20000, 4);
    WriteFile(dir_ / "in", plain_);
  }
  TempDir dir_;
  std::string plain_;
};

}  // namespace

TEST_F(Keys, KeyFilesTakeEightHexWordsAsTheWindowShowsThem) {
  struct Case {
    const char* what;
    std::string text;
    std::string err;  // empty: accepted as the test key
  };
  const std::string f = "'" + dir_ / "key" + "'";
  const Case cases[] = {
      {"one line", kKeyWords, ""},
      {"a word per line, lower case, CR LF", "1981a28b\r\nbf29905\r\nd348fd26\r\nf924a58a\r\n68fb3ffd\r\n42dd8309\r\n"
                                             "66e0a046\r\na4e65897\r\n", ""},
      {"seven words", "1981A28B 0BF29905 D348FD26 F924A58A 68FB3FFD 42DD8309 66E0A046\n",
       Message(f + " does not hold eight hex key words (found 7)")},
      {"nine words", std::string(kKeyWords) + "00000000\n", Message(f + " does not hold eight hex key words (word 9)")},
      {"not hex", "1981A28B 0BF29905 D348FD26 F924A58G 68FB3FFD 42DD8309 66E0A046 A4E65897\n",
       Message(f + " does not hold eight hex key words (word 4)")},
      {"a word too long", "1981A28B 0BF29905 D348FD26 F924A58A 68FB3FFD 42DD8309 66E0A046 A4E658970\n",
       Message(f + " does not hold eight hex key words (word 8)")},
      {"empty", "", Message(f + " does not hold eight hex key words (found 0)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSecretFile(dir_ / "key", c.text);
    Result r = RunCli({"kcv", "--key-file", dir_ / "key"});
    if (c.err.empty()) {
      EXPECT_EQ(r.exit, 0) << r.err;
      EXPECT_EQ(r.out, "591A7CB4\n");  // the check value the window shows for these words
    } else {
      EXPECT_EQ(r.exit, 2);
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST_F(Keys, APassPhraseFileGivesItsFirstLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string err;  // empty: the documented pass phrase
  };
  const std::string f = "'" + dir_ / "phrase" + "'";
  const Case cases[] = {
      {"a line", "correct horse battery staple\n", ""},
      {"no line end", "correct horse battery staple", ""},
      {"CR LF and more lines", "correct horse battery staple\r\nsecond line\n", ""},
      {"an empty first line", "\ncorrect horse battery staple\n", Message("empty pass phrase in " + f)},
      {"longer than the window takes", std::string(256, 'p') + "\n",
       Message("pass phrase in " + f + " is longer than 255 bytes")},
      {"a NUL", std::string("correct horse\0battery staple\n", 29),
       Message("pass phrase in " + f + " holds a control character, which the window refuses")},
      {"a tab", "correct\thorse battery staple\n",
       Message("pass phrase in " + f + " holds a control character, which the window refuses")},
      {"an escape before the line end", "correct horse battery staple\x1b\n",
       Message("pass phrase in " + f + " holds a control character, which the window refuses")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSecretFile(dir_ / "phrase", c.text);
    Result r = RunCli({"kcv", "--passphrase-file", dir_ / "phrase"});
    EXPECT_EQ(r.exit, c.err.empty() ? 0 : 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.err.empty() ? "591A7CB4\n" : "");
  }
}

TEST_F(Keys, KeygenWritesPrivateRandomWordsAndNeverReplaces) {
  Result r = RunCli({"keygen", "-o", dir_ / "k1"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  struct stat st;
  ASSERT_EQ(stat((dir_ / "k1").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string words = ReadFile(dir_ / "k1");
  EXPECT_EQ(words.size(), 72u);
  EXPECT_EQ(words.find_first_not_of("0123456789ABCDEF \n"), std::string::npos) << words;

  r = RunCli({"keygen", "-o", dir_ / "k1"});
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(r.err, Message("cannot create '" + dir_ / "k1" + "': File exists"));
  EXPECT_EQ(ReadFile(dir_ / "k1"), words);

  r = RunCli({"keygen"});
  ASSERT_EQ(r.exit, 0);
  EXPECT_NE(r.out, words);
  EXPECT_EQ(r.out.size(), 72u);

  // The words are a key: a round trip with them works.
  r = RunCli({"encrypt", "-k", dir_ / "k1", dir_ / "in", "-o", dir_ / "enc"});
  ASSERT_EQ(r.exit, 0) << r.err;
  r = RunCli({"decrypt", "-k", dir_ / "k1", dir_ / "enc"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_TRUE(r.out == plain_);
}

TEST_F(Keys, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "no command given"},
      {{"scramble"}, "unknown command 'scramble'"},
      {{"encrypt", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"encrypt", "-o"}, "option '-o' needs a value"},
      {{"encrypt", "a", "b"}, "more than one input given: 'a' and 'b'"},
      {{"encrypt", "-j", "0"}, "--jobs takes a number from 1 to 1024, not '0'"},
      {{"encrypt", "-j", "lots"}, "--jobs takes a number from 1 to 1024, not 'lots'"},
      {{"decrypt", "-k", "a", "--passphrase-file", "b"}, "--key-file and --passphrase-file exclude each other"},
      {{"keygen", "--force"}, "option '--force' does not apply to keygen"},
      {{"kcv", "file"}, "kcv takes no file operand, not 'file'"},
      // The argument refused is the one named, wherever the options stand.
      {{"encrypt", "in.txt", "-o"}, "option '-o' needs a value"},
      {{"encrypt", "in.txt", "--key-file"}, "option '--key-file' needs a value"},
      {{"encrypt", "-fx"}, "unknown option '-x'"},
      {{"encrypt", "--force=yes"}, "option '--force' takes no value"},
      {{"encrypt", "--p", "x"}, "option '--p' is ambiguous"},
      {{"kcv", "in.txt", "-o", "x"}, "option '-o' does not apply to kcv"},
      // An empty value is no value.
      {{"encrypt", "-o", ""}, "option '-o' has an empty value"},
      {{"encrypt", "-k", ""}, "option '-k' has an empty value"},
      {{"encrypt", "--passphrase-file="}, "option '--passphrase-file' has an empty value"},
      {{"encrypt", ""}, "the input's name is empty"},
      // Numbers are plain decimal.
      {{"encrypt", "-j", " 4"}, "--jobs takes a number from 1 to 1024, not ' 4'"},
      {{"encrypt", "-j+4"}, "--jobs takes a number from 1 to 1024, not '+4'"},
      {{"encrypt", "--jobs=0x10"}, "--jobs takes a number from 1 to 1024, not '0x10'"},
      {{"encrypt", "-j", "1025"}, "--jobs takes a number from 1 to 1024, not '1025'"},
      // What the user typed reaches the terminal with its control characters escaped.
      {{"scramble\x1b[2J"}, "unknown command 'scramble'$'\\033''[2J'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    Result r = RunCli(c.args);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, Message(c.err + "\nTry 'tarnvel-cli --help'."));
  }
  Result help = RunCli({"--help"});
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("Usage: tarnvel-cli encrypt"), std::string::npos);
  Result version = RunCli({"--version"});
  EXPECT_EQ(version.exit, 0);
  EXPECT_EQ(version.out.rfind("tarnvel-cli ", 0), 0u);
}

TEST_F(Keys, KeysOthersCanReadGiveAWarning) {
  WriteSecretFile(dir_ / "key", kKeyWords);
  WriteSecretFile(dir_ / "phrase", "correct horse battery staple\n");
  for (const char* file : {"key", "phrase"}) {
    const std::string option = file == std::string("key") ? "--key-file" : "--passphrase-file";
    for (mode_t mode : {0600, 0640, 0604, 0400}) {
      SCOPED_TRACE(std::string(file) + " with mode " + std::to_string(mode));
      ASSERT_EQ(chmod((dir_ / file).c_str(), mode), 0);
      Result r = RunCli({"kcv", option, dir_ / file});
      EXPECT_EQ(r.exit, 0);
      EXPECT_EQ(r.out, "591A7CB4\n");
      const bool shared = mode & 044;
      EXPECT_EQ(r.err, shared ? "tarnvel-cli: warning: '" + dir_ / file +
                                    "' can be read by group or others (chmod go-r to keep its key private)\n"
                              : "");
    }
  }
}

TEST_F(Keys, ProgressOnlyWhenAskedOrOnATerminal) {
  WriteSecretFile(dir_ / "key", kKeyWords);
  Result quiet = RunCli({"encrypt", "-k", dir_ / "key", dir_ / "in", "-o", dir_ / "a"});
  EXPECT_EQ(quiet.err, "");
  Result shown = RunCli({"encrypt", "-k", dir_ / "key", "--progress", dir_ / "in", "-o", dir_ / "b"});
  EXPECT_EQ(shown.exit, 0);
  EXPECT_NE(shown.err.find("100%"), std::string::npos) << shown.err;
  EXPECT_NE(shown.err.find("19.5 KiB / 19.5 KiB"), std::string::npos) << shown.err;
  EXPECT_EQ(ReadFile(dir_ / "a"), ReadFile(dir_ / "b"));
}

namespace {

// tarnvel-cli with a pseudo-terminal as its controlling terminal, answered like a user.
class TerminalSession {
 public:
  explicit TerminalSession(const std::vector<std::string>& args) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) || unlockpt(master_)) std::abort();
    std::string slaveName = ptsname(master_);
    slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::vector<std::string> all{CliPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      int tty = open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(tty, 2);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~TerminalSession() {
    close(slave_);
    close(master_);
  }

  // Reads what the terminal shows until text appears; false when the program ended first.
  bool WaitFor(const std::string& text) {
    while (shown_.find(text, seen_) == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 60000) <= 0) return false;  // a guard against a hang, not a measurement
      char buffer[256];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      shown_.append(buffer, size_t(n));
    }
    seen_ = shown_.find(text, seen_) + text.size();
    return true;
  }
  void Type(const std::string& text) { (void)!write(master_, text.data(), text.size()); }
  Result Finish() { return WaitCli(pid_); }
  const std::string& shown() const { return shown_; }
  bool Echoing() const {
    termios t;
    return tcgetattr(slave_, &t) == 0 && (t.c_lflag & ECHO);
  }

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  std::string shown_;
  size_t seen_ = 0;
};

}  // namespace

TEST_F(Keys, ThePassPhraseIsAskedOnTheTerminalWithoutEcho) {
  WriteSecretFile(dir_ / "phrase", "typed at the terminal\n");
  {
    TerminalSession s({"encrypt", dir_ / "in", "-o", dir_ / "enc"});
    ASSERT_TRUE(s.WaitFor("Pass phrase: "));
    s.Type("typed at the terminal\n");
    ASSERT_TRUE(s.WaitFor("Pass phrase again: "));
    s.Type("typed at the terminal\n");
    Result r = s.Finish();
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(s.shown().find("typed"), std::string::npos) << "the pass phrase was echoed";
    EXPECT_TRUE(s.Echoing());
    Result back = RunCli({"decrypt", "--passphrase-file", dir_ / "phrase", dir_ / "enc"});
    EXPECT_TRUE(back.out == plain_);
  }
  {
    TerminalSession s({"encrypt", dir_ / "in", "-o", dir_ / "enc2"});
    ASSERT_TRUE(s.WaitFor("Pass phrase: "));
    s.Type("one thing\n");
    ASSERT_TRUE(s.WaitFor("Pass phrase again: "));
    s.Type("another\n");
    EXPECT_TRUE(s.WaitFor("tarnvel-cli: the pass phrases do not match"));
    EXPECT_EQ(s.Finish().exit, 2);
    EXPECT_TRUE(s.Echoing());
  }
  {
    // Ctrl+C at the prompt: the program ends by the signal and gives the echo back.
    TerminalSession s({"decrypt", dir_ / "in", "-o", dir_ / "dec"});
    ASSERT_TRUE(s.WaitFor("Pass phrase: "));
    s.Type("\x03");
    EXPECT_EQ(s.Finish().signal, SIGINT);
    EXPECT_TRUE(s.Echoing());
  }
  EXPECT_EQ(ReadFile(dir_ / "enc2"), "");
  EXPECT_EQ(ReadFile(dir_ / "dec"), "");
}

namespace {

struct Region {
  unsigned long start = 0, end = 0;
  bool readable = false;
  std::string flags;  // VmFlags: "dd" is left out of core dumps, "lo" is locked
  std::string bytes;
};

// Every readable region of a stopped process with its bytes; empty when this system does not
// let the test read another process's memory.
std::vector<Region> ReadMemory(pid_t pid) {
  std::vector<Region> regions;
  int mem = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (mem < 0) return regions;
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  while (std::getline(smaps, line)) {
    unsigned long start, end;
    char perms[5] = "";
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, perms) == 3 && line.find(':') > line.find(' ')) {
      regions.push_back({start, end, perms[0] == 'r', "", ""});
    } else if (line.rfind("VmFlags:", 0) == 0 && !regions.empty()) {
      regions.back().flags = line.substr(8);
    }
  }
  for (Region& r : regions) {
    if (!r.readable) continue;
    r.bytes.resize(r.end - r.start);
    ssize_t n = pread(mem, r.bytes.data(), r.bytes.size(), off_t(r.start));
    r.bytes.resize(n > 0 ? size_t(n) : 0);
  }
  close(mem);
  return regions;
}

bool HasFlag(const Region& r, const char* flag) { return (" " + r.flags + " ").find(std::string(" ") + flag + " ") != std::string::npos; }

}  // namespace

TEST_F(Keys, ARunningJobKeepsTheKeyOnlyInLockedUndumpedMemory) {
#ifdef TARNVEL_SANITIZED
  GTEST_SKIP() << "a sanitizer's runtime keeps its own copies of stack frames (fake stacks, shadow)";
#endif
  const std::string passphrase = "memory scan pass phrase 7f3a";
  WriteSecretFile(dir_ / "phrase", passphrase + "\n");
  WriteSecretFile(dir_ / "key", kKeyWords);

  struct Case {
    const char* what;
    std::vector<std::string> keyArgs;
  } cases[] = {
      {"key file", {"--key-file", dir_ / "key"}},
      {"pass phrase file", {"--passphrase-file", dir_ / "phrase"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    std::vector<std::string> args{"encrypt", "-j", "2"};
    args.insert(args.end(), c.keyArgs.begin(), c.keyArgs.end());
    pid_t pid = StartCli(args, in[0], out[1], -1);
    close(in[0]);
    close(out[1]);
    // One whole buffer in and out: the key is derived and in use, and the job waits for more.
    const std::string first = RandomBytes(1u << 20, 6);
    ASSERT_EQ(write(in[1], first.data(), first.size()), ssize_t(first.size()));
    std::string cipher;
    while (cipher.size() < first.size()) {
      char buffer[65536];
      ssize_t n = read(out[0], buffer, sizeof buffer);
      ASSERT_GT(n, 0);
      cipher.append(buffer, size_t(n));
    }
    kill(pid, SIGSTOP);
    int status;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    std::vector<Region> regions = ReadMemory(pid);
    kill(pid, SIGCONT);
    close(in[1]);
    Drain(out[0]);
    close(out[0]);
    EXPECT_EQ(WaitCli(pid).exit, 0);
    if (regions.empty()) GTEST_SKIP() << "this system does not let the test read the memory of its child";

    // Texts that must be nowhere; the key's bytes (any eight in a row give most of it away)
    // only in the locked, undumped memory that holds the key itself.
    std::vector<std::string> texts{passphrase};
    std::string key(32, '\0');
    if (c.keyArgs[0] == "--key-file") {
      key.assign(reinterpret_cast<const char*>(kKey), 32);
      std::istringstream words(kKeyWords);
      for (std::string w; words >> w;) texts.push_back(w);
    } else {
      ASSERT_TRUE(keylib::DeriveKey(passphrase.data(), passphrase.size(), reinterpret_cast<unsigned char*>(key.data())));
    }
    std::vector<std::string> keyPieces;
    for (size_t at = 0; at + 8 <= 32; at += 4) keyPieces.push_back(key.substr(at, 8));

    bool keyFoundUndumped = false;
    for (const Region& r : regions) {
      const bool undumped = HasFlag(r, "dd");
      if (undumped && r.bytes.find(key) != std::string::npos) {
        keyFoundUndumped = true;
        rlimit lock;
        if (getrlimit(RLIMIT_MEMLOCK, &lock) == 0 && lock.rlim_cur >= (1u << 20)) {
          EXPECT_TRUE(HasFlag(r, "lo")) << "the key's pages are not locked";
        }
      }
      for (const std::string& t : texts)
        EXPECT_EQ(r.bytes.find(t), std::string::npos) << "'" << t << "' at " << std::hex << r.start << " (" << r.flags << ")";
      if (undumped) continue;
      for (size_t i = 0; i < keyPieces.size(); ++i)
        EXPECT_EQ(r.bytes.find(keyPieces[i]), std::string::npos)
            << "key bytes " << 4 * i << ".." << 4 * i + 7 << " at " << std::hex << r.start << " (" << r.flags << ")";
    }
    EXPECT_TRUE(keyFoundUndumped);
  }
}
