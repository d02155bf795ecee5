#include "keysource.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "failure.h"
#include "keys.h"
#include "stop_request.h"

namespace tarnvelcli {

namespace {

// A pass phrase longer than the Generate keys window takes could not be typed there, so it is
// refused here too.
using keylib::kPassphraseLimit;
constexpr size_t kMaxSecretFile = 4096;

// A file's bytes in secret memory, up to the first newline when firstLine is set.
struct SecretText {
  std::unique_ptr<Secret> bytes;
  size_t length = 0;
};

// Warns when a key or pass phrase stored in a file can be read by others than its owner.
void WarnIfShared(const std::string& path, int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IRGRP | S_IROTH)))
    Warn(Quoted(path) + " can be read by group or others (chmod go-r to keep its key private)");
}

SecretText ReadSecretFile(const std::string& path, bool firstLine, const StopRequest& stop) {
  int fd = OpenStoppable(path, O_RDONLY | O_CLOEXEC | O_NOCTTY, stop);
  if (fd < 0) FailSystem("open", path, errno);
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  WarnIfShared(path, fd);
  struct stat st;
  const bool pollable = fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
  SecretText text{std::make_unique<Secret>(kMaxSecretFile), 0};
  for (;;) {
    if (text.length == kMaxSecretFile) Fail(Quoted(path) + " is too long for a key file");
    if (pollable) WaitReady(fd, POLLIN, stop);
    ssize_t n = read(fd, text.bytes->data() + text.length, kMaxSecretFile - text.length);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) FailSystem("read", path, errno);
    if (n == 0) break;
    text.length += size_t(n);
    if (firstLine && std::memchr(text.bytes->data(), '\n', text.length)) break;
  }
  return text;
}

// The pass phrase of a line: without its newline and a CR before it.
size_t LineLength(const char* text, size_t length) {
  const void* newline = std::memchr(text, '\n', length);
  size_t n = newline ? size_t(static_cast<const char*>(newline) - text) : length;
  if (n > 0 && text[n - 1] == '\r') --n;
  return n;
}

// The window takes 1 to kPassphraseLimit typed characters, and a control character cannot be
// typed there: a phrase with one could never be entered again in the window.
void CheckPassphrase(const char* phrase, size_t length, const std::string& where) {
  if (length == 0) Fail("empty pass phrase " + where);
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(phrase[i]);
    if (c < 0x20 || c == 0x7f) Fail("pass phrase " + where + " holds a control character, which the window refuses");
  }
  if (length > kPassphraseLimit)
    Fail("pass phrase " + where + " is longer than " + std::to_string(kPassphraseLimit) + " bytes");
}

// The terminal with echo off for as long as it lives.
class Terminal {
 public:
  Terminal() {
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0 || tcgetattr(fd_, &saved_) != 0) {
      int err = errno;
      if (fd_ >= 0) close(fd_);
      Fail("cannot open '/dev/tty' to ask for the pass phrase: " + std::string(std::strerror(err)) +
           " (use --passphrase-file or --key-file)");
    }
    termios quiet = saved_;
    quiet.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL);
    tcsetattr(fd_, TCSAFLUSH, &quiet);
  }
  ~Terminal() {
    tcsetattr(fd_, TCSAFLUSH, &saved_);
    close(fd_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // One line into secret memory; returns its length without the newline.
  size_t ask(const char* prompt, Secret& into, const StopRequest& stop) {
    say(prompt);
    WaitReady(fd_, POLLIN, stop);
    ssize_t n;
    do n = read(fd_, into.data(), into.size());
    while (n < 0 && errno == EINTR);
    say("\n");  // the newline typed was not echoed
    if (n < 0) FailSystem("read", "/dev/tty", errno);
    if (n == 0) Fail("no pass phrase given");
    if (!std::memchr(into.data(), '\n', size_t(n))) tcflush(fd_, TCIFLUSH);  // the rest of a long line
    return LineLength(into.chars(), size_t(n));
  }

 private:
  void say(const char* text) { (void)!write(fd_, text, std::strlen(text)); }

  int fd_ = -1;
  termios saved_{};
};

void Derive(const char* passphrase, size_t length, Secret& key) {
  if (!keylib::DeriveKey(passphrase, length, key.data())) Fail("cannot derive the key: not enough memory");
}

void KeyFromWords(const std::string& path, Secret& key, const StopRequest& stop) {
  SecretText text = ReadSecretFile(path, false, stop);
  std::string_view rest(text.bytes->chars(), text.length);
  const char* blanks = " \t\r\n";
  size_t count = 0;
  for (;;) {
    size_t begin = rest.find_first_not_of(blanks);
    if (begin == std::string_view::npos) break;
    rest.remove_prefix(begin);
    size_t end = std::min(rest.find_first_of(blanks), rest.size());
    uint32_t word;
    if (count == keylib::kKeyWords || !keylib::ParseKeyWord(rest.substr(0, end), &word))
      Fail(Quoted(path) + " does not hold eight hex key words (word " + std::to_string(count + 1) + ")");
    keylib::SetKeyWord(key.data(), count++, word);
    rest.remove_prefix(end);
  }
  if (count != keylib::kKeyWords)
    Fail(Quoted(path) + " does not hold eight hex key words (found " + std::to_string(count) + ")");
}

}  // namespace

