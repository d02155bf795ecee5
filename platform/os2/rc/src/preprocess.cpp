/*
 * Wraps a script in a generated C source, runs a compiler over it as a child process and collects
 * what it prints. The wrapper holds the script's lines, then os2.h, then the symbol lines, so one
 * run expands both the script and the symbols. It must be fully written before the child starts,
 * and the child's output is drained before its exit status is collected.
 */
#include "preprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace os2rc {

namespace {

// "rcinclude file" becomes "#include "file"", so the included dialogs see the script's macros.
std::string Wrap(const std::string& script, const std::string& text, const std::vector<std::string>& symbols,
                 const std::string& symbolFile) {
  std::ostringstream out;
  // Makes the preprocessor's messages and line markers name the script instead of the wrapper.
  out << "#line 1 \"" << script << "\"\n";
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t i = line.find_first_not_of(" \t");
    // The length test comes first, so that line[i + 9] exists. `rcinclude "a.dlg"` leaves a.dlg
    // once blanks and quotes are trimmed.
    if (i != std::string::npos && line.size() - i > 9 && strncasecmp(line.c_str() + i, "rcinclude", 9) == 0 &&
        (line[i + 9] == ' ' || line[i + 9] == '\t')) {
      std::string name = line.substr(i + 10);
      name.erase(0, name.find_first_not_of(" \t\""));
      name.erase(name.find_last_not_of(" \t\r\"") + 1);
      out << "#include \"" << name << "\"\n";
    } else {
      out << line << "\n";
    }
  }
  out << "#include <os2.h>\n";
  out << "#line 1 \"" << symbolFile << "\"\n";
  for (const auto& s : symbols) out << s << "\n";
  return out.str();
}

}  // namespace

bool Preprocess(const std::string& script, const std::vector<std::string>& symbols, const PreprocessOptions& options,
                std::string& output, std::string& error) {
  std::ifstream in(script, std::ios::binary);
  if (!in) {
    error = script + ": cannot read: " + std::strerror(errno);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string absolute = std::filesystem::absolute(script).lexically_normal().string();
  {
    std::ofstream w(options.wrapper, std::ios::binary | std::ios::trunc);
    w << Wrap(absolute, text.str(), symbols, options.symbolFile);
    // Flushes explicitly so that a failed write is seen here; the end of the block then closes the
    // file.
    if (!w.flush()) {
      error = options.wrapper + ": cannot write";
      return false;
    }
  }

  // The wrapper may be in another directory, so -iquote makes quoted includes resolve beside the
  // script.
  std::vector<std::string> args = {options.command, "-E", "-x", "c", "-DRC_INVOKED",
                                   "-iquote", std::filesystem::path(absolute).parent_path().string()};
  for (const auto& d : options.includes) args.push_back("-I" + d);
  for (const auto& d : options.defines) args.push_back("-D" + d);
  if (!options.depfile.empty()) {
    args.insert(args.end(), {"-MD", "-MF", options.depfile, "-MQ", options.depTarget});
  }
  args.push_back(options.wrapper);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipefd[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy made on its standard output
  // stays open.
  if (pipe2(pipefd, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this end open, read would never report end of file.
  close(pipefd[1]);
  // posix_spawnp returns the error number itself, hence strerror(rc) and not errno.
  if (rc != 0) {
    close(pipefd[0]);
    error = options.command + ": cannot start the preprocessor: " + std::strerror(rc);
    return false;
  }
  output.clear();
  char buf[65536];
  while (true) {
    // Reads to the end before waitpid, since a child blocked on a full pipe would never exit.
    ssize_t n = read(pipefd[0], buf, sizeof buf);
    if (n > 0) {
      output.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipefd[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = script + ": the preprocessor failed";
    return false;
  }
  return true;
}

}  // namespace os2rc
