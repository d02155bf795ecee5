#include "names.h"

#include <bsedos.h>
#include <os2lx.h>

#include "casefold.h"
#include "drivemap.h"
#include "mounts.h"
#include "util.h"

#include <dirent.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace os2dos {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Applies a drive-letter path to parts; *asOnDisk, the count of leading parts taken from the
// current directory as they are, drops with each part that ".." takes away.
APIRET SplitComponents(std::string_view path, std::vector<std::string>* parts, size_t* asOnDisk) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    std::string part(path.substr(start, end - start));
    if (part == "..") {
      // Never above the drive's root.
      if (!parts->empty()) parts->pop_back();
      *asOnDisk = std::min(*asOnDisk, parts->size());
    } else if (!part.empty() && part != ".") {
      while (part.size() > 1 && part.back() == '.') part.pop_back();
      if (part != ".") {
        if (APIRET rc = CheckComponent(part)) return rc;
        parts->push_back(std::move(part));
      }
    }
    start = end + 1;
  }
  return NO_ERROR;
}

// The entry of dir that matches name ignoring case, or name itself when it exists as given
// or nothing matches. The name is folded once, each entry as it is read.
std::string FindOnDisk(const std::string& dir, const std::string& name) {
  const std::string exact = (dir == "/" ? "/" : dir + "/") + name;
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return name;
  std::string found = name;
  const std::string folded = FoldCase(name);
  while (const dirent* e = ::readdir(d)) {
    if (FoldCase(e->d_name) == folded) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

APIRET CheckComponent(std::string_view part) {
  if (part.empty()) return ERROR_INVALID_NAME;
  for (unsigned char c : part) {
    if (IsControl(c) || c == '\\' || c == '/') return ERROR_INVALID_NAME;
  }
  return part.back() == '.' ? ERROR_INVALID_NAME : NO_ERROR;
}

bool ParentIsDirectory(const std::string& native) {
  const size_t slash = native.rfind('/');
  return IsDirectory(slash == 0 ? "/" : native.substr(0, slash));
}

APIRET ResolveName(std::string_view name, ResolvedName* out) {
  if (name.empty()) return ERROR_INVALID_NAME;
  for (unsigned char c : name) {
    if (IsControl(c)) return ERROR_INVALID_NAME;
  }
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

  // The current directory is the native one, whatever its drive-letter form would be.
  std::vector<std::string> parts;
  if (name.empty() || (name[0] != '\\' && name[0] != '/')) {
    const std::string_view current = drive.currentBelowRoot;
    for (size_t start = 0; start < current.size();) {
      size_t end = current.find('/', start);
      if (end == std::string_view::npos) end = current.size();
      parts.emplace_back(current.substr(start, end - start));
      start = end + 1;
    }
  }
  size_t asOnDisk = parts.size();
  if (APIRET rc = SplitComponents(name, &parts, &asOnDisk)) return rc;

  std::string native = drive.config.root;
  std::string belowRoot;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string onDisk = i < asOnDisk ? parts[i] : FindOnDisk(native, parts[i]);
    native += (native == "/" ? "" : "/") + onDisk;
    if (!belowRoot.empty()) belowRoot += '/';
    belowRoot += onDisk;
  }
  // A relative name is measured whole: "X:\" and the path below the root.
  if (3 + belowRoot.size() > kMaxNameBytes) return ERROR_FILENAME_EXCED_RANGE;
  out->disk = drive.disk;
  out->native = std::move(native);
  out->belowRoot = std::move(belowRoot);
  return NO_ERROR;
}

// Every component below the drive's root must come back from the drive-letter side.
APIRET NameBelowRoot(const std::string& native, ULONG disk, std::string* os2Name) {
  DriveSnapshot drive;
  if (APIRET rc = QueryDrive(disk, &drive)) return rc;
  const std::string& root = drive.config.root;
  std::string_view rest = std::string_view(native).substr(root == "/" ? 1 : root.size());
  std::string os2 = std::string(1, char('A' + disk - 1)) + ":\\";
  bool first = true;
  while (!rest.empty()) {
    if (rest[0] == '/') rest.remove_prefix(1);
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty()) break;
    if (APIRET rc = CheckComponent(part)) return rc;
    if (!first) os2 += '\\';
    os2 += part;
    first = false;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  // A name the platform could not hold is too long whatever the buffer.
  if (os2.size() > kMaxNameBytes) return ERROR_FILENAME_EXCED_RANGE;
  *os2Name = std::move(os2);
  return NO_ERROR;
}

APIRET NameFromNative(std::string_view nativeName, std::string* os2Name) {
  std::string native(nativeName);
  for (unsigned char c : native) {
    if (IsControl(c)) return ERROR_INVALID_NAME;
  }
  if (native.empty()) return ERROR_INVALID_NAME;
  if (native[0] != '/') {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return ERROR_PATH_NOT_FOUND;
    native = std::string(cwd) + "/" + native;
  }
  ULONG disk = 0;
  std::string rest;
  std::string normal = NormalisePath(native);
  if (!DriveForNative(normal, &disk, &rest)) {
    // The name may reach a drive only through symbolic links.
    char* real = ::realpath(native.c_str(), nullptr);
    normal = real ? real : "";
    std::free(real);
    if (normal.empty() || !DriveForNative(normal, &disk, &rest)) return ERROR_PATH_NOT_FOUND;
  }
  return NameBelowRoot(normal, disk, os2Name);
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
  std::string os2Name;
  if (APIRET rc = os2dos::NameFromNative(pszNative, &os2Name)) return rc;
  return os2dos::CopyOut(os2Name, pszOs2Name, cbOs2Name) ? NO_ERROR : ERROR_BUFFER_OVERFLOW;
}

APIRET APIENTRY LxCheckNameComponent(PCSZ pszComponent) {
  if (!pszComponent) return ERROR_INVALID_PARAMETER;
  const std::string_view part = pszComponent;
  if (part == "." || part == "..") return ERROR_INVALID_NAME;
  return os2dos::CheckComponent(part);
}
