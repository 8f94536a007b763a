// Record and text files on DOS handles.
#include "sys/filevar.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "pc/state.h"
#include "sys/ioerror.h"

namespace sys {

// Runs record and text files as a small state machine over DOS handles. An open or create closes
// whatever the variable held, stores the record size and sets the state; the transfer calls test
// both before they touch the handle, so a wrong call comes back as an error code. Text input
// passes through a read-ahead buffer shared by ReadLine and AtEndOfText, while record transfers
// and all writes go straight to the handle. The handle has meaning only while the state is not
// closed.
FileVarState fileVarState;

namespace {
pc::StateRecord<FileVarState> record{"sys/filevar", fileVarState};

namespace dos = pc::dos;

constexpr Byte kCtrlZ = 26;
constexpr Byte kReturn = 13;
constexpr Byte kLineFeed = 10;
// A Word carries the byte count of one DOS transfer, so 65535 is the largest piece: 70000 bytes go
// as 65535 and then 4465.
constexpr std::size_t kMaxTransfer = std::numeric_limits<Word>::max();

bool IsOpen(const FileVar& f) { return f.state != FileState::kClosed; }
bool CanRead(const FileVar& f) {
  return f.state == FileState::kInput || f.state == FileState::kInOut;
}
bool CanWrite(const FileVar& f) {
  return f.state == FileState::kOutput || f.state == FileState::kInOut;
}
bool IsRecordFile(const FileVar& f) { return f.recordSize != kTextFile; }

void StartText(FileVar& f) {
  f.textPos = f.textEnd = 0;
  f.textEof = false;
}

// Called after a check has failed. An open file of the wrong kind, such as a text file given to
// BlockRead, also gets the not-open-for-input code.
Word ReadError(const FileVar& f) { return IsOpen(f) ? kFileNotOpenForInput : kFileNotOpen; }
Word WriteError(const FileVar& f) { return IsOpen(f) ? kFileNotOpenForOutput : kFileNotOpen; }

// Whole transfer in pieces the DOS services take; stops at a short piece.
Word ReadAll(dos::Handle h, std::span<Byte> buffer, std::size_t& got) {
  got = 0;
  while (got < buffer.size()) {
    auto piece = buffer.subspan(got, std::min(kMaxTransfer, buffer.size() - got));
    Word n = 0;
    if (Word e = dos::Read(h, piece, n)) return e;
    got += n;
    // A short count is no error here; the caller compares got with what it wanted. Without this
    // exit a read at the end of the file, which moves 0 bytes, would loop for ever.
    if (n < piece.size()) break;
  }
  return dos::kOk;
}

Word WriteAll(dos::Handle h, std::span<const Byte> data, std::size_t& put) {
  put = 0;
  while (put < data.size()) {
    auto piece = data.subspan(put, std::min(kMaxTransfer, data.size() - put));
    Word n = 0;
    if (Word e = dos::Write(h, piece, n)) return e;
    put += n;
    if (n < piece.size()) break;
  }
  return dos::kOk;
}

// The division drops a partial record: 300 bytes at record size 128 give 256. Callers must rule
// out text files first, since their record size 0 would divide by zero.
std::size_t WholeRecords(const FileVar& f, std::size_t bytes) {
  return bytes / f.recordSize * f.recordSize;
}

bool FillText(FileVar& f) {
  if (f.textEof) return false;
  Word n = 0;
  if (dos::Read(f.handle, f.text, n) != dos::kOk || n == 0) {
    // The flag latches: once a read fails or brings nothing, the handle is not read again until
    // the file is reopened.
    f.textEof = true;
    return false;
  }
  f.textPos = 0;
  f.textEnd = n;
  return true;
}

// Next character of a text file, or false at its end (Ctrl-Z or no more).
bool PeekText(FileVar& f, Byte& c) {
  if (f.textPos == f.textEnd && !FillText(f)) return false;
  c = f.text[f.textPos];
  if (c == kCtrlZ) {
    f.textEof = true;
    // Dropping the rest of the buffer sends the next peek to FillText, which sees textEof and
    // returns false, so text after Ctrl-Z never shows.
    f.textPos = f.textEnd;
    return false;
  }
  return true;
}

}  // namespace

FileVar::FileVar(FileVar&& other) noexcept
    : name(std::move(other.name)),
      state(std::exchange(other.state, FileState::kClosed)),
      recordSize(other.recordSize),
      handle(other.handle),
      text(other.text),
      textPos(other.textPos),
      textEnd(other.textEnd),
      textEof(other.textEof) {}

FileVar& FileVar::operator=(FileVar&& other) noexcept {
  if (this != &other) {
    // The file held so far is closed before its handle is overwritten and lost.
    CloseFile(*this);
    name = std::move(other.name);
    state = std::exchange(other.state, FileState::kClosed);
    recordSize = other.recordSize;
    handle = other.handle;
    text = other.text;
    textPos = other.textPos;
    textEnd = other.textEnd;
    textEof = other.textEof;
  }
  return *this;
}

FileVar::~FileVar() { CloseFile(*this); }

void AssignFile(FileVar& f, std::string_view name) {
  CloseFile(f);
  f.name = std::string(name);
}

Word OpenExisting(FileVar& f, Word recordSize) {
  CloseFile(f);
  f.recordSize = recordSize;
  Byte mode = recordSize != kTextFile ? fileVarState.RecordFileMode : dos::kOpenRead;
  // CloseFile has already left the state closed, so a failed open needs no undoing.
  if (Word e = dos::Open(f.name, mode, f.handle)) return e;
  switch (mode) {
    case dos::kOpenRead: f.state = FileState::kInput; break;
    case dos::kOpenWrite: f.state = FileState::kOutput; break;
    default: f.state = FileState::kInOut; break;
  }
  StartText(f);
  return dos::kOk;
}

Word CreateFile(FileVar& f, Word recordSize) {
  CloseFile(f);
  f.recordSize = recordSize;
  if (Word e = dos::Create(f.name, f.handle)) return e;
  // A new record file can be read back through the same variable; a new text file can only be
  // written.
  f.state = recordSize != kTextFile ? FileState::kInOut : FileState::kOutput;
  StartText(f);
  return dos::kOk;
}

Word CloseFile(FileVar& f) {
  if (!IsOpen(f)) return kFileNotOpen;
  // Set before the DOS call, so that a failed close is not repeated by the destructor.
  f.state = FileState::kClosed;
  return dos::Close(f.handle);
}

Word BlockRead(FileVar& f, std::span<Byte> buffer) {
  if (!CanRead(f) || !IsRecordFile(f)) return ReadError(f);
  auto wanted = buffer.first(WholeRecords(f, buffer.size()));
  std::size_t got = 0;
  if (Word e = ReadAll(f.handle, wanted, got)) return e;
  // With record size 1, asking for 512 bytes when 500 remain returns kDiskReadError, though the
  // 500 bytes are in the buffer.
  return got == wanted.size() ? dos::kOk : kDiskReadError;
}

Word BlockWrite(FileVar& f, std::span<const Byte> data) {
  if (!CanWrite(f) || !IsRecordFile(f)) return WriteError(f);
  auto wanted = data.first(WholeRecords(f, data.size()));
  std::size_t put = 0;
  if (Word e = WriteAll(f.handle, wanted, put)) return e;
  return put == wanted.size() ? dos::kOk : kDiskWriteError;
}

Word RecordCount(FileVar& f, std::uint32_t& records) {
  records = 0;
  if (!IsOpen(f) || !IsRecordFile(f)) return kFileNotOpen;
  std::uint32_t bytes = 0;
  if (Word e = dos::FileSize(f.handle, bytes)) return e;
  records = bytes / f.recordSize;
  return dos::kOk;
}

Word SeekRecord(FileVar& f, std::uint32_t record) {
  if (!IsOpen(f) || !IsRecordFile(f)) return kFileNotOpen;
  return dos::Seek(f.handle, record * f.recordSize);
}

Word GetFileTime(FileVar& f, pc::dos::PackedTime& time) {
  if (!IsOpen(f)) return kFileNotOpen;
  return dos::GetFTime(f.handle, time);
}

Word SetFileTime(FileVar& f, pc::dos::PackedTime time) {
  if (!IsOpen(f)) return kFileNotOpen;
  return dos::SetFTime(f.handle, time);
}

Word ReadLine(FileVar& f, std::string& line) {
  line.clear();
  if (!CanRead(f) || IsRecordFile(f)) return ReadError(f);
  Byte c = 0;
  while (PeekText(f, c)) {
    ++f.textPos;
    if (c == kLineFeed) break;
    if (c == kReturn) {
      // The peek refills the buffer when CR was its last byte, so a CR/LF pair split between two
      // reads still counts as one line end. A lone CR ends the line too.
      if (PeekText(f, c) && c == kLineFeed) ++f.textPos;
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  // The end of the text also returns success with an empty line, so callers tell it from a blank
  // line by AtEndOfText.
  return dos::kOk;
}

bool AtEndOfText(FileVar& f) {
  Byte c = 0;
  // A file that cannot be read as text counts as ended, which stops a loop that waits for the end.
  return !CanRead(f) || IsRecordFile(f) || !PeekText(f, c);
}

Word WriteText(FileVar& f, std::string_view s) {
  if (!CanWrite(f) || IsRecordFile(f)) return WriteError(f);
  std::span<const Byte> data(reinterpret_cast<const Byte*>(s.data()), s.size());
  std::size_t put = 0;
  if (Word e = WriteAll(f.handle, data, put)) return e;
  return put == data.size() ? dos::kOk : kDiskWriteError;
}

}  // namespace sys