std::unique_ptr<Secret> ObtainKey(const KeyOptions& options, const StopRequest& stop) {
  auto key = std::make_unique<Secret>(keylib::kKeyBytes);
  if (!options.key_file.empty()) {
    KeyFromWords(options.key_file, *key, stop);
  } else if (!options.passphrase_file.empty()) {
    SecretText text = ReadSecretFile(options.passphrase_file, true, stop);
    size_t length = LineLength(text.bytes->chars(), text.length);
    CheckPassphrase(text.bytes->chars(), length, "in " + Quoted(options.passphrase_file));
    Derive(text.bytes->chars(), length, *key);
  } else {
    Secret first(kPassphraseLimit + 2), second(kPassphraseLimit + 2);
    size_t length;
    {
      Terminal terminal;
      length = terminal.ask("Pass phrase: ", first, stop);
      CheckPassphrase(first.chars(), length, "typed");
      if (options.confirm) {
        size_t again = terminal.ask("Pass phrase again: ", second, stop);
        if (again != length || sodium_memcmp(first.data(), second.data(), length) != 0)
          Fail("the pass phrases do not match");
      }
    }
    Derive(first.chars(), length, *key);
  }
  if (stop.requested()) throw Interrupted();
  return key;
}

std::unique_ptr<Secret> FormatKeyWords(const Secret& key, size_t* length) {
  auto text = std::make_unique<Secret>(keylib::kKeyWords * 9 + 1);
  char* out = text->chars();
  for (size_t i = 0; i < keylib::kKeyWords; ++i) {
    keylib::FormatKeyWord(keylib::KeyWord(key.data(), i), out + 9 * i);
    out[9 * i + 8] = i + 1 < keylib::kKeyWords ? ' ' : '\n';
  }
  *length = keylib::kKeyWords * 9;
  return text;
}

void GenerateKeyFile(const std::string& path) {
  Secret key(keylib::kKeyBytes);
  keylib::RandomKey(key.data());
  size_t length;
  std::unique_ptr<Secret> text = FormatKeyWords(key, &length);
  const bool toStdout = path.empty() || path == "-";
  const std::string name = toStdout ? "standard output" : path;
  int fd = STDOUT_FILENO;
  if (!toStdout) {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) FailSystem("create", path, errno);
  }
  int err = 0;
  for (size_t done = 0; done < length && !err;) {
    ssize_t n = write(fd, text->data() + done, length - done);
    if (n >= 0) done += size_t(n);
    else if (errno != EINTR) err = errno;
  }
  if (!toStdout) {
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (err) unlink(path.c_str());
  }
  if (err) FailSystem("write", name, err);
}

std::string CheckValueText(const Secret& key) {
  char text[9];
  keylib::FormatKeyCheckValue(keylib::KeyCheckValue(key.data()), text);
  return text;
}

}  // namespace tarnvelcli
