// The overlay under hostile load on 127.0.0.1: malformed, oversized and
// slow requests and a thousand connections at once, while the program plays
// a game. The program's screens (and with them its clock and scores) are
// those of a run without load, nothing outside the routes is served, and
// once the load is gone the overlay answers again. A header flood is cut
// off with little memory; a thousand event streams and a hundred trickling
// clients leave a new viewer served at once; the end comes at once; a crowd
// of connections leaves the program descriptors for its files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "host/onair/onair.h"
#include "overlay_clients.h"
#include "pc/board.h"
#include "tests/support/driver.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConnections = 1000;
constexpr int kSlowClients = 20;
constexpr auto kSlowStep = std::chrono::milliseconds(100);
constexpr int kSlowSteps = 30;
constexpr int kPlays = 5;
constexpr auto kConnectBound = std::chrono::seconds(10);
constexpr auto kRecoveryBound = std::chrono::seconds(20);
constexpr unsigned kManyMachines = 100000;

// The requests the thousand connections send, in turn.
std::vector<std::string> Requests() {
  return {
      "GET /board.json HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n",
      std::string("\0\xff\x01garbage\r\n\r\n", 14),
      "GET /" + std::string(100000, 'a') + " HTTP/1.1\r\nHost: localhost\r\n\r\n",
      [] {
        std::string s = "GET / HTTP/1.1\r\n";
        for (int i = 0; i < 3000; ++i) s += "X-Filler-" + std::to_string(i) + ": y\r\n";
        return s + "\r\n";
      }(),
      "POST /board.json HTTP/1.1\r\nHost: localhost\r\nContent-Length: 999999999\r\n\r\n" +
          std::string(65536, 'z'),
      "GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n",  // a stream nobody reads
      "GET /../../../../etc/passwd HTTP/1.1\r\nHost: localhost\r\n\r\n",
      "GET / HTTP/9.9\r\n\r\n",
      "GET /board.json HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nZZZ\r\n",
      "",  // connects and says nothing
  };
}

// The load comes from many machines (127.0.0.2 and on), each within the
// share of connections one address gets.
constexpr int kLoadSources = 20;
int Connect(int port, bool blocking, int i = 0) {
  return overlaytest::Connect(port, 2 + i % kLoadSources, blocking);
}

