// Checked file operations: a failure asks the Abort/Retry question while
// ReportErrors is on, Retry repeats, Abort hands back the error code (the
// low byte of IOError).
#pragma once
#include <cstdint>
#include <string_view>

#include "pc/types.h"
#include "sys/filevar.h"

namespace sys {

using pc::Byte;
using pc::Word;

inline constexpr std::size_t kFileNameMax = 80;
inline constexpr std::size_t kCopyBufferMax = 32768;

// A file, directory or other entry of that name exists ("." and ".." do not
// count).
bool FileExists(std::string_view name);
// Size from a directory search, 0 when not found; IOError := the search's
// DOS error code.
std::uint32_t GetFileSize(std::string_view name);

// Binds f to name and opens the existing file for reading (record size 0:
// a text file).
Byte OpenForRead(FileVar& f, std::string_view name, Word recordSize);
// Binds f to name and creates (or truncates) the file for writing.
Byte OpenForWrite(FileVar& f, std::string_view name, Word recordSize);
Byte DeleteFile(std::string_view name);
// Renames from to `to`, replacing a file of that name.
Byte RenameFile(std::string_view from, std::string_view to);

// Copies source to dest and gives dest the date and time of source. A failed
// open returns its code after a second question; a failed read, write or
// date/time step removes the partial dest, writes "Error N" and ends the
// program with exit code N.
Byte CopyFile(std::string_view source, std::string_view dest);

}  // namespace sys
