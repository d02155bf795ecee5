// Plain reasons for the platform's return codes: one table, the sentence about a name.
#include <bsedos.h>

#include "names.h"
#include "utf8cut.h"
#include "util.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

namespace os2dos {
namespace {

// How the name enters a reason: as given, as the folder that holds it, or as its drive.
enum class Subject { kNone, kName, kFolder, kDrive };

struct Reason {
  APIRET rc;
  Subject subject;
  const char* withName;  // "%s" stands for the subject
  const char* plain;     // when there is no name to tell
  bool tellMissing = false;  // when the named file or its folder does not exist, that is told instead
  bool tellFolder = false;   // when the name is a folder's, that is told instead
};

constexpr Reason kReasons[] = {
    {NO_ERROR, Subject::kNone, nullptr, "The operation succeeded."},
    {ERROR_INVALID_FUNCTION, Subject::kNone, nullptr, "The operation is not available for this device."},
    {ERROR_FILE_NOT_FOUND, Subject::kName, "The file %s does not exist.", "The file does not exist."},
    {ERROR_PATH_NOT_FOUND, Subject::kFolder, "The folder %s does not exist.", "The folder does not exist."},
    {ERROR_TOO_MANY_OPEN_FILES, Subject::kNone, nullptr, "Too many files are open."},
    {ERROR_ACCESS_DENIED, Subject::kName, "Access to %s was denied.", "Access was denied.", false, true},
    {ERROR_INVALID_HANDLE, Subject::kNone, nullptr, "The file is not open."},
    {ERROR_NOT_ENOUGH_MEMORY, Subject::kNone, nullptr, "There is not enough memory."},
    {ERROR_INVALID_ACCESS, Subject::kNone, nullptr, "The file was asked for in a way that is not allowed."},
    {ERROR_INVALID_DATA, Subject::kNone, nullptr, "The data are not valid."},
    {ERROR_INVALID_DRIVE, Subject::kDrive, "The drive %s does not exist.", "The drive does not exist."},
    {ERROR_CURRENT_DIRECTORY, Subject::kFolder, "The folder %s is the current folder.",
     "The folder is the current folder."},
    {ERROR_NOT_SAME_DEVICE, Subject::kNone, nullptr, "The files are not on the same disk."},
    {ERROR_NO_MORE_FILES, Subject::kNone, nullptr, "There are no more files."},
    {ERROR_WRITE_PROTECT, Subject::kName, "The disk holding %s is write-protected.", "The disk is write-protected."},
    {ERROR_NOT_READY, Subject::kDrive, "The drive %s is not ready.", "The drive is not ready."},
    {ERROR_NOT_DOS_DISK, Subject::kDrive, "The disk in drive %s cannot be read.", "The disk cannot be read."},
    {ERROR_WRITE_FAULT, Subject::kName, "The disk could not write %s.", "The disk could not be written."},
    {ERROR_READ_FAULT, Subject::kName, "The disk could not read %s.", "The disk could not be read."},
    {ERROR_GEN_FAILURE, Subject::kName, "The device holding %s reported an error.", "The device reported an error."},
    {ERROR_SHARING_VIOLATION, Subject::kName, "The file %s is open in another program.",
     "The file is open in another program."},
    {ERROR_LOCK_VIOLATION, Subject::kName, "Part of %s is locked by another program.",
     "Part of the file is locked by another program."},
    {ERROR_SHARING_BUFFER_EXCEEDED, Subject::kNone, nullptr, "Too many files are shared."},
    {ERROR_HANDLE_EOF, Subject::kNone, nullptr, "The end of the file was reached."},
    {ERROR_HANDLE_DISK_FULL, Subject::kNone, nullptr, "The disk is full."},
    {ERROR_NOT_SUPPORTED, Subject::kNone, nullptr, "The operation is not supported here."},
    {ERROR_DEV_NOT_EXIST, Subject::kDrive, "The device of drive %s is not there.", "The device is not there."},
    {ERROR_NETWORK_ACCESS_DENIED, Subject::kName, "The network refused access to %s.",
     "The network refused access."},
    {ERROR_FILE_EXISTS, Subject::kName, "The file %s already exists.", "The file already exists."},
    {ERROR_CANNOT_MAKE, Subject::kName, "%s could not be made.", "The file or folder could not be made."},
    {ERROR_INVALID_PARAMETER, Subject::kNone, nullptr, "A value given to the system is not valid."},
    {ERROR_INTERRUPT, Subject::kNone, nullptr, "The operation was interrupted."},
    {ERROR_DRIVE_LOCKED, Subject::kDrive, "The drive %s is locked by another program.",
     "The drive is locked by another program."},
    {ERROR_BROKEN_PIPE, Subject::kName, "The program reading %s has ended.", "The program reading the data has ended."},
    {ERROR_OPEN_FAILED, Subject::kName, "The file %s could not be opened as asked.",
     "The file could not be opened as asked.", true},
    {ERROR_BUFFER_OVERFLOW, Subject::kNone, nullptr, "The text is too long for its buffer."},
    {ERROR_DISK_FULL, Subject::kNone, nullptr, "The disk is full."},
    {ERROR_SEM_TIMEOUT, Subject::kNone, nullptr, "The wait timed out."},
    {ERROR_INSUFFICIENT_BUFFER, Subject::kNone, nullptr, "The buffer is too small."},
    {ERROR_INVALID_NAME, Subject::kName, "The name %s is not valid.", "The name is not valid."},
    {ERROR_MOD_NOT_FOUND, Subject::kName, "The module %s was not found.", "The module was not found."},
    {ERROR_SEEK_ON_DEVICE, Subject::kName, "%s is a device: it has no position to move to.",
     "A device has no position to move to."},
    {ERROR_DIR_NOT_EMPTY, Subject::kName, "The folder %s is not empty.", "The folder is not empty."},
    {ERROR_PATH_BUSY, Subject::kName, "%s is in use.", "The folder is in use."},
    {ERROR_BAD_PATHNAME, Subject::kName, "The name %s is not valid.", "The name is not valid."},
    {ERROR_ALREADY_EXISTS, Subject::kName, "%s already exists.", "It already exists."},
    {ERROR_FILENAME_EXCED_RANGE, Subject::kName, "The name %s is longer than 259 bytes.",
     "The name is longer than 259 bytes."},
    {ERROR_NO_DATA, Subject::kNone, nullptr, "No data are there yet."},
    {ERROR_INVALID_PATH, Subject::kName, "The name %s is not valid.", "The name is not valid."},
    {ERROR_INVALID_ADDRESS, Subject::kNone, nullptr, "A memory address is not valid."},
    {ERROR_TIMEOUT, Subject::kNone, nullptr, "The operation timed out."},
};

// Told in place of a refusal when the name is a folder's: a file was asked for.
constexpr Reason kFolderReason = {ERROR_ACCESS_DENIED, Subject::kName, "%s is a folder, not a file.",
                                  "It is a folder, not a file."};

const Reason* FindReason(APIRET rc) {
  for (const Reason& r : kReasons) {
    if (r.rc == rc) return &r;
  }
  return nullptr;
}

// A name shown in a sentence: control characters become '?', so the text stays one line.
std::string Printable(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

std::string SubjectOf(std::string_view name, Subject subject) {
  switch (subject) {
    case Subject::kNone:
      return {};
    case Subject::kName:
      return std::string(name);
    case Subject::kDrive:
      if (name.size() >= 2 && name[1] == ':' && AsciiUpper(name[0]) >= 'A' && AsciiUpper(name[0]) <= 'Z') {
        return std::string{AsciiUpper(name[0]), ':'};
      }
      return {};
    case Subject::kFolder: {
      const size_t sep = name.find_last_of("\\/");
      if (sep == std::string_view::npos) return {};
      // The root keeps its separator: "C:\", "\".
      const bool root = sep == 0 || (sep == 2 && name[1] == ':');
      return std::string(name.substr(0, root ? sep + 1 : sep));
    }
  }
  return {};
}

// Why a named file is missing: it is not there, or neither is its folder; NO_ERROR when it
// exists or the name does not resolve.
APIRET WhyMissing(std::string_view name) {
  ResolvedName resolved;
  if (name.empty() || ResolveName(name, &resolved) != NO_ERROR) return NO_ERROR;
  struct stat st {};
  if (::stat(resolved.native.c_str(), &st) == 0 || errno != ENOENT) return NO_ERROR;
  return ParentIsDirectory(resolved.native) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Whether the name resolves to a folder.
bool NamesFolder(std::string_view name) {
  ResolvedName resolved;
  if (name.empty() || ResolveName(name, &resolved) != NO_ERROR) return false;
  return resolved.belowRoot.empty() || IsDirectory(resolved.native);
}

std::string ReasonText(APIRET rc, std::string_view name) {
  const Reason* reason = FindReason(rc);
  if (!reason) return "The system reported error " + std::to_string(rc) + ".";
  if (reason->tellMissing) {
    if (const APIRET missing = WhyMissing(name)) reason = FindReason(missing);
  }
  if (reason->tellFolder && NamesFolder(name)) reason = &kFolderReason;
  const std::string subject = reason->withName ? SubjectOf(Printable(name), reason->subject) : std::string();
  if (subject.empty()) return reason->plain;
  const std::string_view pattern = reason->withName;
  const size_t at = pattern.find("%s");
  return std::string(pattern.substr(0, at)) + subject + std::string(pattern.substr(at + 2));
}

}  // namespace
}  // namespace os2dos

APIRET APIENTRY DosQueryErrorText(APIRET rc, PCSZ pszName, PCHAR pszBuf, ULONG cbBuf) {
  if (!pszBuf || cbBuf == 0) return ERROR_BUFFER_OVERFLOW;
  const std::string text = os2dos::ReasonText(rc, pszName ? pszName : "");
  return os2text::CopyUtf8Cut(text, pszBuf, cbBuf) == text.size() ? NO_ERROR : ERROR_BUFFER_OVERFLOW;
}
