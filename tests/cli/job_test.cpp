// The program's own job in this process, with real files and pipes: every length from 0 to 8200
// comes out in the chunk format and decrypts back; and how messages show names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "cli_support.h"
#include "failure.h"
#include "files.h"
#include "pipeline.h"
#include "stop_request.h"

using namespace clitest;
using namespace tarnvelcli;

namespace {

// A pipe whose read end the job takes by name; small inputs fit in its buffer, so one thread
// can fill it, run the job and read the result.
struct Pipe {
  int fds[2];
  Pipe() {
    if (pipe2(fds, O_CLOEXEC)) std::abort();
  }
  ~Pipe() { close_both(); }
  std::string reader() const { return "/dev/fd/" + std::to_string(fds[0]); }
  std::string writer() const { return "/dev/fd/" + std::to_string(fds[1]); }
  void close_writer() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  void close_both() {
    close_writer();
    if (fds[0] >= 0) close(fds[0]);
    fds[0] = -1;
  }
};

std::string RunThroughPipes(const std::string& inputName, Direction direction, unsigned workers,
                            StopRequest& stop) {
  Pipe result;
  {
    Input input(inputName, stop);
    Output output(result.writer(), input, OutputPolicy{}, stop);
    RunJob(input, output, JobParams{direction, kKey, workers}, nullptr, stop);
    output.commit();
  }
  result.close_writer();
  return Drain(result.fds[0]);
}

}  // namespace

TEST(Job, EveryLengthFromZeroTo8200) {
#ifdef TARNVEL_SANITIZE_THREAD
  // Inputs under one buffer take no second thread, so there is nothing for the thread
  // sanitizer here, and its unoptimised cipher makes the loop take minutes.
  GTEST_SKIP() << "single-threaded; runs in the plain and address-sanitizer builds";
#endif
  StopRequest stop;
  TempDir dir;
  const std::string file = dir / "plain";
  std::string all = RandomBytes(8200, 1);
  for (size_t n = 0; n <= 8200; ++n) {
    // An input below one buffer never reaches a second thread, so the thread count alternates
    // instead of doubling the work; the desktop test runs both counts over buffer boundaries.
    const unsigned workers = n % 2 ? 8 : 1;
    SCOPED_TRACE("length " + std::to_string(n) + ", " + std::to_string(workers) + " workers");
    std::string plain = all.substr(0, n);
    WriteFile(file, plain);
    // Encryption from a file, decryption from a pipe.
    std::string cipher = RunThroughPipes(file, Direction::kEncrypt, workers, stop);
    ASSERT_TRUE(cipher == ReferenceEncrypt(plain, kKey));
    Pipe in;
    ASSERT_EQ(write(in.fds[1], cipher.data(), cipher.size()), ssize_t(cipher.size()));
    in.close_writer();
    ASSERT_TRUE(RunThroughPipes(in.reader(), Direction::kDecrypt, workers, stop) == plain);
  }
}

TEST(Messages, NamesAreQuotedWithControlCharactersEscapedAsLsDoes) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"plain name.txt", "'plain name.txt'"},
      {"", "''"},
      {"it's", "'it'\\''s'"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\x1b[2Jx", "$'\\033''[2Jx'"},
      {"tab\t\x7f", "'tab'$'\\t\\177'"},
      {"caf\xc3\xa9", "'caf\xc3\xa9'"},               // UTF-8 as it is
      {"\xc2\x9b" "31m", "$'\\302\\233''31m'"},        // C1 control sequence introducer
      {"bad\xff\xc3", "'bad'$'\\377\\303'"},          // no valid character
      {"standard input", "standard input"},           // a stream's description
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.name), c.shown) << c.shown;
}
