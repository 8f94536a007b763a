// File handles: open, create, read, write, seek, size, time stamps, close.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <random>

#include "pc/dos_faults.h"
#include "pc/dos_host.h"
#include "pc/machine.h"
#include "pc/state.h"

namespace pc::dos {
namespace {

constexpr Byte kAccessBits = 0x07;  // the rest of an open mode is sharing
constexpr std::size_t kMaxTransfer = std::numeric_limits<Word>::max();
constexpr mode_t kNewFileMode = 0666;  // less the host's umask
// A new file named as a DOS program (.EXE, .COM) can be run on the host.
constexpr mode_t kNewProgramMode = 0777;
constexpr mode_t kPermissionBits = 07777;
// A created file is first made under NAME.~ and this many letters.
constexpr std::string_view kTempMark = ".~";
constexpr std::size_t kTempLetters = 6;
constexpr int kTempTries = 100;
constexpr std::string_view kTempAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

Word ApplyStamp(int fd, PackedTime stamp) {
  struct timespec times[2] = {};
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = HostTimeOf(stamp);
  return ::futimens(fd, times) == 0 ? kOk : DosErrorOf(errno);
}

// An open host file with the time stamp set on it, if any, to keep through
// writes; a dropped file gets its stamp and is closed.
struct HostFd {
  int fd = -1;
  bool stamped = false;
  bool written = false;  // flushed to the disk on close
  PackedTime stamp = 0;
  HostFd() = default;
  explicit HostFd(int f) : fd(f) {}
  HostFd(HostFd&& o) noexcept { Swap(o); }
  HostFd& operator=(HostFd&& o) noexcept {
    Swap(o);
    return *this;
  }
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
  ~HostFd() {
    if (fd < 0) return;
    if (stamped) ApplyStamp(fd, stamp);
    ::close(fd);
  }
  bool operator==(const HostFd&) const = default;
  void Swap(HostFd& o) noexcept {
    std::swap(fd, o.fd);
    std::swap(stamped, o.stamped);
    std::swap(written, o.written);
    std::swap(stamp, o.stamp);
  }
};

struct OpenFile {
  HostFd host;
  Byte access = kOpenRead;
  bool operator==(const OpenFile&) const = default;
};

// A program's handles: a fresh table has every handle closed.
struct HandleState {
  std::array<OpenFile, kHandleCount> files;
  bool operator==(const HandleState&) const = default;
};
HandleState state;
StateRecord<HandleState> record{"pc/dos-handles", state};
std::array<OpenFile, kHandleCount>& files = state.files;

OpenFile* FileOf(Handle h) {
  if (h < kFirstHandle || h >= kHandleCount) return nullptr;
  OpenFile& f = files[h];
  return f.host.fd >= 0 ? &f : nullptr;
}

bool FreeHandle(Handle& h) {
  for (Handle i = kFirstHandle; i < kHandleCount; ++i) {
    if (files[i].host.fd < 0) {
      h = i;
      return true;
    }
  }
  return false;
}

Word CloseFile(OpenFile& f) {
  Word code = f.host.stamped ? ApplyStamp(f.host.fd, f.host.stamp) : kOk;
  // What was written reaches the disk before the program goes on (to
  // rename it over the file it replaces, say). A device cannot be flushed.
  if (f.host.written && ::fsync(f.host.fd) != 0 && errno != EINVAL && code == kOk) {
    code = DosErrorOf(errno, kWriteFault);
  }
  int fd = f.host.fd;
  f.host.fd = -1;
  f.host.stamped = false;
  f.host.written = false;
  // Linux frees the descriptor even when close reports EINTR.
  if (::close(fd) != 0 && errno != EINTR && code == kOk) code = DosErrorOf(errno, kWriteFault);
  return code;
}

// Files and devices may be opened; folders, pipes and sockets may not.
bool Openable(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISCHR(st.st_mode); }

void Take(int fd, Byte access, Handle h) {
  files[h].host = HostFd(fd);
  files[h].access = access;
}

// Opens an existing file or device. A pipe put in its place since it was
// looked at is not waited on: it is refused.
Word OpenHost(const fs::path& host, int flags, Byte access, Handle& handle) {
  Handle h = 0;
  if (!FreeHandle(h)) return kTooManyOpenFiles;
  int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return DosErrorOf(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !Openable(st)) {
    ::close(fd);
    return kAccessDenied;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Take(fd, access, h);
  handle = h;
  return kOk;
}

// Whether file is a temporary CreateHost made for a file named prefix.
bool IsTempOf(std::string_view file, std::string_view prefix) {
  return file.size() == prefix.size() + kTempLetters && file.substr(0, prefix.size()) == prefix &&
         std::all_of(file.begin() + static_cast<std::ptrdiff_t>(prefix.size()), file.end(),
                     [](char c) { return kTempAlphabet.find(c) != std::string_view::npos; });
}

std::string TempName(const fs::path& host) {
  std::random_device letters;
  std::string temp = host.string() + std::string(kTempMark);
  for (std::size_t i = 0; i < kTempLetters; ++i)
    temp += kTempAlphabet[letters() % kTempAlphabet.size()];
  return temp;
}

// Makes a new file in place of whatever host names (nothing, a file, a link
// or a pipe): a file of a name nobody had, renamed over it, so nothing
// planted at the name is followed or opened. A file replaced keeps its
// permissions.
Word CreateHost(const fs::path& host, const struct stat* old, mode_t newMode, Handle& handle) {
  Handle h = 0;
  if (!FreeHandle(h)) return kTooManyOpenFiles;
  for (int i = 0; i < kTempTries; ++i) {
    std::string temp = TempName(host);
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    newMode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return DosErrorOf(errno);
    if (old && S_ISREG(old->st_mode)) ::fchmod(fd, old->st_mode & kPermissionBits);
    if (::rename(temp.c_str(), host.c_str()) != 0) {
      int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return DosErrorOf(error);
    }
    Take(fd, kOpenReadWrite, h);
    handle = h;
    return kOk;
  }
  return kAccessDenied;
}

int FlagsOf(Byte access) {
  if (access == kOpenWrite) return O_WRONLY;
  if (access == kOpenReadWrite) return O_RDWR;
  return O_RDONLY;
}

bool NamesAProgram(std::string_view name) {
  std::string_view piece = LastPiece(name);
  std::size_t dot = piece.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = piece.substr(dot + 1);
  return SameNameNoCase(ext, "EXE") || SameNameNoCase(ext, "COM");
}

bool DiskFull(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

}  // namespace

Word Open(std::string_view name, Byte mode, Handle& handle) {
  NoteActivity();
  handle = 0;
  if (auto fault = TakeFault(Service::kOpen); fault && fault->code != kOk) return fault->code;
  Byte access = mode & kAccessBits;
  if (access > kOpenReadWrite) return kInvalidAccess;
  if (!NamesAFile(name)) return kFileNotFound;
  fs::path host;
  if (Word code = LocateName(name, true, host); code != kOk) return code;
  struct stat st {};
  if (!StatPath(host, st)) return DosErrorOf(errno);
  if (!Openable(st)) return kAccessDenied;
  if (access != kOpenRead && IsReadOnly(st)) return kAccessDenied;
  return OpenHost(host, FlagsOf(access), access, handle);
}

Word EraseLeftovers(std::string_view name) {
  NoteActivity();
  if (!NamesAFile(name)) return kFileNotFound;
  fs::path host;
  if (Word code = LocateName(name, true, host); code != kOk) return code;
  const std::string prefix = host.filename().string() + std::string(kTempMark);
  const fs::path folder = host.parent_path().empty() ? fs::path(".") : host.parent_path();
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    struct stat st {};
    if (!IsTempOf(entry.path().filename().string(), prefix) ||
        ::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    ::unlink(entry.path().c_str());
  }
  return kOk;
}

Word Create(std::string_view name, Handle& handle) {
  NoteActivity();
  handle = 0;
  if (auto fault = TakeFault(Service::kCreate); fault && fault->code != kOk) return fault->code;
  if (!NamesAFile(name)) return kPathNotFound;
  fs::path host;
  if (Word code = LocateName(name, true, host); code != kOk) return code;
  struct stat st {};
  const bool exists = ::lstat(host.c_str(), &st) == 0;
  // A device is opened as it is; a folder or a read-only file stays.
  if (exists && S_ISCHR(st.st_mode)) return OpenHost(host, O_RDWR, kOpenReadWrite, handle);
  if (exists && (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && IsReadOnly(st)))) {
    return kAccessDenied;
  }
  Word code = CreateHost(host, exists ? &st : nullptr,
                         NamesAProgram(name) ? kNewProgramMode : kNewFileMode, handle);
  return code == kFileNotFound ? kPathNotFound : code;
}

Word Read(Handle h, std::span<Byte> buffer, Word& got) {
  NoteActivity();
  got = 0;
  OpenFile* f = FileOf(h);
  if (!f) return kInvalidHandle;
  if (f->access == kOpenWrite) return kAccessDenied;
  std::size_t want = std::min(buffer.size(), kMaxTransfer);
  if (auto fault = TakeFault(Service::kRead)) {
    if (fault->code != kOk) return fault->code;
    want = std::min<std::size_t>(want, fault->bytes);
  }
  std::size_t done = 0;
  while (done < want) {
    ssize_t n = ::read(f->host.fd, buffer.data() + done, want - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      got = static_cast<Word>(done);
      return DosErrorOf(errno, kReadFault);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  got = static_cast<Word>(done);
  return kOk;
}

Word Write(Handle h, std::span<const Byte> data, Word& put) {
  NoteActivity();
  put = 0;
  OpenFile* f = FileOf(h);
  if (!f) return kInvalidHandle;
  if (f->access == kOpenRead) return kAccessDenied;
  std::size_t want = std::min(data.size(), kMaxTransfer);
  if (auto fault = TakeFault(Service::kWrite)) {
    if (fault->code != kOk) return fault->code;
    want = std::min<std::size_t>(want, fault->bytes);  // the disk is full
  }
  std::size_t done = 0;
  while (done < want) {
    ssize_t n = ::write(f->host.fd, data.data() + done, want - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && !DiskFull(errno)) {
      put = static_cast<Word>(done);
      return DosErrorOf(errno, kWriteFault);
    }
    if (n <= 0) break;  // the disk is full: a short count
    done += static_cast<std::size_t>(n);
  }
  if (done > 0) f->host.written = true;
  put = static_cast<Word>(done);
  return kOk;
}

Word Seek(Handle h, std::uint32_t position) {
  NoteActivity();
  OpenFile* f = FileOf(h);
  if (!f) return kInvalidHandle;
  if (::lseek(f->host.fd, static_cast<off_t>(position), SEEK_SET) >= 0) return kOk;
  return errno == ESPIPE ? kOk : DosErrorOf(errno, kSeekError);
}

Word FileSize(Handle h, std::uint32_t& size) {
  NoteActivity();
  size = 0;
  OpenFile* f = FileOf(h);
  if (!f) return kInvalidHandle;
  struct stat st {};
  if (::fstat(f->host.fd, &st) != 0) return DosErrorOf(errno);
  size = SizeOf(st);
  return kOk;
}

Word GetFTime(Handle h, PackedTime& time) {
  NoteActivity();
  time = 0;
  OpenFile* f = FileOf(h);
  if (!f) return kInvalidHandle;
  if (f->host.stamped) {
    time = f->host.stamp;
    return kOk;
  }
  struct stat st {};
  if (::fstat(f->host.fd, &st) != 0) return DosErrorOf(errno);
  time = PackHostTime(st.st_mtime);
  return kOk;
}

Word SetFTime(Handle h, PackedTime time) {
  NoteActivity();
  OpenFile* f = FileOf(h);
  if (!f) return kInvalidHandle;
  if (Word code = ApplyStamp(f->host.fd, time); code != kOk) return code;
  f->host.stamped = true;
  f->host.stamp = time;
  return kOk;
}

Word Close(Handle h) {
  NoteActivity();
  OpenFile* f = FileOf(h);
  if (!f) return kInvalidHandle;
  const Word code = CloseFile(*f);
  // A failing close still gives the handle back.
  if (auto fault = TakeFault(Service::kClose); fault && fault->code != kOk) return fault->code;
  return code;
}

}  // namespace pc::dos
