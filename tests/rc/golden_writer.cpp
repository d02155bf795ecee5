// Prints the program's resource tables as tables_test compares them: the record of the
// tables as they were written by hand, kept in program_tables.txt.
#include <cstdio>

#include "program_resources.h"
#include "tables_dump.h"

int main() {
  for (const auto& r : kProgramResources) std::fputs(DumpResource(NULLHANDLE, r.type, r.id).c_str(), stdout);
  return 0;
}
