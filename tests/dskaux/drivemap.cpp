/*
 * Builds a temporary directory with one subdirectory per drive, writes a map file that ties drive
 * letters to them, and has the Dos layer load it through OS2_DRIVEMAP. The destructor puts the
 * working directory and the variable back and deletes the tree. CurrentDir asks the Dos layer
 * where the current drive stands, and returns a marker text if the query fails.
 */
#include "drivemap.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

TempDriveMap::TempDriveMap(const std::vector<DriveEntry>& drives) : drives_(drives)
{
  std::string pattern = (fs::temp_directory_path() / "dskaux-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    ADD_FAILURE() << "mkdtemp failed";
  root_ = pattern;
  std::ofstream map(root_ / "drives.map");
  for (const DriveEntry& d : drives_) {
    fs::path dir = dirOf(d.letter);
    if (d.create)
      fs::create_directories(dir);
    map << d.letter << ": " << dir.string() << ' ' << d.options << '\n';
  }
  // The file must be closed before the reload below, or lines still in the stream's buffer could
  // be missing from the map.
  map.close();
  oldCwd_ = fs::current_path();
  if (const char* old = getenv("OS2_DRIVEMAP")) oldDriveMap_ = old;
  setenv("OS2_DRIVEMAP", (root_ / "drives.map").c_str(), 1);
  EXPECT_EQ(LxReloadDriveMap(), 0u);
}

TempDriveMap::~TempDriveMap()
{
  std::error_code ec;
  // Leave the tree before deleting it. The error_code overloads report failures without throwing,
  // which matters in a destructor.
  fs::current_path(oldCwd_, ec);
  // Gives the owner full access to the root again, in case a test took it away, so that its
  // entries can be removed.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
  // Restore the test run's own map, never the user's stored one.
  if (oldDriveMap_.empty()) unsetenv("OS2_DRIVEMAP"); else setenv("OS2_DRIVEMAP", oldDriveMap_.c_str(), 1);
}

fs::path TempDriveMap::dirOf(char letter) const
{
  // With an empty dir the letter names the subdirectory, so 'C' gives root_/C. A letter not in the
  // map gives an empty path.
  for (const DriveEntry& d : drives_)
    if (d.letter == letter)
      return d.dir.empty() ? root_ / std::string(1, letter) : root_ / d.dir;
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
