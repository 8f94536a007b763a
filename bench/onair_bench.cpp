// The overlay's event stream: from a change of the board to the viewer
// holding it, over loopback.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/onair/gamelog.h"
#include "host/onair/onair.h"
#include "pc/board.h"
#include "tests/support/loopback.h"

namespace {

// Reads until a whole event ("\n\n") came; false after 1 s.
bool ReadEvent(int fd) {
  std::string acc;
  while (acc.find("\n\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) return false;
    char buf[8192];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    acc.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

void BM_EventToViewer(benchmark::State& state) {
  host::onair::OnAirOptions o;
  o.overlayPort = 0;
  host::onair::Session session;
  std::string error;
  if (!host::onair::Start(o, session, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  int fd = testsupport::ConnectLoopback(session.OverlayPort());
  std::string request = "GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n";
  if (fd < 0 || ::write(fd, request.data(), request.size()) < 0 || !ReadEvent(fd)) {
    state.SkipWithError("no event stream");
    return;
  }
  static int score = 0;  // every change differs, across runs too
  for (auto _ : state) {
    pc::board::Publish(true, {{"home", std::to_string(++score), pc::board::Kind::kNumber, true}});
    if (!ReadEvent(fd)) state.SkipWithError("event lost");
  }
  ::close(fd);
}
BENCHMARK(BM_EventToViewer)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The program's end with a viewer whose socket is full and never drained
// and an idle connection kept open, as browsers keep them: the server stops
// without waiting long on either.
void BM_StopWithViewersAttached(benchmark::State& state) {
  const std::string bulk(8192, 'x');
  std::string request = "GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n";
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<host::onair::Session>();
    host::onair::OnAirOptions o;
    o.overlayPort = 0;
    std::string error;
    if (!host::onair::Start(o, *session, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    int fd = testsupport::ConnectLoopback(session->OverlayPort());
    int tiny = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny);
    if (fd < 0 || ::write(fd, request.data(), request.size()) < 0) {
      state.SkipWithError("no event stream");
      break;
    }
    int idle = testsupport::ConnectLoopback(session->OverlayPort());
    std::string get = "GET /board.json HTTP/1.1\r\nHost: localhost\r\n\r\n";
    pollfd answered{idle, POLLIN, 0};
    if (idle < 0 || ::write(idle, get.data(), get.size()) < 0 || ::poll(&answered, 1, 1000) != 1) {
      state.SkipWithError("no board");
      break;
    }
    for (int i = 0; i < 2000; ++i) {
      pc::board::Publish(true, {{"bulk", bulk, pc::board::Kind::kText, false},
                                {"n", std::to_string(i), pc::board::Kind::kNumber, false}});
    }
    state.ResumeTiming();
    session.reset();
    state.PauseTiming();
    ::close(fd);
    ::close(idle);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StopWithViewersAttached)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A game event in the log as the program's thread pays for it: the line is
// handed over; writing it and the wait for the disk are the log's thread's.
void BM_LogEvent(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qv-log-bench-XXXXXX").string();
  char* folder = ::mkdtemp(pattern.data());
  if (folder == nullptr) {
    state.SkipWithError("no folder for the log");
    return;
  }
  const std::string file = std::string(folder) + "/game.log";
  {
    host::onair::GameLog log;
    std::string error;
    if (!host::onair::OpenGameLog(log, file, error)) {
      state.SkipWithError(error.c_str());
    } else {
      for (auto _ : state) host::onair::WriteGameLog(log, "00:00  point home +1, 1-0");
    }
    host::onair::AskGameLogToEnd(log);
    host::onair::EndGameLog(log, host::onair::WorkerClock::now() + host::onair::kServiceEndWait);
  }
  ::unlink(file.c_str());
  ::rmdir(folder);
}
BENCHMARK(BM_LogEvent)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The feed in a fresh folder of the temporary disk; removed after.
struct FeedFolder {
  std::string path = (std::filesystem::temp_directory_path() / "qv-feed-bench-XXXXXX").string();
  bool made = ::mkdtemp(path.data()) != nullptr;
  ~FeedFolder() {
    std::error_code ec;
    if (made) std::filesystem::remove_all(path, ec);
  }
};

// A clock of tenths as the feed gets it: "00:SS.T". With replace, the
// score changes length too ("9" and "10"), so every change is a flushed
// replacement.
pc::board::Board ClockBoard(int n, bool replace) {
  char clock[16];
  std::snprintf(clock, sizeof clock, "00:%02d.%d", n / 10 % 60, n % 10);
  std::string home = replace ? (n % 2 ? "9" : "10") : "9";
  return {true,
          {{"clock", clock, pc::board::Kind::kText, true},
           {"home", home, pc::board::Kind::kNumber, true}}};
}

// What a change costs: on the program's thread (settle 0: the clock's
// path, handing the change over) and in all (settle 1: until the files
// hold it), written over (replace 0) or replaced and flushed (replace 1).
void BM_FeedChange(benchmark::State& state) {
  const bool settle = state.range(0) != 0, replace = state.range(1) != 0;
  FeedFolder folder;
  host::onair::OnAirOptions o;
  o.feedDir = folder.path;
  host::onair::Session session;
  std::string error;
  if (!folder.made || !host::onair::Start(o, session, error)) {
    state.SkipWithError("no feed");
    return;
  }
  int n = 0;
  for (auto _ : state) {
    pc::board::Board b = ClockBoard(++n, replace);
    pc::board::Publish(b.live, std::move(b.fields));
    if (settle) session.Settle();
    state.PauseTiming();
    if (!settle) session.Settle();  // one change at a time, as the clock gives them
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FeedChange)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"settle", "replace"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
