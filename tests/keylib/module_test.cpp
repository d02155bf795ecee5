// The module as the program binds it: its name, its exports, its template, and the entry
// points on real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "tarnvel.h"
#include "keydlg.h"
#include "keylib_test_util.h"

using keylib_test::Describe;
using keylib_test::ListDir;
using keylib_test::ReadFile;
using keylib_test::TempDir;

TEST(Module, IsFoundByItsNameAndHoldsTheTemplateOfDialog300) {
  HMODULE hmod = NULLHANDLE, again = NULLHANDLE;
  ASSERT_EQ(DosQueryModuleHandle("Tarnvel.dll", &hmod), 0u);
  EXPECT_NE(hmod, NULLHANDLE);
  ASSERT_EQ(DosQueryModuleHandle("TARNVEL.DLL", &again), 0u);
  EXPECT_EQ(again, hmod);

  const void* data = nullptr;
  ASSERT_EQ(LxQueryResource(hmod, RT_DIALOG, 300, &data), 0u);
  const auto* dlg = static_cast<const DLGTEMPLATEDEF*>(data);
  EXPECT_EQ(dlg->idFocus, 305);
  EXPECT_STREQ(dlg->aItems[0].pszText, "Tarnvel - Generate keys");
  const void* inProgram = nullptr;
  EXPECT_NE(LxQueryResource(NULLHANDLE, RT_DIALOG, 300, &inProgram), 0u) << "the template is the module's own";

  // The controls the help subtable names, with the kinds the dialog needs.
  std::set<ULONG> seen;
  bool help = false;
  for (ULONG i = 1; i < dlg->cItems; ++i) {
    const DLGITEMDEF& item = dlg->aItems[i];
    seen.insert(item.id);
    if (item.id >= 305 && item.id <= 313) {
      EXPECT_EQ(item.pszClass, WC_ENTRYFIELD) << item.id;
      EXPECT_TRUE(item.flStyle & ES_UNREADABLE) << item.id;
    }
    if (item.pszClass == WC_BUTTON && (item.flStyle & BS_HELP)) help = true;
  }
  for (ULONG id = 305; id <= 316; ++id) EXPECT_TRUE(seen.count(id)) << id;
  EXPECT_TRUE(help);
  auto text = [&](ULONG id) -> std::string {
    for (ULONG i = 1; i < dlg->cItems; ++i)
      if (dlg->aItems[i].id == id) return dlg->aItems[i].pszText;
    return {};
  };
  EXPECT_EQ(text(314), "~Random keys");
  EXPECT_EQ(text(315), "~OK");
  EXPECT_EQ(text(316), "~Cancel");
}

TEST(Module, ExportsExactlyTheSixEntryPoints) {
  const std::string lib = std::string(std::getenv("TARNVEL_BUILD_DIR")) + "/lib/libtarnvel.so";
  FILE* nm = ::popen(("nm -D --defined-only " + lib + " 2>/dev/null").c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, nm)) {
    char type = 0, name[400] = "";
    if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 && type != 'A') exported.insert(name);
  }
  ::pclose(nm);
  EXPECT_EQ(exported, (std::set<std::string>{"clrKeys", "cryptDll_GrkInit", "cryptGenRand_dllFunc", "iniSetDefaults",
                                             "iniGetDetails", "iniPutDetails"}));
}

TEST(Module, ClrKeysWipesTheWholeSet) {
  KeySet set;
  std::memset(&set, 0xA5, sizeof set);
  set.valid = 1;
  clrKeys(&set);
  const KeySet zero = {};
  EXPECT_EQ(std::memcmp(&set, &zero, sizeof set), 0);
  clrKeys(nullptr);
}

TEST(Module, ProfileEntryPointsRoundTripAndSurviveUnwritableDirectories) {
  TempDir dir;
  const std::string name = dir.file("Tarnvel.ini");
  SettingsRecord record;
  iniSetDefaults(&record);
  record.x = -5;
  std::strcpy(record.path, "\\a b");
  iniPutDetails(NULLHANDLE, NULLHANDLE, name.c_str(), &record);
  SettingsRecord back;
  std::memset(&back, 0x5A, sizeof back);
  iniGetDetails(NULLHANDLE, name.c_str(), &back);
  EXPECT_EQ(Describe(back), Describe(record));
  EXPECT_EQ(ListDir(dir.path()), "Tarnvel.ini");

  // A profile in a directory nobody can write to: the call returns and changes nothing.
  ASSERT_TRUE(keylib_test::MakeUnwritable(dir.path()));
  const std::string before = ReadFile(name);
  record.x = 77;
  iniPutDetails(NULLHANDLE, NULLHANDLE, name.c_str(), &record);
  EXPECT_EQ(ReadFile(name), before);
  EXPECT_EQ(ListDir(dir.path()), "Tarnvel.ini");
  keylib_test::MakeWritable(dir.path());
}
