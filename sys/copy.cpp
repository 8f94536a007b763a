// File copy through a buffer of at most kCopyBufferMax bytes.
#include <algorithm>
#include <span>
#include <string>

#include "pc/console.h"
#include "pc/dos.h"
#include "pc/program.h"
#include "sys/fileops.h"
#include "sys/ioerror.h"
#include "ui/strings.h"

namespace sys {
namespace {

namespace dos = pc::dos;

constexpr Word kByteRecords = 1;

// Opens with the checked open; after its Abort asks once more: Retry starts
// over, Abort gives the code back.
template <typename Open>
Byte OpenForCopy(Open open) {
  for (;;) {
    Byte code = open();
    if (code == 0) return 0;
    if (!ioErrorState.ReportErrors) return code;
    ReportIOError();
    if (!ioErrorState.RetryChosen) return code;
  }
}

struct CopyFiles {
  FileVar source, dest;
};

// A failed step ends the program; the partial dest goes first.
[[noreturn]] void FailCopy(CopyFiles& files, Word code) {
  CloseFile(files.dest);
  CloseFile(files.source);
  dos::Erase(files.dest.name);
  ioErrorState.IOError = code;
  pc::con::WriteLn("Error " + ui::IntToStr(code));
  pc::Halt(code);
}

void Check(CopyFiles& files, Word code) {
  if (code != dos::kOk) FailCopy(files, code);
}

void CopyBlock(CopyFiles& files, std::span<Byte> block) {
  Check(files, BlockRead(files.source, block));
  Check(files, BlockWrite(files.dest, block));
}

void CopyContents(CopyFiles& files, std::span<Byte> buffer) {
  std::uint32_t remaining = 0;
  Check(files, RecordCount(files.source, remaining));
  while (remaining > buffer.size()) {
    CopyBlock(files, buffer);
    remaining -= static_cast<std::uint32_t>(buffer.size());
  }
  CopyBlock(files, buffer.first(remaining));
}

void CopyStamp(CopyFiles& files) {
  dos::PackedTime stamp = 0;
  Check(files, GetFileTime(files.source, stamp));
  Check(files, SetFileTime(files.dest, stamp));
  Check(files, CloseFile(files.dest));
}

}  // namespace

Byte CopyFile(std::string_view source, std::string_view dest) {
  // An empty buffer could never move a byte: ask for one, which fails with
  // the heap-overflow error when nothing is left.
  pc::HeapBlock buffer(std::max<std::size_t>(1, std::min(kCopyBufferMax, pc::LargestFreeBlock())));
  CopyFiles files;
  if (Byte code = OpenForCopy([&] { return OpenForRead(files.source, source, kByteRecords); })) {
    return code;
  }
  if (Byte code = OpenForCopy([&] { return OpenForWrite(files.dest, dest, kByteRecords); })) {
    CloseFile(files.source);
    return code;
  }
  CopyContents(files, buffer.bytes);
  CopyStamp(files);
  CloseFile(files.source);
  return 0;
}

}  // namespace sys
