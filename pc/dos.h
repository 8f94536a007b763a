// DOS file services on the host file system.
//
// Drives A:-Z: map to host folders (C: = the host's root by default, the
// current directory = the host's working directory). Names are resolved
// case-insensitively; new names are created as given; '\' and '/' both
// separate. Every function returns 0 or a DOS error code; host errors never
// escape as exceptions.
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
inline constexpr Word kInvalidDrive = 15;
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

struct SearchRec {
  Byte attr = 0;
  PackedTime time = 0;
  std::uint32_t size = 0;
  std::string name;  // as stored on the host
  // Search state.
  std::string pattern;
  std::string hostDir;
  Byte mask = 0;
  std::size_t next = 0;
};

Word FindFirst(std::string_view path, Byte attrMask, SearchRec& rec);
Word FindNext(SearchRec& rec);

using Handle = Word;
Word Open(std::string_view name, Byte mode, Handle& handle);
Word Create(std::string_view name, Handle& handle);  // truncates
Word Read(Handle h, std::span<Byte> buffer, Word& got);
Word Write(Handle h, std::span<const Byte> data, Word& put);
Word Seek(Handle h, std::uint32_t position);  // from the start
Word FileSize(Handle h, std::uint32_t& size);
Word GetFTime(Handle h, PackedTime& time);
Word SetFTime(Handle h, PackedTime time);  // kept through later writes, close
Word Close(Handle h);
Word Erase(std::string_view name);
Word Rename(std::string_view from, std::string_view to);  // replaces `to`

Word GetCurDir(std::string& dir);  // "C:\PATH" of the current drive
Word ChDir(std::string_view dir);  // may name a drive
Word MkDir(std::string_view dir);

// DOS wildcard match of an 8.3-style pattern ('*', '?') against a name,
// case-insensitive ("*.*" matches every name, also names without a dot).
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Drive map (host folder for a drive letter; "" unmaps).
void MapDrive(char drive, std::string hostFolder);
// Host path for a DOS name, existing parts resolved case-insensitively.
// Returns a DOS error code when a drive or folder does not exist.
Word ResolvePath(std::string_view dosName, std::string& hostPath);

// Closes all handles and restores the default drive map and directory.
void ResetFiles();

}  // namespace pc::dos
