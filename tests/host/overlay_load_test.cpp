// The overlay under hostile load on 127.0.0.1: malformed, oversized and
// slow requests and a thousand connections at once, while the program plays
// a game. The program's screens (and with them its clock and scores) are
// those of a run without load, nothing outside the routes is served, and
// once the load is gone the overlay answers again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "host/onair/onair.h"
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

// The requests the thousand connections send, in turn.
std::vector<std::string> Requests() {
  return {
      "GET /board.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
      std::string("\0\xff\x01garbage\r\n\r\n", 14),
      "GET /" + std::string(100000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
      [] {
        std::string s = "GET / HTTP/1.1\r\n";
        for (int i = 0; i < 3000; ++i) s += "X-Filler-" + std::to_string(i) + ": y\r\n";
        return s + "\r\n";
      }(),
      "POST /board.json HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999\r\n\r\n" +
          std::string(65536, 'z'),
      "GET /events HTTP/1.1\r\nHost: x\r\n\r\n",  // a stream nobody reads
      "GET /../../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n",
      "GET / HTTP/9.9\r\n\r\n",
      "GET /board.json HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nZZZ\r\n",
      "",  // connects and says nothing
  };
}

int Connect(int port, bool blocking) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  return fd;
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
  const int fd = Connect(port, true);
  if (fd < 0) return {};
  SendSome(fd, "GET /board.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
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
    const int fd = Connect(port, false);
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
  const std::string request = "GET /board.json HTTP/1.1\r\nHost: x\r\n\r\n";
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

class OverlayLoadTest : public qvtest::ScratchTest {};

TEST_F(OverlayLoadTest, TheProgramPlaysOnAndTheOverlayAnswersAfterwards) {
  // Room for both ends of every connection.
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
  ::setrlimit(RLIMIT_NOFILE, &files);
  ASSERT_GE(files.rlim_cur, rlim_t{2 * kConnections + 200});

  WriteFile("TOVIK.OPT", OptionFile());
  host::onair::OnAirOptions options;
  options.overlayPort = 0;
  host::onair::Session session;
  std::string error;
  ASSERT_TRUE(host::onair::Start(options, session, error)) << error;
  const int port = session.OverlayPort();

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

}  // namespace
