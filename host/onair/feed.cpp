#include "host/onair/feed.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "host/onair/text.h"

namespace host::onair {
namespace {

constexpr mode_t kFileMode = 0644;
constexpr const char* kBoardFile = "board.json";

// Writes text to a temporary name beside path and renames it over path, so
// a reader sees the old text or the new, never a part.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error) {
  std::string temp = path + ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
  if (fd < 0) {
    error = temp + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = temp + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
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

void Put(Feed& feed, const std::string& name, const std::string& text) {
  auto it = feed.written.find(name);
  if (it != feed.written.end() && it->second == text) return;
  std::string error;
  if (ReplaceFile(feed.folder + "/" + name, text, error)) {
    feed.written[name] = text;
  } else if (feed.trouble.empty()) {
    feed.trouble = "feed: " + error;
  }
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
  for (const auto& f : board.fields) {
    if (f.file && SafeName(f.name)) Put(feed, f.name + ".txt", FieldText(f));
  }
  Put(feed, kBoardFile, json + "\n");
}

}  // namespace host::onair
