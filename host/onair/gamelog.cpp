#include "host/onair/gamelog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/onair/text.h"
#include "host/onair/trouble.h"

namespace host::onair {
namespace {

constexpr mode_t kFileMode = 0644;

constexpr std::string_view kSource = "log";
constexpr Loss kLostLine{"line not written", "lines not written"};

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

// Flushes what was written until the log closes.
void SyncLines(GameLog& log) {
  std::unique_lock lock(log.mutex);
  for (;;) {
    log.wake.wait(lock, [&] { return log.unsynced || log.closing; });
    if (!log.unsynced) return;
    log.unsynced = false;
    lock.unlock();
    int failed = ::fdatasync(log.fd) == 0 ? 0 : errno;
    if (failed != 0) ReportTrouble(kSource, ProblemOf(failed));
    lock.lock();
  }
}

// Opened without following a link and without waiting for a pipe's
// reader; read too where it may be, to mend a torn last line (and so a
// pipe always has a reader: a full pipe makes writes fail, never signal).
int OpenLogFile(const std::string& file) {
  constexpr int kFlags = O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(file.c_str(), O_RDWR | kFlags, kFileMode);
  if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_WRONLY | kFlags, kFileMode);
  return fd;
}

// One write of the whole line, so lines never interleave. "" or what went
// wrong.
std::string WriteLine(GameLog& log, const std::string& line) {
  off_t before = log.pipe ? -1 : ::lseek(log.fd, 0, SEEK_END);
  ssize_t n = ::write(log.fd, line.data(), line.size());
  while (n < 0 && errno == EINTR) n = ::write(log.fd, line.data(), line.size());
  if (n == static_cast<ssize_t>(line.size())) return {};
  if (n < 0 && log.pipe && errno == EAGAIN) return "the pipe is full (no reader?)";
  if (n < 0 && log.pipe && errno == EPIPE) return "the pipe has no reader";
  if (n < 0) return ProblemOf(errno);
  // Short: the disk is full. The part written goes again, so the next line
  // is not glued to it.
  if (before >= 0 && ::ftruncate(log.fd, before) != 0) return "disk full, a part of a line is left";
  return log.pipe ? "a line too long for the pipe" : "disk full";
}

}  // namespace

bool OpenGameLog(GameLog& log, const std::string& file, std::string& error) {
  int fd = OpenLogFile(file);
  if (fd < 0) {
    error = "cannot open the log '" + file +
            "': " + (errno == ELOOP ? "it is a link; name the file itself" : std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))) {
    ::close(fd);
    error = "the log '" + file + "' is neither a file nor a pipe";
    return false;
  }
  log.fd = fd;
  log.pipe = S_ISFIFO(st.st_mode);
  if (log.pipe) {
    // A pipe opened for writing only can lose its reader; its writes then
    // fail rather than end the program.
    if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY) std::signal(SIGPIPE, SIG_IGN);
    return true;
  }
  if (!EndTornLine(log.fd)) ReportTrouble(kSource, "cannot end its last line");
  log.syncer = std::thread([&log] { SyncLines(log); });
  return true;
}

void WriteGameLog(GameLog& log, std::string_view text) {
  if (log.fd < 0) return;
  std::string problem = WriteLine(log, EventLine(text) + "\n");
  if (!problem.empty()) {
    ReportTrouble(kSource, problem, kLostLine);
    log.failing = true;
    return;
  }
  if (log.failing) {
    ClearTrouble(kSource);
    log.failing = false;
  }
  if (log.pipe) return;  // nothing to flush
  {
    std::lock_guard lock(log.mutex);
    log.unsynced = true;
  }
  log.wake.notify_one();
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
