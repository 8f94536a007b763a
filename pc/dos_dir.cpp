// Current directory, make directory, full names, erase and rename.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "pc/dos_faults.h"
#include "pc/dos_host.h"
#include "pc/machine.h"

namespace pc::dos {
namespace {

constexpr mode_t kNewFolderMode = 0777;  // less the host's umask

// Looks at the entry itself, not through a link, so a dangling link exists here although StatPath
// fails on it.
bool Exists(const fs::path& p, struct stat& st) { return ::lstat(p.c_str(), &st) == 0; }

// Inode numbers repeat across file systems, so the device must match too.
bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether an existing entry may be replaced or removed like a file.
Word CheckReplaceable(const fs::path& p) {
  struct stat st {};
  if (!StatPath(p, st)) return kOk;  // a dangling link goes like a file
  // The host's unlink and rename go by the folder's permissions, not the file's, so the DOS
  // read-only rule has to be checked here. A link to a folder counts as a folder.
  if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return kAccessDenied;
  return kOk;
}

// The folder's entries reach the disk (after a rename into it).
void FlushFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure is ignored, since the rename has already taken place.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Word GetCurDir(std::string& dir) {
  NoteActivity();
  int drive = CurrentDrive();
  if (DriveRoot(drive).empty()) return kInvalidDrive;
  dir = DosPathText(drive, DriveDir(drive));
  return kOk;
}

Word ChDir(std::string_view dir) {
  NoteActivity();
  if (dir.empty()) return kPathNotFound;
  DosPath path;
  if (Word code = ParseDosPath(dir, path); code != kOk) return code;
  fs::path host;
  std::vector<std::string> stored;
  if (Word code = ResolveParts(path, false, host, &stored); code != kOk) return code;
  struct stat st {};
  // Checked before any drive state is changed, so a failed ChDir leaves the current directory and
  // drive as they were.
  if (!StatPath(host, st) || !S_ISDIR(st.st_mode)) return kPathNotFound;
  SetDriveDir(path.drive, std::move(stored));
  // "D:\X" also makes D: current; a path without a drive letter skips the selection.
  if (HasDrive(dir)) SelectDrive(path.drive);
  return kOk;
}

Word MkDir(std::string_view dir) {
  NoteActivity();
  fs::path host;
  DosPath path;
  if (Word code = LocateName(dir, true, host, &path); code != kOk) return code;
  struct stat st {};
  // No parts means a drive's root, which cannot be made. Any existing entry refuses the call, be
  // it a file, a folder or a dangling link.
  if (path.parts.empty() || Exists(host, st)) return kAccessDenied;
  if (::mkdir(host.c_str(), kNewFolderMode) == 0) return kOk;
  // For mkdir a missing name means a missing parent folder, hence path not found instead of the
  // file-not-found that DosErrorOf would give.
  return errno == ENOENT ? kPathNotFound : DosErrorOf(errno);
}

Word ExpandName(std::string_view dosName, std::string& full) {
  DosPath path;
  if (Word code = ParseDosPath(dosName, path); code != kOk) return code;
  full = DosPathText(path.drive, path.parts);
  return kOk;
}

Word Erase(std::string_view name) {
  NoteActivity();
  // An armed fault ends the call before the host is touched. One whose code is kOk is used up, but
  // the erase goes on.
  if (auto fault = TakeFault(Service::kErase); fault && fault->code != kOk) return fault->code;
  if (!NamesAFile(name)) return kFileNotFound;
  fs::path host;
  if (Word code = LocateName(name, true, host); code != kOk) return code;
  struct stat st {};
  if (!Exists(host, st)) return kFileNotFound;
  if (Word code = CheckReplaceable(host); code != kOk) return code;
  return ::unlink(host.c_str()) == 0 ? kOk : DosErrorOf(errno);
}

Word Rename(std::string_view from, std::string_view to) {
  NoteActivity();
  if (auto fault = TakeFault(Service::kRename); fault && fault->code != kOk) return fault->code;
  if (!NamesAFile(from)) return kFileNotFound;
  if (!NamesAFile(to)) return kPathNotFound;
  fs::path source, target;
  DosPath fromPath, toPath;
  if (Word code = LocateName(from, true, source, &fromPath); code != kOk) return code;
  struct stat src {};
  if (!Exists(source, src)) return kFileNotFound;
  if (Word code = LocateName(to, true, target, &toPath); code != kOk) return code;
  // Both names are resolved first, so a missing source is reported ahead of a drive mismatch.
  if (fromPath.drive != toPath.drive) return kNotSameDevice;
  struct stat dst {};
  if (Exists(target, dst)) {
    // Renaming FOO.TXT to foo.txt can find the same entry for both names. The target then takes
    // the last part of the requested name; otherwise the entry would be renamed onto itself and
    // keep its old case.
    if (SameEntry(src, dst)) {
      target = target.parent_path() / toPath.parts.back();  // a change of case
    } else if (S_ISDIR(src.st_mode)) {
      // A folder may change its own case but may not replace another entry.
      return kAccessDenied;
    } else if (Word code = CheckReplaceable(target); code != kOk) {
      return code;
    }
  }
  // The host swaps the target in one step, so an existing file there is not deleted beforehand.
  if (std::rename(source.c_str(), target.c_str()) != 0) return DosErrorOf(errno);
  // A file renamed over another (a saved file over its old copy) stays so
  // through a power cut.
  FlushFolder(target.parent_path());
  return kOk;
}

}  // namespace pc::dos
