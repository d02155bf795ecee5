// Module and resource registries, fault injection, memory objects.
#include "dostest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Registered from static initialisers, as the libraries and resources/*.cpp do.
const STRINGDEF kStrings[] = {{0, "Tarnvel"}, {1, "Tarnvel.ini"}};
const STRINGTABLEDEF kStringTable = {2, kStrings};
// The registry hands back the very pointer given here, so the table behind it must live as long as
// anyone may query it.
const RESOURCEDEF kProgramResources[] = {{RT_STRING, 0, &kStringTable}};
// Runs before main, after the tables above it are ready, since objects in one source file are
// initialised in order. The code is kept so that a test can check it later.
const APIRET kRegisteredAtStart = LxRegisterResources(NULLHANDLE, kProgramResources, 1);
const HMODULE kModuleAtStart = LxRegisterModule("Tarnvel.dll");

// Case and the .dll suffix do not count, whichever of the two spellings was registered. A failed
// lookup leaves the caller's handle as it was, which the marker 0x77 shows.
TEST(Modules, RegisteredNamesAreFoundIgnoringCaseAndSuffix) {
  ASSERT_NE(NULLHANDLE, kModuleAtStart);
  HMODULE hmod = 0;
  EXPECT_EQ(NO_ERROR, DosQueryModuleHandle("Tarnvel.dll", &hmod));
  EXPECT_EQ(kModuleAtStart, hmod);
  EXPECT_EQ(NO_ERROR, DosQueryModuleHandle("TARNVEL", &hmod));
  EXPECT_EQ(kModuleAtStart, hmod);
  EXPECT_EQ(kModuleAtStart, LxRegisterModule("tarnvel.DLL")) << "a second registration gives the first handle";

  const HMODULE dskaux = LxRegisterModule("DSKAUX");
  EXPECT_NE(kModuleAtStart, dskaux);
  EXPECT_EQ(NO_ERROR, DosQueryModuleHandle("dskaux.dll", &hmod));
  EXPECT_EQ(dskaux, hmod);

  hmod = 0x77;
  EXPECT_EQ(ERROR_MOD_NOT_FOUND, DosQueryModuleHandle("NOSUCH", &hmod));
  EXPECT_EQ(0x77u, hmod);
  EXPECT_EQ(NULLHANDLE, LxRegisterModule(""));
}

TEST(Resources, TablesRegisteredAtStartAndLaterAreFoundByModuleTypeAndId) {
  ASSERT_EQ(NO_ERROR, kRegisteredAtStart);
  const void* data = nullptr;
  ASSERT_EQ(NO_ERROR, LxQueryResource(NULLHANDLE, RT_STRING, 0, &data));
  EXPECT_EQ(&kStringTable, data);

  // Static, because the registered pointers stay in the registry after this test ends. The checks
  // compare addresses, not contents.
  static const DLGTEMPLATEDEF dialogA = {0, 0, 0, nullptr}, dialogB = {0, 1, 0, nullptr};
  const RESOURCEDEF first[] = {{RT_DIALOG, 300, &dialogA}};
  const RESOURCEDEF second[] = {{RT_DIALOG, 300, &dialogB}, {RT_DIALOG, 301, &dialogA}};
  EXPECT_EQ(NO_ERROR, LxRegisterResources(kModuleAtStart, first, 1));
  ASSERT_EQ(NO_ERROR, LxQueryResource(kModuleAtStart, RT_DIALOG, 300, &data));
  EXPECT_EQ(&dialogA, data);
  EXPECT_EQ(NO_ERROR, LxRegisterResources(kModuleAtStart, second, 2));
  ASSERT_EQ(NO_ERROR, LxQueryResource(kModuleAtStart, RT_DIALOG, 300, &data));
  EXPECT_EQ(&dialogB, data) << "a later entry replaces the earlier one";
  EXPECT_EQ(NO_ERROR, LxQueryResource(kModuleAtStart, RT_DIALOG, 301, &data));

  // A known pointer is put in first, to show that failed queries do not touch it.
  data = &kStringTable;
  EXPECT_EQ(ERROR_INVALID_PARAMETER, LxQueryResource(NULLHANDLE, RT_DIALOG, 300, &data)) << "other module";
  EXPECT_EQ(ERROR_INVALID_PARAMETER, LxQueryResource(kModuleAtStart, RT_MENU, 300, &data)) << "other type";
  EXPECT_EQ(&kStringTable, data);
}

