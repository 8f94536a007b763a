#include "host/onair/feed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "host/onair/text.h"
#include "host/onair/trouble.h"

namespace host::onair {
namespace {

constexpr mode_t kFileMode = 0644;
constexpr const char* kBoardFile = "board.json";
constexpr std::string_view kSource = "feed";
constexpr Loss kLostChange{"change not written", "changes not written"};
// board.json is padded with blanks to a multiple of this, so a flag or a
// digit more or less mostly keeps its length and it is written over.
constexpr std::size_t kJsonStep = 32;
// A temporary name is NAME.~ and this many letters or digits.
constexpr int kTempLetters = 6;
constexpr int kTempTries = 100;
constexpr std::string_view kTempAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::uint64_t kTempStep = 0x9e3779b97f4a7c15ULL;  // spreads the counter's values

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

std::string TempName(Feed& feed, const std::string& name) {
  std::uint64_t n = feed.tempSeed ^ (++feed.tempCount * kTempStep);
  std::string temp = name + ".~";
  for (int i = 0; i < kTempLetters; ++i) {
    temp += kTempAlphabet[n % kTempAlphabet.size()];
    n /= kTempAlphabet.size();
  }
  return temp;
}

// A file of a name nobody had, made new: nothing planted is opened.
int CreateTemp(Feed& feed, const std::string& name, std::string& temp) {
  for (int i = 0; i < kTempTries; ++i) {
    temp = TempName(feed, name);
    int fd = ::openat(feed.folder, temp.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// The name still holds the file we wrote, and only there.
bool StillOurs(const Feed& feed, const std::string& name, const FeedFile& f) {
  struct stat st {};
  return ::fstatat(feed.folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode) && st.st_dev == f.device && st.st_ino == f.inode && st.st_nlink == 1;
}

// A new file in place of whatever the name held, on the disk before and
// after the rename, so a power cut leaves the old text or the new.
int Replace(Feed& feed, const std::string& name, const std::string& text, FeedFile& f) {
  struct stat st {};
  if (::fstatat(feed.folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
    return EISDIR;
  }
  std::string temp;
  int fd = CreateTemp(feed, name, temp);
  if (fd < 0) return errno;
  int error = WriteAll(fd, text);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error == 0 && ::fstat(fd, &st) != 0) error = errno;
  if (error == 0 && ::renameat(feed.folder, temp.c_str(), feed.folder, name.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::close(fd);
    ::unlinkat(feed.folder, temp.c_str(), 0);
    return error;
  }
  ::fsync(feed.folder);  // the rename itself; the file is in place either way
  if (f.fd >= 0) ::close(f.fd);
  f = FeedFile{text, fd, st.st_dev, st.st_ino};
  return 0;
}

// 0, or the errno of a failed write.
int Put(Feed& feed, const std::string& name, const std::string& text) {
  FeedFile& f = feed.files[name];
  if (f.fd >= 0 && f.text == text) return 0;
  if (f.fd >= 0 && f.text.size() == text.size() && StillOurs(feed, name, f)) {
    // One write of the whole text over the old: a reader gets one or the other.
    ssize_t n = ::pwrite(f.fd, text.data(), text.size(), 0);
    if (n == static_cast<ssize_t>(text.size())) {
      f.text = text;
      return 0;
    }
  }
  return Replace(feed, name, text, f);
}

void WriteChanges(Feed& feed, const std::map<std::string, std::string>& changes) {
  int error = 0;
  for (const auto& [name, text] : changes) {
    if (int e = Put(feed, name, text)) error = e;
  }
  // A change that could not be written leaves the files behind the board
  // until a later change goes through.
  if (error != 0) {
    ReportTrouble(kSource, ProblemOf(error), kLostChange);
    feed.failing = true;
  } else if (feed.failing) {
    ClearTrouble(kSource);
    feed.failing = false;
  }
}

void WriteUntilClosed(Feed& feed) {
  std::unique_lock lock(feed.mutex);
  for (;;) {
    feed.wake.wait(lock, [&] { return !feed.pending.empty() || feed.closing; });
    if (feed.pending.empty()) return;
    std::map<std::string, std::string> changes;
    changes.swap(feed.pending);
    feed.busy = true;
    lock.unlock();
    WriteChanges(feed, changes);
    lock.lock();
    feed.busy = false;
    feed.wake.notify_all();
  }
}

}  // namespace

bool OpenFeed(Feed& feed, const std::string& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  feed.folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (feed.folder < 0) {
    error = "cannot make the feed folder '" + folder + "'";
    return false;
  }
  if (::faccessat(feed.folder, ".", W_OK, 0) != 0) {
    error = "cannot write in the feed folder '" + folder + "': " + std::strerror(errno);
    ::close(feed.folder);
    feed.folder = -1;
    return false;
  }
  feed.tempSeed =
      (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  feed.writer = std::thread([&feed] { WriteUntilClosed(feed); });
  return true;
}

void WriteFeed(Feed& feed, const pc::board::Board& board, const std::string& json) {
  if (feed.folder < 0) return;
  std::map<std::string, std::string> changes;
  for (const auto& f : board.fields) {
    if (f.file && SafeName(f.name)) changes[f.name + ".txt"] = FieldText(f);
  }
  std::string& padded = changes[kBoardFile] = json;
  padded.append((kJsonStep - (json.size() + 1) % kJsonStep) % kJsonStep, ' ');
  padded += '\n';
  {
    std::lock_guard lock(feed.mutex);
    for (auto& [name, text] : changes) feed.pending[name] = std::move(text);
  }
  feed.wake.notify_all();
}

void SettleFeed(Feed& feed) {
  std::unique_lock lock(feed.mutex);
  feed.wake.wait(lock,
                 [&] { return !feed.writer.joinable() || (feed.pending.empty() && !feed.busy); });
}

void CloseFeed(Feed& feed) {
  if (feed.writer.joinable()) {
    {
      std::lock_guard lock(feed.mutex);
      feed.closing = true;
    }
    feed.wake.notify_all();
    feed.writer.join();
  }
  for (auto& [name, f] : feed.files) {
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
  }
  if (feed.folder >= 0) ::close(feed.folder);
  feed.folder = -1;
}

}  // namespace host::onair
