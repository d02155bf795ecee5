#include "options.h"

#include <sched.h>

#include <optional>
#include <vector>

#include "failure.h"

namespace tarnvelcli {

namespace {

// Which options each command takes.
enum Allowed : unsigned {
  kAllowOutput = 1,
  kAllowKeys = 2,
  kAllowJob = 4,  // --force, --jobs, --progress, --quiet, --verbose
  kAllowSealed = 8,
};

unsigned AllowedFor(Command c) {
  switch (c) {
    case Command::kEncrypt:
      return kAllowOutput | kAllowKeys | kAllowJob | kAllowSealed;
    case Command::kDecrypt:
      return kAllowOutput | kAllowKeys | kAllowJob;
    case Command::kVerify:
      return kAllowKeys | kAllowJob;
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
  if (word == "verify") return Command::kVerify;
  if (word == "keygen") return Command::kKeygen;
  if (word == "kcv") return Command::kKcv;
  if (word == "help" || word == "--help" || word == "-h") return Command::kHelp;
  if (word == "--version" || word == "-V") return Command::kVersion;
  FailUsage("unknown command " + Quoted(word));
}

// Plain decimal digits only: no sign, blank, base prefix or suffix.
unsigned ParseJobs(const std::string& text) {
  unsigned long n = 0;
  bool plain = !text.empty() && text.size() <= 4;
  for (char c : text) {
    if (c < '0' || c > '9') plain = false;
    else n = n * 10 + unsigned(c - '0');
  }
  if (!plain || n < 1 || n > 1024) FailUsage("--jobs takes a number from 1 to 1024, not " + Quoted(text));
  return unsigned(n);
}

enum class OptionId { kOutput, kForce, kSealed, kKeyFile, kPassphraseFile, kJobs, kProgress, kQuiet, kVerbose, kHelp, kVersion };

struct OptionSpec {
  const char* name;  // the long name, without "--"
  char letter;       // the short name, or 0
  bool takes_value;
  unsigned need;     // the Allowed bit; 0 for every command
  OptionId id;
};

constexpr OptionSpec kOptionSpecs[] = {
    {"output", 'o', true, kAllowOutput, OptionId::kOutput},
    {"force", 'f', false, kAllowJob, OptionId::kForce},
    {"sealed", 0, false, kAllowSealed, OptionId::kSealed},
    {"key-file", 'k', true, kAllowKeys, OptionId::kKeyFile},
    {"passphrase-file", 0, true, kAllowKeys, OptionId::kPassphraseFile},
    {"jobs", 'j', true, kAllowJob, OptionId::kJobs},
    {"progress", 0, false, kAllowJob, OptionId::kProgress},
    {"quiet", 'q', false, kAllowJob, OptionId::kQuiet},
    {"verbose", 'v', false, kAllowJob, OptionId::kVerbose},
    {"help", 'h', false, 0, OptionId::kHelp},
    {"version", 'V', false, 0, OptionId::kVersion},
};

// A long name exactly, or a prefix of one only.
const OptionSpec* LongOption(const std::string& name, const std::string& given) {
  const OptionSpec* found = nullptr;
  int matches = 0;
  for (const OptionSpec& option : kOptionSpecs) {
    const std::string full = option.name;
    if (full == name) return &option;
    if (!name.empty() && full.compare(0, name.size(), name) == 0) {
      found = &option;
      ++matches;
    }
  }
  if (matches > 1) FailUsage("option " + Quoted(given) + " is ambiguous");
  if (!found) FailUsage("unknown option " + Quoted(given));
  return found;
}

const OptionSpec* ShortOption(char letter, const std::string& given) {
  for (const OptionSpec& option : kOptionSpecs)
    if (option.letter && option.letter == letter) return &option;
  FailUsage("unknown option " + Quoted(given));
}

}  // namespace

const char* UsageText() {
  return "Usage: tarnvel-cli encrypt [options] [INPUT]\n"
         "       tarnvel-cli decrypt [options] [INPUT]\n"
         "       tarnvel-cli verify [options] [INPUT]\n"
         "       tarnvel-cli keygen [-o FILE]\n"
         "       tarnvel-cli kcv [--key-file FILE | --passphrase-file FILE]\n"
         "\n"
         "Encrypts or decrypts a file in 4096-byte chunks with GOST 28147-89, byte for byte as the\n"
         "desktop program does, or with --sealed in the sealed format, which detects a wrong key\n"
         "and any change to the file; decrypt reads either format, verify checks a sealed file\n"
         "without writing anything. INPUT and OUTPUT absent or '-' are standard input and output.\n"
         "Without a key option the pass phrase is asked on the terminal.\n"
         "\n"
         "  -o, --output FILE         write to FILE (put in place only when complete)\n"
         "  -f, --force               replace an existing output file\n"
         "      --sealed              encrypt: write the sealed format (authenticated)\n"
         "  -k, --key-file FILE       eight hex key words, as Generate keys shows them\n"
         "      --passphrase-file FILE  the pass phrase is the first line of FILE\n"
         "  -j, --jobs N              cipher threads (default: the processors available)\n"
         "      --progress            show progress even when standard error is no terminal\n"
         "  -q, --quiet               show no progress\n"
         "  -v, --verbose             tell how the job moves its bytes (in place or a stream)\n"
         "  -h, --help                show this help\n"
         "  -V, --version             show the version\n"
         "\n"
         "keygen writes eight random key words (FILE is created with mode 0600 and never\n"
         "replaced); kcv prints the key check value of the keys.\n"
         "Exit status: 0 success, 1 usage, refused request or a sealed file that does not open\n"
         "(wrong key, damaged, cut short), 2 input/output or key failure.\n";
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
  const std::string command = argv[1];
  const unsigned allowed = AllowedFor(o.command);

  // GNU style: options and operands in any order, "--" ends the options, "-" is an operand;
  // "-oFILE", "-o FILE", "--output=FILE", "--output FILE" and short options run together.
  // Every refusal names the argument as it was given.
  std::vector<std::string> operands;
  bool options_end = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // One or more options in this argument: the option, how it was given, and its inline value.
    auto take = [&](const OptionSpec& option, const std::string& given, std::optional<std::string> value) {
      if (option.need && !(allowed & option.need)) FailUsage("option " + Quoted(given) + " does not apply to " + command);
      if (!option.takes_value) {
        if (value) FailUsage("option " + Quoted(given) + " takes no value");
      } else if (!value) {
        if (i + 1 >= argc) FailUsage("option " + Quoted(given) + " needs a value");
        value = argv[++i];
      }
      if (option.takes_value && value->empty()) FailUsage("option " + Quoted(given) + " has an empty value");
      switch (option.id) {
        case OptionId::kOutput: o.output = *value; break;
        case OptionId::kForce: o.force = true; break;
        case OptionId::kSealed: o.sealed = true; break;
        case OptionId::kKeyFile: o.key_file = *value; break;
        case OptionId::kPassphraseFile: o.passphrase_file = *value; break;
        case OptionId::kJobs: o.jobs = ParseJobs(*value); break;
        case OptionId::kProgress: o.progress = true; break;
        case OptionId::kQuiet: o.progress = false; break;
        case OptionId::kVerbose: o.verbose = true; break;
        case OptionId::kHelp: o.command = Command::kHelp; break;
        case OptionId::kVersion: o.command = Command::kVersion; break;
      }
    };
    if (arg[1] == '-') {
      const size_t equals = arg.find('=');
      const std::string given = arg.substr(0, equals);
      std::optional<std::string> value;
      if (equals != std::string::npos) value = arg.substr(equals + 1);
      take(*LongOption(given.substr(2), given), given, value);
    } else {
      for (size_t at = 1; at < arg.size(); ++at) {
        const std::string given = std::string("-") + arg[at];
        const OptionSpec& option = *ShortOption(arg[at], given);
        if (option.takes_value && at + 1 < arg.size()) {
          take(option, given, arg.substr(at + 1));
          break;
        }
        take(option, given, std::nullopt);
        if (o.command == Command::kHelp || o.command == Command::kVersion) return o;
      }
    }
    if (o.command == Command::kHelp || o.command == Command::kVersion) return o;
  }
  if (o.command == Command::kEncrypt || o.command == Command::kDecrypt || o.command == Command::kVerify) {
    if (operands.size() > 1) FailUsage("more than one input given: " + Quoted(operands[0]) + " and " + Quoted(operands[1]));
    if (operands.size() == 1) {
      if (operands[0].empty()) FailUsage("the input's name is empty");
      o.input = operands[0];
    }
  } else if (!operands.empty()) {
    FailUsage(command + " takes no file operand, not " + Quoted(operands[0]));
  }
  if (!o.key_file.empty() && !o.passphrase_file.empty())
    FailUsage("--key-file and --passphrase-file exclude each other");
  if (o.jobs == 0) o.jobs = AvailableProcessors();
  return o;
}

}  // namespace tarnvelcli
