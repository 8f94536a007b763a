#include "host/onair/feed.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "host/onair/text.h"
#include "host/onair/trouble.h"

namespace host::onair {
namespace {

constexpr mode_t kFileMode = 0644;
constexpr const char* kBoardFile = "board.json";
constexpr std::string_view kSource = "feed";
constexpr Loss kLostUpdate{"change not written", "changes not written"};

// Writes text to a temporary name beside path and renames it over path, so
// a reader sees the old text or the new, never a part.
int ReplaceFile(const std::string& path, const std::string& text) {
  std::string temp = path + ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
  if (fd < 0) return errno;
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      ::unlink(temp.c_str());
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    return error;
  }
  return 0;
}

// A field name fit to be a file name: letters, digits, '-' and '_'.
bool SafeName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// 0, or the errno of a failed write.
int Put(Feed& feed, const std::string& name, const std::string& text) {
  auto it = feed.written.find(name);
  if (it != feed.written.end() && it->second == text) return 0;
  int error = ReplaceFile(feed.folder + "/" + name, text);
  if (error == 0) feed.written[name] = text;
  return error;
}

}  // namespace

bool OpenFeed(Feed& feed, const std::string& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "cannot make the feed folder '" + folder + "'";
    return false;
  }
  if (::access(folder.c_str(), W_OK) != 0) {
    error = "cannot write in the feed folder '" + folder + "': " + std::strerror(errno);
    return false;
  }
  feed.folder = folder;
  return true;
}

void WriteFeed(Feed& feed, const pc::board::Board& board, const std::string& json) {
  int error = 0;
  for (const auto& f : board.fields) {
    if (f.file && SafeName(f.name)) {
      if (int e = Put(feed, f.name + ".txt", FieldText(f))) error = e;
    }
  }
  if (int e = Put(feed, kBoardFile, json + "\n")) error = e;
  // A change that could not be written leaves the files behind the board
  // until a later change goes through.
  if (error != 0) {
    ReportTrouble(kSource, ProblemOf(error), kLostUpdate);
    feed.failing = true;
  } else if (feed.failing) {
    ClearTrouble(kSource);
    feed.failing = false;
  }
}

}  // namespace host::onair
