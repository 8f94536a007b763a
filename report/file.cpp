/*
 * Reads a whole file into the caller's string and returns 0, or an errno code for the first step
 * that failed. The string is cleared only once the file is accepted, so a refusal leaves it as it
 * was, while a failed read can leave a part in it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "report/report.h"

namespace report {

int ReadWhole(const std::string& file, std::string& text, bool regularOnly) {
  // Opened without waiting for a pipe's writer; a pipe is then read
  // waiting again.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st {};
  int refused = ::fstat(fd, &st) != 0 ? errno : 0;
  if (refused == 0 && S_ISDIR(st.st_mode)) refused = EISDIR;
  if (refused == 0 && regularOnly && !S_ISREG(st.st_mode)) refused = EINVAL;
  if (refused == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    refused = errno;
  if (refused != 0) {
    ::close(fd);
    return refused;
  }
  text.clear();
  constexpr std::size_t kChunk = 1 << 16;
  char buf[kChunk];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal can break off a read before any byte came; it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept before close, which can change errno.
      const int error = errno;
      ::close(fd);
      return error;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return 0;
}

}  // namespace report
