// The installation: cmake --install into a prefix, and the Debian package made from this build tree
// and unpacked with dpkg-deb. Each tree is checked for its layout and started twice, as from a
// terminal (the profile goes to the current directory) and through the desktop entry's launcher
// (the profile goes to the configuration directory). The program runs under the offscreen platform
// with a probe that reports its first window and closes it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "testfiles.h"

namespace fs = std::filesystem;
using childprocess::Describe;
using childprocess::EnvChanges;
using childprocess::Outcome;

namespace {

const char* const kLibraries[] = {"libos2dos.so",  "libos2pmq.so",  "libos2pm.so", "libos2help.so",
                                  "libgost89.so", "libtarnvel.so", "libdskaux.so"};

fs::path BuildDir() { return fs::path(std::getenv("TARNVEL_BUILD_DIR")); }

Outcome RunTool(const std::vector<std::string>& argv, const fs::path& cwd = "/", const EnvChanges& env = {},
            int timeoutMs = 60000) {
  return childprocess::Run(argv, env, cwd.string(), timeoutMs);
}

bool OnPath(const std::string& tool) { return RunTool({"/bin/sh", "-c", "command -v " + tool}).code == 0; }

std::string Read(const fs::path& file) { return testfiles::ReadFile(file.string()); }

// The program alone, under the offscreen platform, with the probe and nothing of the build tree.
EnvChanges Offscreen(const fs::path& home, const std::optional<std::string>& configHome) {
  return {{"QT_QPA_PLATFORM", "offscreen"},
          {"QT_PLUGIN_PATH", (BuildDir() / "tests" / "plugins").string()},
          {"QT_QPA_GENERIC_PLUGINS", "tarnvelprobe"},
          {"DISPLAY", std::nullopt},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"LD_LIBRARY_PATH", std::nullopt},
          {"OS2_DRIVEMAP", std::nullopt},
          {"HOME", home.string()},
          {"XDG_CONFIG_HOME", configHome},
          {"ASAN_OPTIONS", childprocess::SanitizerOptions()}};
}

// Runs program (or a launcher) in cwd until its window is up and closed; the profile must then
// be in profileDir. With askForHelp, F1 in the main window must bring up the help window, so the
// help library was found where it is installed.
void ExpectWindowAndProfile(const fs::path& program, const fs::path& cwd, EnvChanges env,
                            const fs::path& profileDir, bool askForHelp = false) {
  if (askForHelp) env["TARNVEL_PROBE_F1"] = "1";
  Outcome o = RunTool({program.string()}, cwd, env);
  EXPECT_TRUE(o.exited) << Describe(o);
  EXPECT_EQ(o.code, 0) << Describe(o);
  EXPECT_EQ(o.out.rfind("window up: Tarnvel []\n", 0), 0u) << Describe(o);
  if (askForHelp) {
    EXPECT_NE(o.out.find("\nwindow up: Tarnvel Help [os2.helpwindow]\n"), std::string::npos) << Describe(o);
  }
  EXPECT_TRUE(fs::is_regular_file(profileDir / "Tarnvel.ini")) << profileDir;
}

// From a terminal the profile is in the current directory, and help works; from the menu's launcher
// it is in $XDG_CONFIG_HOME/tarnvel when that is absolute, otherwise in ~/.config/tarnvel, made if
// missing.
void ExpectStartsFromTerminalAndMenu(const fs::path& prefix, const fs::path& scratch) {
  fs::path home = scratch / "home", cwd = scratch / "terminal";
  fs::create_directories(home);
  fs::create_directories(cwd);
  {
    SCOPED_TRACE("from a terminal");
    ExpectWindowAndProfile(prefix / "bin" / "tarnvel", cwd, Offscreen(home, (scratch / "config").string()), cwd, true);
    EXPECT_FALSE(fs::exists(scratch / "config" / "tarnvel" / "Tarnvel.ini"));
  }
  struct Case {
    const char* name;
    std::optional<std::string> configHome;
    fs::path profileDir;
  } cases[] = {
      {"XDG_CONFIG_HOME absolute", (scratch / "menu config").string(), scratch / "menu config" / "tarnvel"},
      {"XDG_CONFIG_HOME unset", std::nullopt, home / ".config" / "tarnvel"},
      {"XDG_CONFIG_HOME relative", "relative", home / ".config" / "tarnvel"},
  };
  fs::path launcher = prefix / TARNVEL_INSTALL_LIBEXECDIR / "tarnvel" / "menu-start";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("from the menu, ") + c.name);
    fs::remove_all(home / ".config");
    ExpectWindowAndProfile(launcher, "/", Offscreen(home, c.configHome), c.profileDir);
    EXPECT_EQ(fs::status(c.profileDir).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_FALSE(fs::exists(fs::path("/relative")));
}

