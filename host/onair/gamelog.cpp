#include "host/onair/gamelog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <utility>

#include "host/onair/text.h"
#include "host/onair/trouble.h"

namespace host::onair {
namespace {

constexpr mode_t kFileMode = 0644;

constexpr std::string_view kSource = "log";
constexpr Loss kLostLine{"line not written", "lines not written"};

// The writer's thread's own.
struct LogWriter {
  int fd = -1;
  bool pipe = false;
  bool failing = false;  // the last line was lost, or did not reach the disk
  LogWriter() = default;
  LogWriter(LogWriter&& o) noexcept
      : fd(std::exchange(o.fd, -1)), pipe(o.pipe), failing(o.failing) {}
  LogWriter& operator=(LogWriter&&) = delete;
  ~LogWriter() {
    if (fd >= 0) ::close(fd);
  }
};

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
std::string WriteLine(LogWriter& log, const std::string& line) {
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

// Writes the lines and flushes them; true when all reached the disk.
bool WriteLines(LogWriter& log, const std::deque<std::string>& lines) {
  bool ok = true;
  for (const std::string& line : lines) {
    std::string problem = WriteLine(log, line);
    if (!problem.empty()) {
      ReportTrouble(kSource, problem, kLostLine);
      ok = false;
    }
  }
  if (!log.pipe && ::fdatasync(log.fd) != 0) {
    ReportTrouble(kSource, ProblemOf(errno));
    ok = false;
  }
  return ok;
}

void WriteUntilClosed(LogWriter& log, WorkerSide<LogPending>& side) {
  for (;;) {
    std::deque<std::string> lines;
    const bool closing = side.Take([&](LogPending& p, bool c) {
      lines.swap(p.lines);
      p.inHand = lines.size();
      p.dropping = false;
      return c;
    });
    if (!lines.empty()) {
      const bool ok = WriteLines(log, lines);
      side.With([&](LogPending& p) {
        p.inHand = 0;
        // Trouble is cleared under the lock, so a line lost meanwhile is
        // not cleared with it.
        if (ok && log.failing && !p.dropping) ClearTrouble(kSource);
        log.failing = !ok || p.dropping;
      });
    }
    if (closing && lines.empty()) return;
    if (lines.empty()) side.Wait();
  }
}

}  // namespace

bool OpenGameLog(GameLog& log, const std::string& file, std::string& error) {
  LogWriter writer;
  writer.fd = OpenLogFile(file);
  if (writer.fd < 0) {
    error = "cannot open the log '" + file +
            "': " + (errno == ELOOP ? "it is a link; name the file itself" : SystemError(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(writer.fd, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))) {
    error = "the log '" + file + "' is neither a file nor a pipe";
    return false;
  }
  writer.pipe = log.pipe = S_ISFIFO(st.st_mode);
  // A pipe opened for writing only can lose its reader; its writes then
  // fail rather than end the program.
  if (writer.pipe && (::fcntl(writer.fd, F_GETFL) & O_ACCMODE) == O_WRONLY) {
    std::signal(SIGPIPE, SIG_IGN);
  }
  if (!writer.pipe && !EndTornLine(writer.fd)) ReportTrouble(kSource, "cannot end its last line");
  log.worker.Start([writer = std::move(writer)](WorkerSide<LogPending>& side) mutable {
    NameThread("qv-log");
    WriteUntilClosed(writer, side);
  });
  return true;
}

void WriteGameLog(GameLog& log, std::string_view text) {
  if (!log.worker.Running()) return;
  std::string line = EventLine(text) + "\n";
  log.worker.Hand([&](LogPending& p) {
    if (p.lines.size() < kLogQueueMax) {
      p.lines.push_back(std::move(line));
      return;
    }
    // Under the lock, so the writer's catching up clears it only after.
    ReportTrouble(kSource, "the disk does not keep up", kLostLine);
    p.dropping = true;
  });
}

void SettleGameLog(GameLog& log) {
  log.worker.Settle([](const LogPending& p) { return p.lines.empty(); });
}

void AskGameLogToEnd(GameLog& log) { log.worker.AskToClose(); }

void EndGameLog(GameLog& log, WorkerClock::time_point deadline) {
  if (!log.worker.Running() || log.worker.WaitClosed(deadline)) return;
  const std::size_t left =
      log.worker.With([](const LogPending& p) { return p.lines.size() + p.inHand; });
  ReportTrouble(kSource, "the disk did not answer at the end", kLostLine, left);
}

}  // namespace host::onair
