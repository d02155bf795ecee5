// The outside libraries' entry points as contracts/ declares them: each module file exports every one.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Declared twice, by the contract and by the cipher library's own header: a mismatch does not compile.
#include "crypt.h"
#include <gost89.h>

namespace {

struct Module {
  const char* file;
  std::vector<const char*> entryPoints;
};

const Module kModules[] = {
    {"libgost89.so", {"kboxinit", "gostEncryptStr", "gostDecryptStr"}},
    {"libtarnvel.so",
     {"clrKeys", "cryptDll_GrkInit", "cryptGenRand_dllFunc", "iniSetDefaults", "iniGetDetails", "iniPutDetails"}},
    {"libdskaux.so", {"QueryDrives", "createDirTree", "QueryDiskSpace", "QueryDriveName", "QueryVolumeLabel"}},
};

}  // namespace

TEST(Contracts, EveryModuleExportsEveryEntryPointTheProgramCalls) {
  std::filesystem::path lib = std::filesystem::path(std::getenv("TARNVEL_BUILD_DIR")) / "lib";
  for (const Module& module : kModules) {
    SCOPED_TRACE(module.file);
    void* handle = dlopen((lib / module.file).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* name : module.entryPoints) EXPECT_NE(dlsym(handle, name), nullptr) << name;
    // Left loaded: the modules' static data stays reachable for the leak checker.
  }
}
