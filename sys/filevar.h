// File variables over the DOS file services: a name bound to a file that is
// open as a record file (fixed record size; size 1 reads and writes bytes)
// or as a text file (record size 0). Every operation returns 0 or an error
// code; a file variable still open when it goes away is closed.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/dos.h"
#include "pc/types.h"

namespace sys {

using pc::Byte;
using pc::Word;

inline constexpr Word kTextFile = 0;  // record size of a text file

enum class FileState : Byte { kClosed, kInput, kOutput, kInOut };

inline constexpr std::size_t kTextBufferSize = 128;

struct FileVar {
  std::string name;
  FileState state = FileState::kClosed;
  Word recordSize = kTextFile;
  pc::dos::Handle handle = 0;
  // Text input read ahead.
  std::array<Byte, kTextBufferSize> text{};
  std::size_t textPos = 0, textEnd = 0;
  bool textEof = false;

  FileVar() = default;
  FileVar(FileVar&& other) noexcept;
  FileVar& operator=(FileVar&& other) noexcept;
  FileVar(const FileVar&) = delete;
  FileVar& operator=(const FileVar&) = delete;
  ~FileVar();
};

struct FileVarState {
  // Access mode used when a record file is opened (pc::dos kOpenRead,
  // kOpenWrite or kOpenReadWrite); read/write at start.
  Byte RecordFileMode = pc::dos::kOpenReadWrite;
  bool operator==(const FileVarState&) const = default;
};
extern FileVarState fileVarState;

// Binds f to a name; an open file is closed first.
void AssignFile(FileVar& f, std::string_view name);
// Opens the existing file: a record file in RecordFileMode, a text file for
// reading.
Word OpenExisting(FileVar& f, Word recordSize);
// Creates the file, or truncates an existing one, for writing.
Word CreateFile(FileVar& f, Word recordSize);
Word CloseFile(FileVar& f);

// Record files. Whole records fitting in the buffer are moved; fewer than
// that is kDiskReadError / kDiskWriteError.
Word BlockRead(FileVar& f, std::span<Byte> buffer);
Word BlockWrite(FileVar& f, std::span<const Byte> data);
// Size and position in records.
Word RecordCount(FileVar& f, std::uint32_t& records);
Word SeekRecord(FileVar& f, std::uint32_t record);

// Date and time stamp of an open file.
Word GetFileTime(FileVar& f, pc::dos::PackedTime& time);
Word SetFileTime(FileVar& f, pc::dos::PackedTime time);

// Text files: one line without its CR/LF (Ctrl-Z ends the text), the end
// test, and writing.
Word ReadLine(FileVar& f, std::string& line);
bool AtEndOfText(FileVar& f);
Word WriteText(FileVar& f, std::string_view s);

}  // namespace sys
