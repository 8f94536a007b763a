// DOS file services on the host file system.
//
// Drives A:-Z: map to host folders (C: = the host's root by default, the
// current directory = the host's working directory). Names are resolved
// case-insensitively; new names are created as given; '\' and '/' both
// separate. Every function returns 0 or a DOS error code; host errors never
// escape as exceptions.
//
// Host attributes: a folder is a directory, a name starting with '.' is
// hidden, a file without the owner's write permission is read-only, other
// regular files carry the archive bit; devices, pipes and sockets are system
// entries. A drive's volume label is its host folder's name, upper case, at
// most 11 characters (none for the host's root).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/types.h"

namespace pc::dos {

// DOS error codes.
inline constexpr Word kOk = 0;
inline constexpr Word kFileNotFound = 2;
inline constexpr Word kPathNotFound = 3;
inline constexpr Word kTooManyOpenFiles = 4;
inline constexpr Word kAccessDenied = 5;
inline constexpr Word kInvalidHandle = 6;
inline constexpr Word kInvalidAccess = 12;  // open mode other than 0-2
inline constexpr Word kInvalidDrive = 15;
inline constexpr Word kNotSameDevice = 17;
inline constexpr Word kNoMoreFiles = 18;
// Critical errors, as input/output result numbers.
inline constexpr Word kWriteProtected = 150;
inline constexpr Word kUnknownUnit = 151;
inline constexpr Word kDriveNotReady = 152;
inline constexpr Word kCrcError = 154;
inline constexpr Word kSeekError = 156;
inline constexpr Word kSectorNotFound = 158;
inline constexpr Word kWriteFault = 160;
inline constexpr Word kReadFault = 161;
inline constexpr Word kGeneralFailure = 162;
// Disk full when a write stores fewer bytes than asked (DOS reports no code).
// A read-only host file system is kWriteProtected, a failing host device
// kReadFault / kWriteFault / kGeneralFailure.

// Attribute bits.
inline constexpr Byte kAttrReadOnly = 0x01;
inline constexpr Byte kAttrHidden = 0x02;
inline constexpr Byte kAttrSystem = 0x04;
inline constexpr Byte kAttrVolume = 0x08;
inline constexpr Byte kAttrDirectory = 0x10;
inline constexpr Byte kAttrArchive = 0x20;
inline constexpr Byte kAttrAnyFile = 0x3F;

// Open modes.
inline constexpr Byte kOpenRead = 0;
inline constexpr Byte kOpenWrite = 1;
inline constexpr Byte kOpenReadWrite = 2;

// Packed date and time: time in the low word (hours 11-15, minutes 5-10,
// seconds / 2 in 0-4), date in the high word (year - 1980 in 9-15, month
// 5-8, day 0-4).
using PackedTime = std::uint32_t;

struct DateTime {
  Word year = 1980, month = 1, day = 1;  // year 1980-2107
  Word hour = 0, minute = 0, second = 0;
};
PackedTime PackTime(const DateTime& t);  // fields out of range are cut to it
DateTime UnpackTime(PackedTime packed);

struct SearchRec {
  Byte attr = 0;
  PackedTime time = 0;
  std::uint32_t size = 0;
  std::string name;  // as stored on the host
  // Search state: the folder, the pattern and mask; the next entry is the
  // first match that sorts after `name`, so erasing found files is safe.
  std::string pattern;
  std::string hostDir;  // "" when the search has ended
  Byte mask = 0;
  bool atRoot = false;  // a drive's root: no "." and ".." entries
};

// Entries come in name order (case-insensitive), "." and ".." first (not in
// a drive's root). Entries that are hidden, system or directories are found
// only when the mask has those bits; a mask of exactly kAttrVolume finds
// only the volume label, in the root. FindFirst with no match at all gives
// kFileNotFound; FindNext past the last match gives kNoMoreFiles.
Word FindFirst(std::string_view path, Byte attrMask, SearchRec& rec);
Word FindNext(SearchRec& rec);

using Handle = Word;
inline constexpr Handle kFirstHandle = 5;   // 0-4 are the standard devices
inline constexpr Handle kHandleCount = 20;  // handles 5-19 for files
Word Open(std::string_view name, Byte mode, Handle& handle);
// Truncates; read/write. A new file named as a program (.EXE, .COM) may be
// run on the host.
Word Create(std::string_view name, Handle& handle);
// At most 0xFFFF bytes a call. A short read (end of file) is no error.
Word Read(Handle h, std::span<Byte> buffer, Word& got);
Word Write(Handle h, std::span<const Byte> data, Word& put);
Word Seek(Handle h, std::uint32_t position);  // from the start
Word FileSize(Handle h, std::uint32_t& size);
Word GetFTime(Handle h, PackedTime& time);
Word SetFTime(Handle h, PackedTime time);  // kept through later writes, close
Word Close(Handle h);
Word Erase(std::string_view name);
// Removes the host temporaries a Create of name left behind when its
// program was stopped before the file took its name; nothing else.
Word EraseLeftovers(std::string_view name);
Word Rename(std::string_view from, std::string_view to);  // replaces `to`

// "C:\PATH" of the current drive. Like ExpandName it gives the name in
// upper case, as DOS does; names resolve in any case.
Word GetCurDir(std::string& dir);
Word ChDir(std::string_view dir);  // may name a drive, which becomes current
Word MkDir(std::string_view dir);
// Full DOS name ("D:\PATH\NAME"): drive and current directory filled in,
// "." and ".." folded, upper case. The host is not asked.
Word ExpandName(std::string_view dosName, std::string& full);

// A host name typed by the user ("~" or "~/..." for the home folder, or an
// absolute path) as a DOS name: the mapped drive whose folder holds it
// most closely, and the rest as typed. kPathNotFound when no drive holds it.
Word HostNameToDos(std::string_view hostName, std::string& dosName);
// Both DOS names lead to one existing folder on the host (through different
// drives, spellings or links).
bool SameFolder(std::string_view a, std::string_view b);

// DOS wildcard match of an 8.3-style pattern ('*', '?') against a name,
// case-insensitive ("*.*" matches every name, also names without a dot).
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Drive map (host folder for a drive letter; "" unmaps). The map is the
// machine's wiring: it stays across program runs. A newly mapped drive's
// current directory is its root.
void MapDrive(char drive, std::string hostFolder);
// Host path for a DOS name, existing parts resolved case-insensitively.
// Returns a DOS error code when a drive or folder does not exist.
Word ResolvePath(std::string_view dosName, std::string& hostPath);

}  // namespace pc::dos
