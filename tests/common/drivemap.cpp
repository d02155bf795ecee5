#include "drivemap.h"

#include <gtest/gtest.h>
#include <os2.h>
#include <stdlib.h>

#include <fstream>

namespace fs = std::filesystem;

namespace testfiles {

TempDriveMap::TempDriveMap(const std::vector<DriveEntry>& drives) : root_("drivemap"), drives_(drives)
{
  std::ofstream map(mapFile());
  for (const DriveEntry& d : drives_) {
    fs::path dir = dirOf(d.letter);
    if (d.create && !fs::path(d.dir).is_absolute())
      fs::create_directories(dir);
    map << d.letter << ": " << dir.string() << ' ' << d.options << '\n';
  }
  map.close();
  oldCwd_ = fs::current_path();
  if (const char* old = getenv("OS2_DRIVEMAP")) {
    oldDriveMap_ = old;
    hadDriveMap_ = true;
  }
  setenv("OS2_DRIVEMAP", mapFile().c_str(), 1);
  EXPECT_EQ(LxReloadDriveMap(), 0u);
}

TempDriveMap::~TempDriveMap()
{
  std::error_code ec;
  fs::current_path(oldCwd_, ec);
  if (hadDriveMap_) {
    setenv("OS2_DRIVEMAP", oldDriveMap_.c_str(), 1);
    LxReloadDriveMap();
  } else {
    unsetenv("OS2_DRIVEMAP");
  }
}

fs::path TempDriveMap::dirOf(char letter) const
{
  for (const DriveEntry& d : drives_) {
    if (d.letter != letter)
      continue;
    if (d.dir.empty())
      return root() / std::string(1, letter);
    return fs::path(d.dir).is_absolute() ? fs::path(d.dir) : root() / d.dir;
  }
  return {};
}

std::string CurrentDir()
{
  BYTE buffer[CCHMAXPATH] = {};
  ULONG length = sizeof(buffer);
  if (DosQueryCurrentDir(0, buffer, &length) != NO_ERROR)
    return "<error>";
  return reinterpret_cast<const char*>(buffer);
}

}  // namespace testfiles
