#include "names.h"

#include <bsedos.h>
#include <os2lx.h>

#include "drivemap.h"
#include "mounts.h"
#include "util.h"

#include <dirent.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace os2dos {
namespace {

void SplitComponents(std::string_view path, std::vector<std::string>* parts) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    std::string part(path.substr(start, end - start));
    if (part == "..") {
      // Never above the drive's root.
      if (!parts->empty()) parts->pop_back();
    } else if (!part.empty() && part != ".") {
      while (part.size() > 1 && part.back() == '.') part.pop_back();
      if (part != ".") parts->push_back(std::move(part));
    }
    start = end + 1;
  }
}

// The entry of dir that matches name ignoring case, or name itself when it exists as given
// or nothing matches.
std::string FindOnDisk(const std::string& dir, const std::string& name) {
  const std::string exact = (dir == "/" ? "/" : dir + "/") + name;
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return name;
  std::string found = name;
  while (const dirent* e = ::readdir(d)) {
    if (EqualsIgnoreCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

APIRET ResolveName(std::string_view name, ResolvedName* out) {
  if (name.empty()) return ERROR_INVALID_NAME;
  if (name.size() > kMaxNameBytes) return ERROR_FILENAME_EXCED_RANGE;
  ULONG disk = 0;
  if (name.size() >= 2 && name[1] == ':') {
    const char letter = AsciiUpper(name[0]);
    if (letter < 'A' || letter > 'Z') return ERROR_INVALID_DRIVE;
    disk = ULONG(letter - 'A' + 1);
    name.remove_prefix(2);
  }
  DriveSnapshot drive;
  if (APIRET rc = QueryReadyDrive(disk, &drive)) return rc;

  std::vector<std::string> parts;
  if (name.empty() || (name[0] != '\\' && name[0] != '/')) SplitComponents(drive.currentDir, &parts);
  SplitComponents(name, &parts);

  std::string native = drive.config.root;
  std::string os2Path;
  for (const std::string& part : parts) {
    const std::string onDisk = FindOnDisk(native, part);
    native += (native == "/" ? "" : "/") + onDisk;
    if (!os2Path.empty()) os2Path += '\\';
    os2Path += onDisk;
  }
  out->disk = drive.disk;
  out->native = std::move(native);
  out->os2Path = std::move(os2Path);
  return NO_ERROR;
}

}  // namespace os2dos

APIRET APIENTRY LxPathToNative(PCSZ pszOs2Name, PSZ pszNative, ULONG cbNative) {
  if (!pszOs2Name || !pszNative) return ERROR_INVALID_PARAMETER;
  os2dos::ResolvedName resolved;
  if (APIRET rc = os2dos::ResolveName(pszOs2Name, &resolved)) return rc;
  return os2dos::CopyOut(resolved.native, pszNative, cbNative) ? NO_ERROR : ERROR_BUFFER_OVERFLOW;
}

APIRET APIENTRY LxPathFromNative(PCSZ pszNative, PSZ pszOs2Name, ULONG cbOs2Name) {
  if (!pszNative || !pszOs2Name || !*pszNative) return ERROR_INVALID_PARAMETER;
  std::string native = pszNative;
  if (native[0] != '/') {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return ERROR_PATH_NOT_FOUND;
    native = std::string(cwd) + "/" + native;
  }
  ULONG disk = 0;
  std::string rest;
  if (!os2dos::DriveForNative(os2dos::NormalisePath(native), &disk, &rest)) {
    // The name may reach a drive only through symbolic links.
    char* real = ::realpath(native.c_str(), nullptr);
    const bool found = real && os2dos::DriveForNative(real, &disk, &rest);
    std::free(real);
    if (!found) return ERROR_PATH_NOT_FOUND;
  }
  std::string os2Name = std::string(1, char('A' + disk - 1)) + ":\\" + rest;
  // A name the platform could not hold is too long whatever the buffer.
  if (os2Name.size() > os2dos::kMaxNameBytes) return ERROR_FILENAME_EXCED_RANGE;
  return os2dos::CopyOut(os2Name, pszOs2Name, cbOs2Name) ? NO_ERROR : ERROR_BUFFER_OVERFLOW;
}
