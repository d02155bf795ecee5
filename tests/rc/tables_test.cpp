// The program's resource scripts against the tables they replaced: program_tables.txt is the
// dump of the hand-written tables, field by field, and the compiled scripts must give the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "program_resources.h"
#include "tables_dump.h"
#include "testfiles.h"

extern "C" void RegisterScriptTables(HMODULE hmod);

namespace {

std::string Dump(HMODULE hmod) {
  std::string out;
  for (const auto& r : kProgramResources) out += DumpResource(hmod, r.type, r.id);
  return out;
}

std::string Golden() {
  const char* dir = std::getenv("TARNVEL_SOURCE_DIR");
  return testfiles::ReadFile(std::string(dir ? dir : ".") + "/tests/rc/program_tables.txt");
}

TEST(ProgramTables, TheProgramsTablesAreTheRecordedOnes) {
  std::string golden = Golden();
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(Dump(NULLHANDLE), golden);
}

// Compiled into a module of their own, beside the program's tables.
TEST(ProgramTables, CompiledScriptsGiveTheRecordedTables) {
  HMODULE hmod = LxRegisterModule("RCSCRIPTS");
  RegisterScriptTables(hmod);
  // The icon is drawn at start, not written in a script: take the program's.
  const void* icon = nullptr;
  ASSERT_EQ(LxQueryResource(NULLHANDLE, RT_POINTER, ID_MAINFRAME, &icon), NO_ERROR);
  const RESOURCEDEF drawn[] = {{RT_POINTER, ID_MAINFRAME, icon}};
  LxRegisterResources(hmod, drawn, 1);
  EXPECT_EQ(Dump(hmod), Golden());
}

}  // namespace
