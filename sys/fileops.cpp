// Checked opens, delete, rename, existence and size tests.
#include "sys/fileops.h"

#include "pc/dos.h"
#include "sys/ioerror.h"

namespace sys {
namespace {

namespace dos = pc::dos;

constexpr Byte kLowByte = 0xFF;

// A shorter name passes unchanged. The result is a view into the caller's text, not a copy.
std::string_view Cut(std::string_view name) { return name.substr(0, kFileNameMax); }

// Attempts until it succeeds, ReportErrors is off or the operator aborts.
template <typename Attempt>
Byte Checked(Attempt attempt) {
  for (;;) {
    ioErrorState.IOError = attempt();
    // With ReportErrors off, the first failure goes straight back to the caller without a question
    // to the operator.
    if (ioErrorState.IOError == dos::kOk || !ioErrorState.ReportErrors) break;
    ReportIOError();
    if (!ioErrorState.RetryChosen) break;
  }
  // The caller gets the low byte only, while IOError keeps the whole code of the last attempt.
  return static_cast<Byte>(ioErrorState.IOError & kLowByte);
}

}  // namespace

// Leaves IOError alone, unlike GetFileSize, so a test for existence does not disturb an earlier
// result.
bool FileExists(std::string_view name) {
  name = Cut(name);
  if (name == "." || name == "..") return false;
  dos::SearchRec rec;
  return dos::FindFirst(name, dos::kAttrAnyFile, rec) == dos::kOk;
}

// A size of 0 means an empty file or a failed search; IOError tells which.
std::uint32_t GetFileSize(std::string_view name) {
  dos::SearchRec rec;
  ioErrorState.IOError = dos::FindFirst(Cut(name), dos::kAttrAnyFile, rec);
  return ioErrorState.IOError == dos::kOk ? rec.size : 0;
}

Byte OpenForRead(FileVar& f, std::string_view name, Word recordSize) {
  name = Cut(name);
  return Checked([&] {
    // Mode and name are set inside the attempt, so a retry repeats the whole sequence and not just
    // the open.
    fileVarState.RecordFileMode = dos::kOpenRead;
    AssignFile(f, name);
    return OpenExisting(f, recordSize);
  });
}

Byte OpenForWrite(FileVar& f, std::string_view name, Word recordSize) {
  name = Cut(name);
  return Checked([&] {
    fileVarState.RecordFileMode = dos::kOpenReadWrite;
    AssignFile(f, name);
    return CreateFile(f, recordSize);
  });
}

Byte DeleteFile(std::string_view name) {
  name = Cut(name);
  return Checked([&] { return dos::Erase(name); });
}

Byte RenameFile(std::string_view from, std::string_view to) {
  from = Cut(from);
  to = Cut(to);
  return Checked([&] { return dos::Rename(from, to); });
}

}  // namespace sys