void SendSome(int fd, const std::string& s) {
  if (!s.empty()) (void)!::send(fd, s.data(), s.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Reads what arrives on fd until it closes or the deadline.
std::string Drain(int fd, Clock::time_point deadline) {
  std::string got;
  char buf[4096];
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

// One GET of the board on a fresh connection; empty when none came.
std::string GetBoard(int port) {
  const int fd = overlaytest::Connect(port);
  if (fd < 0) return {};
  SendSome(fd, "GET /board.json HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
  std::string got = Drain(fd, Clock::now() + std::chrono::seconds(2));
  ::close(fd);
  return got;
}

struct Load {
  std::vector<int> fds;
  std::atomic<bool> done{false};
  int connected = 0;
  std::string traversal;  // the answer to the path outside the routes
};

void RunLoad(int port, Load& load) {
  const auto requests = Requests();
  for (int i = 0; i < kConnections; ++i) {
    const int fd = Connect(port, false, i);
    if (fd >= 0) load.fds.push_back(fd);
  }
  // Each request goes out once its connection is up.
  std::vector<bool> sent(load.fds.size(), false);
  const auto until = Clock::now() + kConnectBound;
  while (load.connected < static_cast<int>(load.fds.size()) && Clock::now() < until) {
    std::vector<pollfd> polls;
    for (int fd : load.fds) polls.push_back({fd, POLLOUT, 0});
    ::poll(polls.data(), polls.size(), 50);
    for (std::size_t i = 0; i < polls.size(); ++i) {
      if (!sent[i] && (polls[i].revents & POLLOUT)) {
        sent[i] = true;
        ++load.connected;
        SendSome(load.fds[i], requests[i % requests.size()]);
      }
    }
  }
  // Slow clients: a request a byte at a time.
  std::vector<int> slow;
  for (int i = 0; i < kSlowClients; ++i) slow.push_back(Connect(port, true));
  const std::string request = "GET /board.json HTTP/1.1\r\nHost: localhost\r\n\r\n";
  for (int step = 0; step < kSlowSteps; ++step) {
    for (int fd : slow) {
      if (fd >= 0) SendSome(fd, request.substr(step % request.size(), 1));
    }
    std::this_thread::sleep_for(kSlowStep);
  }
  for (int fd : slow) {
    if (fd >= 0) ::close(fd);
  }
  // The path outside the routes.
  const std::size_t traversal = 6;
  const auto answered = Clock::now() + std::chrono::seconds(1);
  const std::size_t last = std::min(load.fds.size(), 3 * requests.size());
  for (std::size_t i = traversal; i < last; i += requests.size()) {
    load.traversal += Drain(load.fds[i], answered);
  }
  load.done = true;
}

// Sound off, tenths shown, sensitivity 3, palette 1.
std::string OptionFile() {
  app::OptionBytes r{};
  r[app::kOptionBitsOffset] = 1 << app::kOptTenths;
  r[app::kSensitivityOffset] = 3;
  r[app::kPaletteOffset] = 1;
  return std::string(r.begin(), r.end());
}

// The scoreboard with its clock running, points for both sides, a screen.
constexpr const char* kGame =
    "wait 7\nkey s\nsettle\nkey Space\nwait 20\nhold lshift\nwait 0.3\nrelease lshift\n"
    "hold rshift\nwait 0.3\nrelease rshift\nwait 40\nscreen\nattrs\nkey Space\nsettle\n"
    "screen\nkey Alt-X\nsettle\nscreen\n";

// Peak resident memory of this process, in KB.
long PeakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

class OverlayLoadTest : public qvtest::ScratchTest {
 protected:
  // Starts the overlay on a free port; its port (0 when it did not start).
  int Serve() {
    session = std::make_unique<host::onair::Session>();
    host::onair::OnAirOptions options;
    options.overlayPort = 0;
    // The load stands for many machines, each a loopback address of its own.
    options.overlayLoopbackStreams = kManyMachines;
    std::string error;
    EXPECT_TRUE(host::onair::Start(options, *session, error)) << error;
    return session->OverlayPort();
  }

  std::unique_ptr<host::onair::Session> session;
};

TEST_F(OverlayLoadTest, TheProgramPlaysOnAndTheOverlayAnswersAfterwards) {
  overlaytest::RaiseDescriptorLimit(2 * kConnections + 200);

  WriteFile("TOVIK.OPT", OptionFile());
  const int port = Serve();
  ASSERT_GT(port, 0);

  const qvtest::Run quiet = qvtest::Drive(&app::RunQvane, kGame);
  ASSERT_EQ(quiet.screens.size(), 3u) << quiet;

  Load load;
  std::thread loader(RunLoad, port, std::ref(load));
  int plays = 0;
  while (plays < kPlays || !load.done) {
    const qvtest::Run loaded = qvtest::Drive(&app::RunQvane, kGame);
    ++plays;
    if (loaded.out != quiet.out) {
      ADD_FAILURE() << "play " << plays << " differs from the quiet one:\n" << loaded;
      break;
    }
  }
  loader.join();
  EXPECT_GE(load.connected, kConnections / 2) << "connections the server took at once";
  EXPECT_EQ(load.traversal.find("root:"), std::string::npos);
  for (int fd : load.fds) ::close(fd);

  // With the load gone the overlay answers again, with the board as it is.
  std::string answer;
  const auto until = Clock::now() + kRecoveryBound;
  while (answer.find("HTTP/1.1 200") == std::string::npos && Clock::now() < until) {
    answer = GetBoard(port);
  }
  EXPECT_NE(answer.find("HTTP/1.1 200"), std::string::npos) << answer;
  EXPECT_NE(answer.find("\"live\":false"), std::string::npos) << answer;
}

constexpr int kFlooders = 8;
constexpr std::size_t kFloodBytes = std::size_t{200} << 20;
constexpr long kFloodGrowthKb = 100 * 1024;
constexpr auto kFloodBound = std::chrono::seconds(30);

// Eight connections each try to send 200 MB of header lines; the bytes each
// got through before the server cut it off.
std::vector<std::size_t> Flood(int port) {
  const std::string start = "GET / HTTP/1.1\r\nHost: localhost\r\n";
  const std::string line = "X-Flood: " + std::string(1014, 'f') + "\r\n";
  std::vector<int> fds;
  std::vector<std::size_t> sent(kFlooders, 0);
  std::vector<bool> open(kFlooders, true);
  for (int i = 0; i < kFlooders; ++i) fds.push_back(overlaytest::Connect(port, 2 + i));
  for (int i = 0; i < kFlooders; ++i) {
    if (fds[i] < 0 || overlaytest::SendSome(fds[i], start) != start.size()) open[i] = false;
  }
  const auto until = Clock::now() + kFloodBound;
  while (std::find(open.begin(), open.end(), true) != open.end() && Clock::now() < until) {
    for (int i = 0; i < kFlooders; ++i) {
      if (!open[i]) continue;
      pollfd p{fds[i], POLLOUT, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = ::send(fds[i], line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent[i] += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN) || (p.revents & (POLLERR | POLLHUP)) ||
          sent[i] >= kFloodBytes) {
        open[i] = false;
      }
    }
  }
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  return sent;
}

TEST_F(OverlayLoadTest, AHeaderFloodIsCutOffAndThePlayGoesOn) {
  WriteFile("TOVIK.OPT", OptionFile());
  const int port = Serve();
  ASSERT_GT(port, 0);
  const qvtest::Run quiet = qvtest::Drive(&app::RunQvane, kGame);
  const long before = PeakKb();

  std::vector<std::size_t> sent;
  std::thread flood([&] { sent = Flood(port); });
  const qvtest::Run loaded = qvtest::Drive(&app::RunQvane, kGame);
  flood.join();
  EXPECT_EQ(loaded.out, quiet.out) << loaded;
  EXPECT_LT(PeakKb() - before, kFloodGrowthKb) << "KB more at the peak";
  for (std::size_t bytes : sent) EXPECT_LT(bytes, kFloodBytes) << "a flood not cut off";
  const std::string answer = overlaytest::Ask(port,
                                              "GET /board.json HTTP/1.1\r\nHost: localhost\r\n"
                                              "Connection: close\r\n\r\n");
  EXPECT_EQ(overlaytest::Status(answer), 200) << answer;
}

// Many machines: viewers spread over 127.0.0.2 and on, within the share of
// connections one address gets.
constexpr int kStreams = 1000;
constexpr int kStreamSources = 32;
constexpr int kTricklers = 100;
constexpr int kTrickleSources = 2;
constexpr int kOneSource = 100;  // from a single address, beyond its share
constexpr int kShare = 32;       // the streams one address may hold
constexpr auto kTrickleStep = std::chrono::milliseconds(250);
constexpr auto kServedWithin = std::chrono::seconds(1);
constexpr auto kDeadline = std::chrono::seconds(5);
constexpr auto kDeadlineSlack = std::chrono::seconds(3);

// Connections that each send their request once connected.
struct Crowd {
  std::vector<int> fds;
  std::vector<std::string> got;
  void Open(int port, int count, int firstSource, int sources) {
    for (int i = 0; i < count; ++i) {
      fds.push_back(overlaytest::Connect(port, firstSource + i % sources, false));
      got.emplace_back();
    }
  }
  // Sends request on each connection as it comes up.
  void SendAll(const std::string& request, Clock::duration within) {
    std::vector<bool> sent(fds.size(), false);
    const auto until = Clock::now() + within;
    while (std::find(sent.begin(), sent.end(), false) != sent.end() && Clock::now() < until) {
      std::vector<pollfd> polls;
      for (int fd : fds) polls.push_back({fd, POLLOUT, 0});
      ::poll(polls.data(), polls.size(), 20);
      for (std::size_t i = 0; i < polls.size(); ++i) {
        if (!sent[i] && (polls[i].revents & POLLOUT)) {
          sent[i] = true;
          overlaytest::SendSome(fds[i], request);
        }
      }
    }
  }
  // Reads until every connection has shown text; how many did.
  int AllShow(const std::string& text, Clock::duration within) {
    const auto until = Clock::now() + within;
    int showing = 0;
    while (Clock::now() < until) {
      std::vector<pollfd> polls;
      for (int fd : fds) polls.push_back({fd, POLLIN, 0});
      ::poll(polls.data(), polls.size(), 20);
      showing = 0;
      char buf[4096];
      for (std::size_t i = 0; i < polls.size(); ++i) {
        if (polls[i].revents & POLLIN) {
          const ssize_t n = ::recv(fds[i], buf, sizeof buf, MSG_DONTWAIT);
          if (n > 0) got[i].append(buf, static_cast<std::size_t>(n));
        }
        showing += got[i].find(text) != std::string::npos;
      }
      if (showing == static_cast<int>(fds.size())) break;
    }
    return showing;
  }
  ~Crowd() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
};

// Clients that send a request a byte at a time, and when each was let go.
// The trickling thread writes `closed` under `mutex`; read it there too
// while the thread runs.
struct Tricklers {
  std::vector<int> fds;
  std::vector<Clock::time_point> opened, closed;
  std::mutex mutex;
  std::atomic<bool> stop{false};
  std::thread thread;
  void Start(int port, int count, int firstSource, int sources) {
    for (int i = 0; i < count; ++i) {
      fds.push_back(overlaytest::Connect(port, firstSource + i % sources));
      opened.push_back(Clock::now());
      closed.push_back(Clock::time_point::max());
    }
    thread = std::thread([this] {
      const std::string request = "GET /board.json HTTP/1.1\r\nHost: localhost\r\nX-Slow: ";
      for (std::size_t step = 0; !stop; ++step) {
        for (std::size_t i = 0; i < fds.size(); ++i) {
          std::lock_guard lock(mutex);
          if (closed[i] != Clock::time_point::max()) continue;
          char c = 0;
          const ssize_t n = ::recv(fds[i], &c, 1, MSG_DONTWAIT);
          const bool gone = n == 0 || (n < 0 && errno != EAGAIN);
          const char byte = step < request.size() ? request[step] : 'z';
          if (gone || ::send(fds[i], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
            closed[i] = Clock::now();
          }
        }
        std::this_thread::sleep_for(kTrickleStep);
      }
    });
  }
  // Tricklers not yet let go.
  long StillHeld() {
    std::lock_guard lock(mutex);
    return std::count(closed.begin(), closed.end(), Clock::time_point::max());
  }
  void Stop() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
  ~Tricklers() {
    Stop();
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
};

TEST_F(OverlayLoadTest, AThousandStreamsAndTricklersLeaveANewViewerServedAtOnce) {
  overlaytest::RaiseDescriptorLimit(2 * (kStreams + kTricklers + kOneSource) + 400);
  const int port = Serve();
  ASSERT_GT(port, 0);
  const std::string events = "GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n";

  Crowd streams;
  streams.Open(port, kStreams, 2, kStreamSources);
  streams.SendAll(events, kConnectBound);
  EXPECT_EQ(streams.AllShow("data: {\"live\":false}", kConnectBound), kStreams);
  Tricklers tricklers;
  tricklers.Start(port, kTricklers, 2 + kStreamSources, kTrickleSources);
  Crowd crowded;  // one address asking for more than its share
  crowded.Open(port, kOneSource, 2 + kStreamSources + kTrickleSources, 1);
  crowded.SendAll(events, kConnectBound);

  // A new viewer, who keeps the connection for more.
  const auto asked = Clock::now();
  const int viewer = overlaytest::Connect(port);
  overlaytest::SendSome(viewer, "GET /board.json HTTP/1.1\r\nHost: localhost\r\n\r\n");
  std::string answer;
  EXPECT_TRUE(overlaytest::ReadUntil(viewer, answer, "}", kServedWithin)) << answer;
  EXPECT_LT(Clock::now() - asked, kServedWithin);
  EXPECT_EQ(overlaytest::Status(answer), 200) << answer;
  const auto answered = Clock::now();

  // Every stream is live: a change reaches each of them.
  pc::board::Publish(true, {{"home", "7", pc::board::Kind::kNumber, false}});
  EXPECT_EQ(streams.AllShow("\"home\":7", kConnectBound), kStreams);
  EXPECT_EQ(crowded.AllShow("\"home\":7", std::chrono::milliseconds(500)), kShare)
      << "streams one address holds";

  // Each trickler is let go once its request is late.
  const auto until = Clock::now() + kDeadline + kDeadlineSlack;
  while (tricklers.StillHeld() > 0 && Clock::now() < until) {
    std::this_thread::sleep_for(kTrickleStep);
  }
  tricklers.Stop();
  // The kept connection, idle since its answer, is let go alike.
  EXPECT_TRUE(
      overlaytest::ClosedWithin(viewer, answered + kDeadline + kDeadlineSlack - Clock::now()));
  EXPECT_GE(Clock::now() - answered, kDeadline - kTrickleStep);
  ::close(viewer);
  for (int i = 0; i < kTricklers; ++i) {
    const auto held = tricklers.closed[i] - tricklers.opened[i];
    EXPECT_GE(held, kDeadline - kTrickleStep) << "trickler " << i;
    EXPECT_LE(held, kDeadline + kDeadlineSlack) << "trickler " << i;
  }
}

constexpr auto kEndBound = std::chrono::seconds(1);

TEST_F(OverlayLoadTest, TheEndComesWithinASecondWhateverTheViewersDo) {
  overlaytest::RaiseDescriptorLimit(1024);
  const int port = Serve();
  ASSERT_GT(port, 0);
  Tricklers tricklers;
  tricklers.Start(port, 40, 2, 1);
  Crowd readers, stalled, idle, posting;
  readers.Open(port, 10, 3, 1);
  readers.SendAll("GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n", kConnectBound);
  stalled.Open(port, 10, 4, 1);
  for (int fd : stalled.fds) {
    int tiny = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny);
  }
  stalled.SendAll("GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n", kConnectBound);
  idle.Open(port, 10, 5, 1);
  posting.Open(port, 10, 6, 1);
  posting.SendAll("POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 99999999\r\n\r\nz",
                  kConnectBound);
  ASSERT_EQ(readers.AllShow("data: ", kConnectBound), 10);
  const std::string bulk(16384, 'x');
  for (int i = 0; i < 50; ++i) {
    pc::board::Publish(true, {{"bulk", bulk, pc::board::Kind::kText, false},
                              {"n", std::to_string(i), pc::board::Kind::kNumber, false}});
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const auto closing = Clock::now();
  session.reset();
  EXPECT_LT(Clock::now() - closing, kEndBound);
  for (Crowd* crowd : {&readers, &idle, &posting}) {
    for (int fd : crowd->fds) EXPECT_TRUE(overlaytest::ClosedWithin(fd, kEndBound));
  }
}

// 1,100 connections from another process against a program allowed 1,024
// descriptors: the server takes no more than leaves the program room for
// its own files.
constexpr rlim_t kProgramDescriptors = 1024;
constexpr int kCrowd = 1100;
constexpr int kCrowdSources = 20;
constexpr int kFilesKept = 200;

TEST_F(OverlayLoadTest, ACrowdOfConnectionsLeavesTheProgramItsFiles) {
  int toChild[2], toParent[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(toParent), 0);
  const pid_t child = ::fork();  // before any thread runs
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(toChild[1]);
    ::close(toParent[0]);
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
    ::setrlimit(RLIMIT_NOFILE, &files);
    int port = 0;
    if (::read(toChild[0], &port, sizeof port) != sizeof port) ::_exit(1);
    Crowd crowd;
    crowd.Open(port, kCrowd, 2, kCrowdSources);
    crowd.SendAll("", kConnectBound);
    crowd.AllShow("never", std::chrono::seconds(2));  // let the server take what it takes
    const char ready = 1;
    (void)!::write(toParent[1], &ready, 1);
    char done = 0;
    (void)!::read(toChild[0], &done, 1);  // until the parent has counted
    ::_exit(0);
  }
  ::close(toChild[0]);
  ::close(toParent[1]);
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  ASSERT_GE(files.rlim_max, kProgramDescriptors);
  files.rlim_cur = kProgramDescriptors;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
  const int port = Serve();
  ASSERT_GT(port, 0);
  ASSERT_EQ(::write(toChild[1], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  char ready = 0;
  ASSERT_EQ(::read(toParent[0], &ready, 1), 1);

  std::vector<int> opened;
  for (int i = 0; i < kFilesKept; ++i) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) break;
    opened.push_back(fd);
  }
  EXPECT_EQ(static_cast<int>(opened.size()), kFilesKept) << "files the program could open";
  for (int fd : opened) ::close(fd);
  ::close(toChild[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
