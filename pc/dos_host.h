// Shared by the DOS file services: host names, entries and error codes.
#pragma once
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"

namespace pc::dos {

namespace fs = std::filesystem;

// ASCII case folding, as DOS compares names.
char UpperChar(char c);
std::string UpperCase(std::string_view s);
bool SameNameNoCase(std::string_view a, std::string_view b);
// Backslash and slash both separate the parts of a DOS name.
bool IsSeparator(char c);

// The text after the last separator or drive colon ("" when the name ends
// with one); NamesAFile: that text is a name other than "." and "..".
std::string_view LastPiece(std::string_view name);
bool NamesAFile(std::string_view name);
// The name starts with a drive letter and a colon.
bool HasDrive(std::string_view name);

// DOS code for a host errno. ioFault is the code for a device failure
// (read fault, write fault or general failure).
Word DosErrorOf(int hostErrno, Word ioFault = kGeneralFailure);

// A directory entry as DOS sees it.
struct HostEntry {
  std::string name;
  Byte attr = 0;
  PackedTime time = 0;
  std::uint32_t size = 0;
};
Byte AttrOf(const struct stat& st, std::string_view name);
// A regular file's size, cut to 32 bits; 0 for anything else.
std::uint32_t SizeOf(const struct stat& st);
HostEntry EntryOf(const struct stat& st, std::string name);
// stat of a path; false (and errno set) when it cannot be read.
bool StatPath(const fs::path& path, struct stat& st);
bool IsReadOnly(const struct stat& st);

// Host time <-> packed local time (2-second steps, 1980-2107).
PackedTime PackHostTime(std::time_t t);
std::time_t HostTimeOf(PackedTime packed);

// A DOS name taken apart: the drive (0 = A:) and the folded components
// below its root (the current directory's components for a relative name).
struct DosPath {
  int drive = 0;
  std::vector<std::string> parts;
};
// kInvalidDrive for an unmapped drive, kPathNotFound for ".." above the
// root or a name holding a NUL.
Word ParseDosPath(std::string_view name, DosPath& path);
// Host folder of a drive's root ("" when unmapped).
fs::path DriveRoot(int drive);
// The host name of an existing entry in dir matching name case-insensitively
// (the exact spelling first); "" when none.
std::string FindHostName(const fs::path& dir, std::string_view name);
// Resolves the components as existing folders (all but the last when
// lastMayBeMissing) into host, with the stored spellings in stored.
// kPathNotFound when a folder is missing.
Word ResolveParts(const DosPath& path, bool lastMayBeMissing, fs::path& host,
                  std::vector<std::string>* stored = nullptr);
// As ResolveParts for a DOS name; an unmapped drive is kPathNotFound.
Word LocateName(std::string_view name, bool lastMayBeMissing, fs::path& host,
                DosPath* path = nullptr);
// The current drive and each drive's current directory (stored components).
int CurrentDrive();
void SelectDrive(int drive);
const std::vector<std::string>& DriveDir(int drive);
void SetDriveDir(int drive, std::vector<std::string> parts);
// "D:\A\B" for a drive and components, upper case.
std::string DosPathText(int drive, const std::vector<std::string>& parts);

}  // namespace pc::dos
