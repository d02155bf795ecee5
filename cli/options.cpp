#include "options.h"

#include <getopt.h>
#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "failure.h"

namespace tarnvelcli {

namespace {

enum LongOnly { kPassphraseFile = 256, kProgress };

// Which options each command takes.
enum Allowed : unsigned {
  kAllowOutput = 1,
  kAllowKeys = 2,
  kAllowJob = 4,  // --force, --jobs, --progress, --quiet
};

unsigned AllowedFor(Command c) {
  switch (c) {
    case Command::kEncrypt:
    case Command::kDecrypt:
      return kAllowOutput | kAllowKeys | kAllowJob;
    case Command::kKeygen:
      return kAllowOutput;
    case Command::kKcv:
      return kAllowKeys;
    default:
      return 0;
  }
}

Command CommandNamed(const std::string& word) {
  if (word == "encrypt") return Command::kEncrypt;
  if (word == "decrypt") return Command::kDecrypt;
  if (word == "keygen") return Command::kKeygen;
  if (word == "kcv") return Command::kKcv;
  if (word == "help" || word == "--help" || word == "-h") return Command::kHelp;
  if (word == "--version" || word == "-V") return Command::kVersion;
  FailUsage("unknown command '" + word + "'");
}

unsigned ParseJobs(const char* text) {
  char* end = nullptr;
  errno = 0;
  unsigned long n = std::strtoul(text, &end, 10);
  if (!*text || *end || errno || n < 1 || n > 1024 || text[0] == '-')
    FailUsage("--jobs takes a number from 1 to 1024, not '" + std::string(text) + "'");
  return unsigned(n);
}

}  // namespace

const char* UsageText() {
  return "Usage: tarnvel-cli encrypt [options] [INPUT]\n"
         "       tarnvel-cli decrypt [options] [INPUT]\n"
         "       tarnvel-cli keygen [-o FILE]\n"
         "       tarnvel-cli kcv [--key-file FILE | --passphrase-file FILE]\n"
         "\n"
         "Encrypts or decrypts a file in 4096-byte chunks with GOST 28147-89, byte for byte as the\n"
         "desktop program does. INPUT and OUTPUT absent or '-' are standard input and output.\n"
         "Without a key option the pass phrase is asked on the terminal.\n"
         "\n"
         "  -o, --output FILE         write to FILE (put in place only when complete)\n"
         "  -f, --force               replace an existing output file\n"
         "  -k, --key-file FILE       eight hex key words, as Generate keys shows them\n"
         "      --passphrase-file FILE  the pass phrase is the first line of FILE\n"
         "  -j, --jobs N              cipher threads (default: the processors available)\n"
         "      --progress            show progress even when standard error is no terminal\n"
         "  -q, --quiet               show no progress\n"
         "  -h, --help                show this help\n"
         "  -V, --version             show the version\n"
         "\n"
         "keygen writes eight random key words (FILE is created with mode 0600 and never\n"
         "replaced); kcv prints the key check value of the keys.\n"
         "Exit status: 0 success, 1 usage or refused request, 2 input/output or key failure.\n";
}

unsigned AvailableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return unsigned(n);
  }
  return 1;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  if (argc < 2) FailUsage("no command given");
  o.command = CommandNamed(argv[1]);
  if (o.command == Command::kHelp || o.command == Command::kVersion) return o;

  static const option longOptions[] = {
      {"output", required_argument, nullptr, 'o'},
      {"force", no_argument, nullptr, 'f'},
      {"key-file", required_argument, nullptr, 'k'},
      {"passphrase-file", required_argument, nullptr, kPassphraseFile},
      {"jobs", required_argument, nullptr, 'j'},
      {"progress", no_argument, nullptr, kProgress},
      {"quiet", no_argument, nullptr, 'q'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  const unsigned allowed = AllowedFor(o.command);
  optind = 1;
  opterr = 0;
  // Parsing starts after the command word.
  int count = argc - 1;
  char** args = argv + 1;
  for (;;) {
    int previous = optind;
    int c = getopt_long(count, args, ":o:fk:j:qhV", longOptions, nullptr);
    if (c == -1) break;
    std::string given = previous < count ? args[previous] : "";
    unsigned need = 0;
    switch (c) {
      case 'o':
        need = kAllowOutput;
        o.output = optarg;
        break;
      case 'f':
        need = kAllowJob;
        o.force = true;
        break;
      case 'k':
        need = kAllowKeys;
        o.key_file = optarg;
        break;
      case kPassphraseFile:
        need = kAllowKeys;
        o.passphrase_file = optarg;
        break;
      case 'j':
        need = kAllowJob;
        o.jobs = ParseJobs(optarg);
        break;
      case kProgress:
        need = kAllowJob;
        o.progress = true;
        break;
      case 'q':
        need = kAllowJob;
        o.progress = false;
        break;
      case 'h':
        o.command = Command::kHelp;
        return o;
      case 'V':
        o.command = Command::kVersion;
        return o;
      case ':':
        FailUsage("option '" + given + "' needs a value");
      default:
        FailUsage("unknown option '" + given + "'");
    }
    if (!(allowed & need)) FailUsage("option '" + given + "' does not apply to " + std::string(argv[1]));
  }
  int positional = count - optind;
  if (o.command == Command::kEncrypt || o.command == Command::kDecrypt) {
    if (positional > 1) FailUsage("more than one input given");
    if (positional == 1) o.input = args[optind];
  } else if (positional > 0) {
    FailUsage(std::string(argv[1]) + " takes no file operand");
  }
  if (!o.key_file.empty() && !o.passphrase_file.empty())
    FailUsage("--key-file and --passphrase-file exclude each other");
  if (o.jobs == 0) o.jobs = AvailableProcessors();
  return o;
}

}  // namespace tarnvelcli