// Four threads register 200 ids each in ranges that do not overlap, such as 3000 to 3199 for the
// last, so no entry replaces another and a lost one must show as a failed lookup.
TEST(Resources, RegistrationFromManyThreadsLosesNothing) {
  static const ACCELTABLEDEF table = {0, 0, nullptr};
  static std::vector<RESOURCEDEF> defs[4];
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each list is filled before its own thread starts and is not changed afterwards, so the
    // thread can read it without a lock.
    for (ULONG id = 0; id < 200; ++id) defs[t].push_back({RT_ACCELTABLE, ULONG(t) * 1000 + id, &table});
    threads.emplace_back([t] {
      for (const RESOURCEDEF& d : defs[t]) LxRegisterResources(0x4242, &d, 1);
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 4; ++t) {
    for (ULONG id = 0; id < 200; ++id) {
      const void* data = nullptr;
      ASSERT_EQ(NO_ERROR, LxQueryResource(0x4242, RT_ACCELTABLE, ULONG(t) * 1000 + id, &data));
    }
  }
}

TEST(Faults, TheNthCallFailsOnceWithTheGivenCode) {
  dostest::TempDir dir;
  ASSERT_EQ(NO_ERROR, dostest::UseDriveMap("D: " + dir.path() + "\n"));
  dostest::WriteFile(dir / "f", "abcdef");
  HFILE hf = 0;
  ULONG action = 0, got = 0;
  ASSERT_EQ(NO_ERROR, DosOpen("D:\\f", &hf, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYNONE, nullptr));
  // Counting starts when the fault is set: the first read passes, the second fails, the third
  // passes again. The third gets 'b', so the failed call did not move the file pointer.
  ASSERT_EQ(NO_ERROR, LxSetFault("DosRead", 2, ERROR_READ_FAULT));
  char c;
  EXPECT_EQ(NO_ERROR, DosRead(hf, &c, 1, &got));
  EXPECT_EQ(ERROR_READ_FAULT, DosRead(hf, &c, 1, &got));
  EXPECT_EQ(0u, got);
  EXPECT_EQ(NO_ERROR, DosRead(hf, &c, 1, &got));
  EXPECT_EQ('b', c) << "the failed call read nothing";

  // Any service by name, including those of other layers; cleared faults never fire.
  ASSERT_EQ(NO_ERROR, LxSetFault("WinRegisterClass", 1, 0));
  APIRET rc = 99;
  // A fault may carry the code 0, so the return value, not the code, tells whether it fired.
  EXPECT_TRUE(LxFaultHit("WinRegisterClass", &rc));
  EXPECT_EQ(0u, rc);
  EXPECT_FALSE(LxFaultHit("WinRegisterClass", &rc));
  ASSERT_EQ(NO_ERROR, LxSetFault("DosAllocMem", 1, ERROR_NOT_ENOUGH_MEMORY));
  LxClearFaults();
  PVOID p = nullptr;
  ASSERT_EQ(NO_ERROR, DosAllocMem(&p, 10, PAG_READ | PAG_WRITE | PAG_COMMIT));
  EXPECT_EQ(NO_ERROR, DosFreeMem(p));
  // Calls are counted from 1, so 0 is refused.
  EXPECT_EQ(ERROR_INVALID_PARAMETER, LxSetFault("DosRead", 0, 1));
  EXPECT_EQ(NO_ERROR, DosClose(hf));
}

TEST(Faults, EnvironmentArmsFaultsFromProcessStart) {
  dostest::TempDir dir;
  ASSERT_EQ(NO_ERROR, dostest::UseDriveMap("D: " + dir.path() + "\n"));
  dostest::WriteFile(dir / "f", "abc");
  std::string out;
  // Each entry reads service:call=code. The two malformed ones are passed over without spoiling
  // the valid one, so only the third read fails, with 30.
  ASSERT_EQ(0, dostest::RunChild({"read3", "D:\\f"}, &out, {"OS2_FAULTS=DosRead:3=30, bogus,DosWrite:x=1"}));
  EXPECT_EQ("0 0 30 \n", out);
  // Two faults on one service both count from the process start: the first read gives 23, the
  // second 21, and the third succeeds.
  ASSERT_EQ(0, dostest::RunChild({"read3", "D:\\f"}, &out, {"OS2_FAULTS=DosRead:1=23,DosRead:2=21"}));
  EXPECT_EQ("23 21 0 \n", out);
}

TEST(Memory, ObjectsAreZeroedWritableAndFreedByBaseAddress) {
  PVOID a = nullptr, b = nullptr;
  ASSERT_EQ(NO_ERROR, DosAllocMem(&a, 4096, PAG_READ | PAG_WRITE | PAG_COMMIT));
  ASSERT_EQ(NO_ERROR, DosAllocMem(&b, 1024, PAG_READ | PAG_WRITE | PAG_EXECUTE | PAG_COMMIT | OBJ_TILE));
  const auto* bytes = static_cast<const unsigned char*>(a);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(0, bytes[i]);
  std::memset(a, 0xAB, 4096);
  std::memset(b, 0xCD, 1024);
  // Only the exact base address frees an object. An address inside it is refused and leaves it
  // allocated, so the next call still succeeds, and a second free of the same base is refused.
  EXPECT_EQ(ERROR_INVALID_ADDRESS, DosFreeMem(static_cast<char*>(a) + 16));
  EXPECT_EQ(NO_ERROR, DosFreeMem(a));
  EXPECT_EQ(ERROR_INVALID_ADDRESS, DosFreeMem(a));
  EXPECT_EQ(NO_ERROR, DosFreeMem(b));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, DosAllocMem(&a, 0, PAG_READ | PAG_COMMIT));
  // PAG_COMMIT alone names no kind of access, and that is refused just like a size of 0.
  EXPECT_EQ(ERROR_INVALID_PARAMETER, DosAllocMem(&a, 16, PAG_COMMIT));
}

}  // namespace