// The layout below a prefix; exec is the desktop entry's Exec value.
void ExpectLayout(const fs::path& prefix, const std::string& exec) {
  EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / "tarnvel"));
  fs::path libdir = prefix / TARNVEL_INSTALL_LIBDIR;
  EXPECT_EQ(libdir.filename(), "tarnvel") << "a directory of their own";
  for (const char* library : kLibraries) {
    EXPECT_TRUE(fs::is_regular_file(libdir / library)) << library;
    EXPECT_FALSE(fs::exists(libdir.parent_path() / library)) << library << " in the system's library directory";
    EXPECT_FALSE(fs::exists(prefix / "lib" / library)) << library;
  }
  EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "tarnvel" / "Tarnvel.hlp"));

  std::string appId = TARNVEL_APP_ID;
  std::string desktop = Read(prefix / "share" / "applications" / (appId + ".desktop"));
  EXPECT_EQ(desktop.rfind("[Desktop Entry]\n", 0), 0u) << desktop;
  EXPECT_NE(desktop.find("\nExec=" + exec + "\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=tarnvel\n"), std::string::npos) << desktop;
  // The windows' class (the program's name) and the startup notification the program completes.
  EXPECT_NE(desktop.find("\nStartupWMClass=tarnvel\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nStartupNotify=true\n"), std::string::npos) << desktop;
  std::string metainfo = Read(prefix / "share" / "metainfo" / (appId + ".metainfo.xml"));
  EXPECT_NE(metainfo.find("<id>" + appId + "</id>"), std::string::npos) << metainfo;
  EXPECT_NE(metainfo.find(">" + appId + ".desktop</launchable>"), std::string::npos) << metainfo;
  EXPECT_NE(metainfo.find("<release version=\"" TARNVEL_VERSION "\""), std::string::npos) << "the newest release";

  std::string png = Read(prefix / "share" / "icons" / "hicolor" / "32x32" / "apps" / "tarnvel.png");
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << "a PNG file";
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x20\0\0\0\x20", 8)) << "32 by 32";
  EXPECT_NE(Read(prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / "tarnvel.svg").find("<svg"),
            std::string::npos);
  for (const char* page : {"tarnvel.1.gz", "tarnvel-cli.1.gz"})
    EXPECT_EQ(Read(prefix / "share" / "man" / "man1" / page).substr(0, 2), "\x1f\x8b") << page << ": a gzip file";

  Outcome changelog = RunTool({"/usr/bin/env", "gzip", "-dc", (prefix / "share" / "doc" / "tarnvel" / "changelog.gz").string()});
  EXPECT_EQ(changelog.out.rfind("tarnvel (" TARNVEL_VERSION ") ", 0), 0u) << "the newest entry first\n" << changelog.out;
  EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "doc" / "tarnvel" / "copyright"));

  // The command-line tool, with its libraries from the same private directory.
  Outcome cli = RunTool({(prefix / "bin" / "tarnvel-cli").string(), "--version"}, "/", {{"LD_LIBRARY_PATH", std::nullopt}});
  EXPECT_EQ(cli.code, 0) << Describe(cli);
  EXPECT_EQ(cli.out, "tarnvel-cli " TARNVEL_VERSION "\n") << Describe(cli);

  // Every library of ours resolves inside the prefix, not in the build tree.
  fs::path program = prefix / "bin" / "tarnvel";
  Outcome ldd = RunTool({"/usr/bin/ldd", program.string()}, "/", {{"LD_LIBRARY_PATH", std::nullopt}});
  EXPECT_EQ(ldd.code, 0) << Describe(ldd);
  EXPECT_EQ(ldd.out.find("not found"), std::string::npos) << ldd.out;
  EXPECT_EQ(ldd.out.find(BuildDir().string()), std::string::npos) << ldd.out;
  for (const char* library : {"libos2dos.so", "libos2pm.so", "libos2help.so", "libgost89.so", "libtarnvel.so"}) {
    auto at = ldd.out.find(std::string(library) + " => ");
    ASSERT_NE(at, std::string::npos) << library << " in\n" << ldd.out;
    at += std::string(library).size() + 4;
    fs::path resolved = ldd.out.substr(at, ldd.out.find(" (", at) - at);
    EXPECT_EQ(fs::weakly_canonical(resolved), fs::weakly_canonical(libdir / library));
  }
}

