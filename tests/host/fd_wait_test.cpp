// Waiting on several descriptors for something to read, through the
// kernel's set where it takes them and by asking about each where not.
#include "host/common/fd_wait.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace host {
namespace {

struct Pipe {
  std::array<int, 2> fd{-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fd.data()), 0); }
  ~Pipe() {
    CloseWriter();
    CloseReader();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int reader() const { return fd[0]; }
  void Put() const { ASSERT_EQ(::write(fd[1], "x", 1), 1); }
  void CloseWriter() {
    if (fd[1] >= 0) ::close(fd[1]);
    fd[1] = -1;
  }
  void CloseReader() {
    if (fd[0] >= 0) ::close(fd[0]);
    fd[0] = -1;
  }
};

// A regular file of its own, which the kernel's set does not take.
struct PlainFile {
  std::string path;
  int fd = -1;
  PlainFile() {
    std::string dir = ::testing::TempDir();
    path = dir + (dir.empty() || dir.back() != '/' ? "/" : "") + "fd_wait_XXXXXX";
    fd = ::mkstemp(path.data());
    EXPECT_GE(fd, 0);
  }
  ~PlainFile() {
    ::close(fd);
    std::remove(path.c_str());
  }
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;
};

double SecondsOf(FdWait& w, std::int64_t micros, FdReady& ready) {
  auto start = std::chrono::steady_clock::now();
  ready = WaitReadable(w, micros);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(FdWait, TellsWhichDescriptorsHaveSomethingToRead) {
  Pipe a, b;
  FdWait w;
  Watch(w, a.reader());
  Watch(w, b.reader());
  ASSERT_GE(w.epoll, 0);

  FdReady none;
  EXPECT_GE(SecondsOf(w, 20000, none), 0.015);  // runs out at its time
  EXPECT_EQ(none.count, 0);

  b.Put();
  FdReady one = WaitReadable(w, -1);
  EXPECT_EQ(one.count, 1);
  EXPECT_TRUE(one.Has(b.reader()));
  EXPECT_FALSE(one.Has(a.reader()));

  a.Put();  // b's byte is still unread: both are ready
  FdReady both = WaitReadable(w, 0);
  EXPECT_EQ(both.count, 2);
  EXPECT_TRUE(both.Has(a.reader()) && both.Has(b.reader()));

  a.CloseWriter();  // a hang-up ends a wait too
  char c;
  ASSERT_EQ(::read(a.reader(), &c, 1), 1);
  ASSERT_EQ(::read(b.reader(), &c, 1), 1);
  FdReady hungUp = WaitReadable(w, -1);
  EXPECT_EQ(hungUp.count, 1);
  EXPECT_TRUE(hungUp.Has(a.reader()));
}

TEST(FdWait, UnwatchedAndRepeatedDescriptorsCountOnce) {
  Pipe a, b;
  FdWait w;
  Watch(w, a.reader());
  Watch(w, a.reader());
  Watch(w, -1);
  Watch(w, b.reader());
  EXPECT_EQ(w.fds.size(), 2u);
  Watch(w, a.reader(), false);
  Watch(w, a.reader(), false);
  EXPECT_EQ(w.fds.size(), 1u);
  a.Put();
  EXPECT_EQ(WaitReadable(w, 0).count, 0);  // a is no longer watched
  Watch(w, a.reader());
  FdReady ready = WaitReadable(w, 0);
  EXPECT_EQ(ready.count, 1);
  EXPECT_TRUE(ready.Has(a.reader()));
}

// A regular file is always readable: the set falls back to asking about
// each descriptor, and the others still count.
TEST(FdWait, AFileTheKernelSetRefusesIsAskedAboutEachTime) {
  PlainFile file;
  Pipe p;
  FdWait w;
  Watch(w, p.reader());
  ASSERT_GE(w.epoll, 0);
  Watch(w, file.fd);
  EXPECT_TRUE(w.asking);
  EXPECT_LT(w.epoll, 0);
  FdReady ready = WaitReadable(w, -1);
  EXPECT_EQ(ready.count, 1);
  EXPECT_TRUE(ready.Has(file.fd));
  p.Put();
  ready = WaitReadable(w, -1);
  EXPECT_EQ(ready.count, 2);
  EXPECT_TRUE(ready.Has(p.reader()));
}

TEST(FdWait, WithNothingWatchedItSleeps) {
  FdWait w;
  FdReady ready;
  EXPECT_GE(SecondsOf(w, 20000, ready), 0.015);
  EXPECT_EQ(ready.count, 0);
}

TEST(FdWait, MovedSetKeepsWatching) {
  Pipe p;
  FdWait w;
  Watch(w, p.reader());
  FdWait moved = std::move(w);
  EXPECT_LT(w.epoll, 0);
  p.Put();
  FdReady ready = WaitReadable(moved, -1);
  EXPECT_TRUE(ready.Has(p.reader()));
}

}  // namespace
}  // namespace host
