// Host errors as DOS codes; host entries as DOS directory entries.
#include <cerrno>
#include <limits>

#include "pc/dos_host.h"

namespace pc::dos {

// EIO does not tell a read from a write, so the caller supplies its code in ioFault. Errors not
// listed become kGeneralFailure.
Word DosErrorOf(int hostErrno, Word ioFault) {
  switch (hostErrno) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
    case EINVAL:
    case ENOSPC:
    case EDQUOT: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case EXDEV: return kNotSameDevice;
    case EROFS: return kWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kDriveNotReady;
    case EIO: return ioFault;
    default: return kGeneralFailure;
  }
}

// Follows links: a link to a folder looks like a folder, and a dangling link fails.
bool StatPath(const fs::path& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

// Goes by the owner's write bit alone, not by whether this process could write.
bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

Byte AttrOf(const struct stat& st, std::string_view name) {
  Byte attr = 0;
  if (S_ISDIR(st.st_mode)) {
    attr = kAttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attr = kAttrArchive;
  } else {
    attr = kAttrSystem;
  }
  if (IsReadOnly(st)) attr |= kAttrReadOnly;
  // A writable folder named ".cache" gets 0x10 | 0x02 = 0x12; "." and ".." are not hidden.
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attr |= kAttrHidden;
  return attr;
}

std::uint32_t SizeOf(const struct stat& st) {
  // Turning away negative sizes keeps the unsigned cast below from making them huge.
  if (!S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
  constexpr auto kMaxSize = std::numeric_limits<std::uint32_t>::max();
  auto size = static_cast<std::uintmax_t>(st.st_size);
  // A 5 GiB file reports 0xFFFFFFFF instead of wrapping to 1 GiB.
  return size > kMaxSize ? kMaxSize : static_cast<std::uint32_t>(size);
}

HostEntry EntryOf(const struct stat& st, std::string name) {
  HostEntry e;
  // Must come before the move below, which empties name.
  e.attr = AttrOf(st, name);
  e.time = PackHostTime(st.st_mtime);
  e.size = SizeOf(st);
  e.name = std::move(name);
  return e;
}

}  // namespace pc::dos
