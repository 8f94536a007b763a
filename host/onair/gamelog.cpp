#include "host/onair/gamelog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/onair/text.h"

namespace host::onair {
namespace {

constexpr mode_t kFileMode = 0644;

// A line cut short by a crash or a power cut is ended, so the next line
// starts on a line of its own.
// Only a regular file that can be read is looked at.
bool EndTornLine(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return true;
  char last = '\n';
  if (::pread(fd, &last, 1, st.st_size - 1) != 1) return true;
  return last == '\n' || ::write(fd, "\n", 1) == 1;
}

void NoteTrouble(GameLog& log, const std::string& problem) {
  if (log.trouble.empty()) log.trouble = "log: " + log.name + ": " + problem;
}

// Flushes what was written until the log closes. A special file that cannot
// be flushed (a pipe, a terminal) is no trouble.
void SyncLines(GameLog& log) {
  std::unique_lock lock(log.mutex);
  for (;;) {
    log.wake.wait(lock, [&] { return log.unsynced || log.closing; });
    if (!log.unsynced) return;
    log.unsynced = false;
    lock.unlock();
    int failed = ::fdatasync(log.fd) == 0 ? 0 : errno;
    lock.lock();
    if (failed != 0 && failed != EINVAL) NoteTrouble(log, std::strerror(failed));
  }
}

}  // namespace

bool OpenGameLog(GameLog& log, const std::string& file, std::string& error) {
  log.fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, kFileMode);
  if (log.fd < 0 && errno == EACCES) {
    log.fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kFileMode);
  }
  if (log.fd < 0) {
    error = "cannot open the log '" + file + "': " + std::strerror(errno);
    return false;
  }
  log.name = file;
  if (!EndTornLine(log.fd)) NoteTrouble(log, "cannot end its last line");
  log.syncer = std::thread([&log] { SyncLines(log); });
  return true;
}

void WriteGameLog(GameLog& log, std::string_view text) {
  if (log.fd < 0) return;
  std::string line = EventLine(text) + "\n";
  // One write of the whole line, so lines never interleave; then to the
  // disk on the log's own thread.
  off_t before = ::lseek(log.fd, 0, SEEK_END);
  ssize_t n = ::write(log.fd, line.data(), line.size());
  while (n < 0 && errno == EINTR) n = ::write(log.fd, line.data(), line.size());
  std::string problem;
  if (n < 0) {
    problem = std::strerror(errno);
  } else if (n != static_cast<ssize_t>(line.size())) {
    problem = "short write (disk full?)";
    // The part written goes again, so the next line is not glued to it.
    if (before >= 0 && ::ftruncate(log.fd, before) != 0) problem += ", a part of a line is left";
  }
  {
    std::lock_guard lock(log.mutex);
    if (problem.empty()) {
      log.unsynced = true;
    } else {
      NoteTrouble(log, problem);
    }
  }
  log.wake.notify_one();
}

std::string GameLogTrouble(GameLog& log) {
  std::lock_guard lock(log.mutex);
  return log.trouble;
}

void CloseGameLog(GameLog& log) {
  if (log.syncer.joinable()) {
    {
      std::lock_guard lock(log.mutex);
      log.closing = true;
    }
    log.wake.notify_one();
    log.syncer.join();
  }
  if (log.fd >= 0) ::close(log.fd);
  log.fd = -1;
}

}  // namespace host::onair
