#include "host/onair/feed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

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
// A file that could not be written is tried again this often.
constexpr auto kRetry = std::chrono::milliseconds(500);

// A file of the feed as last written.
struct FeedFile {
  std::string text;
  int fd = -1;  // our own file, kept open for writes over it
  dev_t device = 0;
  ino_t inode = 0;
};

// The writer's thread's own.
struct FeedWriter {
  int folder = -1;  // held open: every name is looked up in it
  std::map<std::string, FeedFile> files;
  std::map<std::string, std::string> unwritten;  // name -> text the file should hold
  bool failing = false;                          // the last try left files unwritten
  std::uint64_t tempCount = 0;
  std::uint64_t tempSeed = 0;
  FeedWriter() = default;
  FeedWriter(FeedWriter&& o) noexcept
      : folder(std::exchange(o.folder, -1)),
        files(std::move(o.files)),
        unwritten(std::move(o.unwritten)),
        failing(o.failing),
        tempCount(o.tempCount),
        tempSeed(o.tempSeed) {}
  FeedWriter& operator=(FeedWriter&&) = delete;
  ~FeedWriter() {
    for (auto& [name, f] : files) {
      if (f.fd >= 0) ::close(f.fd);
    }
    if (folder >= 0) ::close(folder);
  }
};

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

std::string TempName(FeedWriter& feed, const std::string& name) {
  std::uint64_t n = feed.tempSeed ^ (++feed.tempCount * kTempStep);
  std::string temp = name + ".~";
  for (int i = 0; i < kTempLetters; ++i) {
    temp += kTempAlphabet[n % kTempAlphabet.size()];
    n /= kTempAlphabet.size();
  }
  return temp;
}

// A file of a name nobody had, made new: nothing planted is opened.
int CreateTemp(FeedWriter& feed, const std::string& name, std::string& temp) {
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
bool StillOurs(const FeedWriter& feed, const std::string& name, const FeedFile& f) {
  struct stat st {};
  return ::fstatat(feed.folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode) && st.st_dev == f.device && st.st_ino == f.inode && st.st_nlink == 1;
}

// A new file in place of whatever the name held, on the disk before and
// after the rename, so a power cut leaves the old text or the new.
int Replace(FeedWriter& feed, const std::string& name, const std::string& text, FeedFile& f) {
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
int Put(FeedWriter& feed, const std::string& name, const std::string& text) {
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

// Writes every file that does not yet hold its text; a file that fails
// stays for the next try. True when every file holds its text.
bool WriteUnwritten(FeedWriter& feed, bool news) {
  int error = 0;
  for (auto it = feed.unwritten.begin(); it != feed.unwritten.end();) {
    if (int e = Put(feed, it->first, it->second)) {
      error = e;
      ++it;
    } else {
      it = feed.unwritten.erase(it);
    }
  }
  // A new change that could not be written leaves the files behind the
  // board until a later try goes through.
  if (error != 0) {
    if (news) {
      ReportTrouble(kSource, ProblemOf(error), kLostChange);
    } else {
      ReportTrouble(kSource, ProblemOf(error));
    }
    feed.failing = true;
  } else if (feed.failing) {
    ClearTrouble(kSource);
    feed.failing = false;
  }
  return error == 0;
}

struct Taken {
  bool news = false;
  bool closing = false;
  std::uint64_t handed = 0;
};

void WriteUntilClosed(FeedWriter& feed, WorkerSide<FeedPending>& side) {
  for (;;) {
    const Taken t = side.Take([&](FeedPending& p, bool closing) {
      Taken taken{!p.changes.empty(), closing, p.handed};
      for (auto& [name, text] : p.changes) feed.unwritten[name] = std::move(text);
      p.changes.clear();
      return taken;
    });
    if (!feed.unwritten.empty() && WriteUnwritten(feed, t.news)) {
      side.With([&](FeedPending& p) { p.written = t.handed; });
    }
    // At the end a disk that fails is tried once more, not waited for.
    if (t.closing) return;
    side.Wait(feed.unwritten.empty() ? std::nullopt : std::optional(WorkerClock::duration(kRetry)));
  }
}

}  // namespace

bool OpenFeed(Feed& feed, const std::string& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  FeedWriter writer;
  writer.folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (writer.folder < 0) {
    error = "cannot make the feed folder '" + folder + "'";
    return false;
  }
  if (::faccessat(writer.folder, ".", W_OK, 0) != 0) {
    error = "cannot write in the feed folder '" + folder + "': " + SystemError(errno);
    return false;
  }
  writer.tempSeed =
      (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  feed.worker.Start([writer = std::move(writer)](WorkerSide<FeedPending>& side) mutable {
    NameThread("qv-feed");
    WriteUntilClosed(writer, side);
  });
  return true;
}

void WriteFeed(Feed& feed, const pc::board::Board& board, const std::string& json) {
  if (!feed.worker.Running()) return;
  std::map<std::string, std::string> changes;
  for (const auto& f : board.fields) {
    if (f.file && SafeName(f.name)) changes[f.name + ".txt"] = FieldText(f);
  }
  std::string& padded = changes[kBoardFile] = json;
  padded.append((kJsonStep - (json.size() + 1) % kJsonStep) % kJsonStep, ' ');
  padded += '\n';
  feed.worker.Hand([&](FeedPending& p) {
    for (auto& [name, text] : changes) p.changes[name] = std::move(text);
    ++p.handed;
  });
}

void SettleFeed(Feed& feed) {
  feed.worker.Settle([](const FeedPending& p) { return p.changes.empty(); });
}

void AskFeedToEnd(Feed& feed) { feed.worker.AskToClose(); }

void EndFeed(Feed& feed, WorkerClock::time_point deadline) {
  if (!feed.worker.Running() || feed.worker.WaitClosed(deadline)) return;
  const std::uint64_t behind =
      feed.worker.With([](const FeedPending& p) { return p.handed - p.written; });
  ReportTrouble(kSource, "the disk did not answer at the end", kLostChange, behind);
}

}  // namespace host::onair