// The desktop entry and the metainfo pass the validators the desktops use, where they are installed.
void ExpectValid(const fs::path& prefix) {
  std::string appId = TARNVEL_APP_ID;
  struct Validator {
    const char* tool;
    std::vector<std::string> argv;
  } validators[] = {
      {"desktop-file-validate", {"desktop-file-validate", (prefix / "share/applications" / (appId + ".desktop")).string()}},
      {"appstreamcli", {"appstreamcli", "validate", "--no-net", (prefix / "share/metainfo" / (appId + ".metainfo.xml")).string()}},
  };
  for (auto& v : validators) {
    if (!OnPath(v.tool)) {
      std::printf("%s is not installed: not run\n", v.tool);
      continue;
    }
    std::vector<std::string> argv = {"/usr/bin/env"};
    argv.insert(argv.end(), v.argv.begin(), v.argv.end());
    Outcome o = RunTool(argv);
    EXPECT_EQ(o.code, 0) << v.tool << "\n" << Describe(o);
  }
}

}  // namespace

// cmake --install into a prefix with a blank: the desktop entry quotes the launcher, the loader still
// finds the libraries, and the installed program runs from any directory.
TEST(Install, IntoAPrefixWithABlank) {
  testfiles::TempDir scratch("tarnvel-install");
  fs::path prefix = fs::path(scratch.path()) / "install prefix";
  Outcome install = RunTool({TARNVEL_CMAKE, "--install", BuildDir().string(), "--prefix", prefix.string()}, "/", {}, 120000);
  ASSERT_EQ(install.code, 0) << Describe(install);
  fs::path launcher = prefix / TARNVEL_INSTALL_LIBEXECDIR / "tarnvel" / "menu-start";
  ExpectLayout(prefix, "\"" + launcher.string() + "\"");
  ExpectValid(prefix);
  ExpectStartsFromTerminalAndMenu(prefix, scratch.path());
}

// The package made by CPack from this build tree (scripts/package.sh does the same into build/).
class Package : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!OnPath("dpkg-deb")) return;
    scratch_ = std::make_unique<testfiles::TempDir>("tarnvel-package");
    fs::path out = scratch_->file("out");
    made_ = RunTool({TARNVEL_CPACK, "--config", (BuildDir() / "CPackConfig.cmake").string(), "-B", out.string()}, BuildDir(),
                {}, 300000);
    std::string arch = RunTool({"/usr/bin/env", "dpkg", "--print-architecture"}).out;
    if (!arch.empty() && arch.back() == '\n') arch.pop_back();
    deb_ = out / ("tarnvel_" TARNVEL_VERSION "_" + arch + ".deb");
    root_ = scratch_->file("root");
    if (fs::exists(deb_)) unpacked_ = RunTool({"/usr/bin/env", "dpkg-deb", "-x", deb_.string(), root_.string()});
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  void SetUp() override {
    if (!scratch_) GTEST_SKIP() << "dpkg-deb is not installed: no package is built";
    ASSERT_EQ(made_.code, 0) << Describe(made_);
    ASSERT_TRUE(fs::is_regular_file(deb_)) << deb_ << "\n" << made_.out;
    ASSERT_EQ(unpacked_.code, 0) << Describe(unpacked_);
  }

  static std::string Field(const std::string& name) {
    std::string value = RunTool({"/usr/bin/env", "dpkg-deb", "-f", deb_.string(), name}).out;
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  static inline std::unique_ptr<testfiles::TempDir> scratch_;
  static inline Outcome made_, unpacked_;
  static inline fs::path deb_, root_;
};

TEST_F(Package, NamesItselfAndDependsOnTheLibrariesItUses) {
  EXPECT_EQ(Field("Package"), "tarnvel");
  EXPECT_EQ(Field("Version"), TARNVEL_VERSION);
  // From the shared-library dependencies of the files, with versions.
  std::string depends = Field("Depends");
  for (const char* package : {"libc6 (>= ", "libqt6widgets6 (>= ", "libsodium23 (>= "})
    EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
  EXPECT_EQ(depends.find("tarnvel"), std::string::npos) << "our own libraries are in the package: " << depends;
}

TEST_F(Package, UnpacksToTheInstalledLayoutAndRuns) {
  fs::path prefix = root_ / "usr";
  ExpectLayout(prefix, std::string("/usr/") + TARNVEL_INSTALL_LIBEXECDIR + "/tarnvel/menu-start");
  ExpectValid(prefix);
  ExpectStartsFromTerminalAndMenu(prefix, scratch_->path());
}
