#include "host/onair/gamelog.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "host/common/cp437.h"

namespace host::onair {
namespace {

constexpr mode_t kFileMode = 0644;
constexpr int kMillisPerSecond = 1000;

std::string WallTime() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % kMillisPerSecond;
  std::tm local{};
  localtime_r(&t, &local);
  char buf[40];
  std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(buf + n, sizeof buf - n, ".%03d", static_cast<int>(ms));
  return buf;
}

}  // namespace

bool OpenGameLog(GameLog& log, const std::string& file, std::string& error) {
  log.fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kFileMode);
  if (log.fd < 0) {
    error = "cannot open the log '" + file + "': " + std::strerror(errno);
    return false;
  }
  log.name = file;
  return true;
}

void WriteGameLog(GameLog& log, std::string_view text) {
  if (log.fd < 0) return;
  std::string line = WallTime() + "  " + Cp437ToUtf8(text) + "\n";
  // One write of the whole line, so lines never interleave; then to the disk.
  ssize_t n = ::write(log.fd, line.data(), line.size());
  while (n < 0 && errno == EINTR) n = ::write(log.fd, line.data(), line.size());
  std::string problem;
  if (n < 0) {
    problem = std::strerror(errno);
  } else if (n != static_cast<ssize_t>(line.size())) {
    problem = "short write (disk full?)";
  } else if (::fdatasync(log.fd) != 0) {
    problem = std::strerror(errno);
  }
  if (!problem.empty() && log.trouble.empty()) log.trouble = "log: " + log.name + ": " + problem;
}

void CloseGameLog(GameLog& log) {
  if (log.fd >= 0) ::close(log.fd);
  log.fd = -1;
}

}  // namespace host::onair
