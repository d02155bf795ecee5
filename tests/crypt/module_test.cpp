// Loaded into a process with the OS/2 layer, the module registers itself as CRYPT.
#include <bsedos.h>
#include <gost89.h>
#include <gtest/gtest.h>

TEST(Module, RegistersAsCrypt) {
  kboxinit();
  HMODULE hmod = NULLHANDLE;
  EXPECT_EQ(DosQueryModuleHandle("CRYPT", &hmod), ULONG(NO_ERROR));
  EXPECT_NE(hmod, HMODULE(NULLHANDLE));
}
