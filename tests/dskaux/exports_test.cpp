// The library's export list and its module name.
#include <gtest/gtest.h>
#include <os2.h>
#include <stdio.h>

#include <set>
#include <string>

#include "dskaux.h"

namespace {

std::set<std::string> Lines(const std::string& command)
{
  std::set<std::string> lines;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr)
    return lines;
  char buffer[512];
  while (fgets(buffer, sizeof(buffer), p) != nullptr) {
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    lines.insert(line);
  }
  pclose(p);
  return lines;
}

std::string Library()
{
  const char* build = getenv("TARNVEL_BUILD_DIR");
  return std::string(build ? build : "..") + "/lib/libdskaux.so";
}

TEST(DskauxLibrary, ExportsExactlyItsFiveFunctions)
{
  std::set<std::string> exported = Lines("nm -D --defined-only --format=just-symbols " + Library());
  EXPECT_EQ(exported, (std::set<std::string>{"QueryDrives", "createDirTree", "QueryDiskSpace", "QueryDriveName",
                                             "QueryVolumeLabel"}));
}

TEST(DskauxLibrary, NeedsNoneOfTheSystemsOwnLibraries)
{
  std::set<std::string> needed = Lines("objdump -p " + Library() + " | awk '$1 == \"NEEDED\" { print $2 }'");
  ASSERT_FALSE(needed.empty());
  for (const std::string& lib : needed) {
    EXPECT_EQ(lib.find("tarnvel"), std::string::npos) << lib;
    EXPECT_EQ(lib.find("gost89"), std::string::npos) << lib;
  }
  EXPECT_TRUE(needed.count("libos2dos.so")) << "links the Control Program layer";
}

TEST(DskauxLibrary, RegistersItsModuleName)
{
  // Referencing an export keeps the library loaded.
  CHAR name[16];
  ASSERT_EQ(QueryDriveName(5, name), 11u);
  HMODULE hmod = NULLHANDLE;
  EXPECT_EQ(DosQueryModuleHandle("DSKAUX", &hmod), 0u);
  EXPECT_NE(hmod, NULLHANDLE);
  HMODULE again = NULLHANDLE;
  EXPECT_EQ(DosQueryModuleHandle("dskaux", &again), 0u);
  EXPECT_EQ(again, hmod);
}

}  // namespace
