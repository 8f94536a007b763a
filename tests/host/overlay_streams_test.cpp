// Event streams within bounds of their own, on 127.0.0.1 as the program
// serves them: one address, or this machine as a whole, cannot hold the
// streams a new viewer needs, and viewers that never read are given up
// before their sockets hold much of the kernel's memory.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/onair/onair.h"
#include "overlay_clients.h"
#include "pc/board.h"

namespace {

using overlaytest::Clock;

constexpr auto kServedWithin = std::chrono::seconds(1);
constexpr auto kConnectBound = std::chrono::seconds(10);
constexpr std::size_t kStreamsPerAddress = 32;
constexpr std::size_t kLoopbackStreams = 64;
const std::string kEvents = "GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n";

class OverlayStreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    overlaytest::RaiseDescriptorLimit(2 * 2048 + 600);
    host::onair::OnAirOptions o;
    o.overlayPort = 0;
    std::string error;
    ASSERT_TRUE(host::onair::Start(o, session, error)) << error;
    port = session.OverlayPort();
  }
  void TearDown() override {
    for (int fd : fds) ::close(fd);
  }
  // Opens count streams, spread over addresses 127.0.0.first and on, a
  // share each, and waits until each is connected and asked.
  void OpenStreams(int count, int first, int sources, int receiveBuffer = 0) {
    std::vector<int> opened;
    for (int i = 0; i < count; ++i) {
      const int fd = overlaytest::Connect(port, first + i % sources, false);
      if (fd < 0) continue;
      if (receiveBuffer > 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
      }
      opened.push_back(fd);
    }
    std::vector<std::size_t> sent(opened.size(), 0);
    const auto until = Clock::now() + kConnectBound;
    for (bool all = false; !all && Clock::now() < until;) {
      all = true;
      for (std::size_t i = 0; i < opened.size(); ++i) {
        sent[i] += overlaytest::SendSome(opened[i], std::string_view(kEvents).substr(sent[i]));
        all = all && sent[i] == kEvents.size();
      }
      if (!all) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    fds.insert(fds.end(), opened.begin(), opened.end());
  }
  // Reads every stream until all but the newest live ones were given up.
  void Settle(std::size_t live) {
    std::vector<bool> closed(fds.size(), false);
    std::size_t left = fds.size();
    char buf[4096];
    for (const auto until = Clock::now() + kConnectBound; left > live && Clock::now() < until;) {
      std::vector<pollfd> polls;
      for (int fd : fds) polls.push_back({fd, POLLIN, 0});
      ::poll(polls.data(), polls.size(), 20);
      for (std::size_t i = 0; i < polls.size(); ++i) {
        if (closed[i] || polls[i].revents == 0) continue;
        if (::recv(fds[i], buf, sizeof buf, MSG_DONTWAIT) == 0) {
          closed[i] = true;
          --left;
        }
      }
    }
    EXPECT_EQ(left, live) << "streams left open";
  }
  // How many streams show text within a second.
  std::size_t Following(const std::string& text) {
    std::vector<std::string> got(fds.size());
    std::size_t showing = 0;
    char buf[4096];
    for (const auto until = Clock::now() + kServedWithin; Clock::now() < until;) {
      std::vector<pollfd> polls;
      for (int fd : fds) polls.push_back({fd, POLLIN, 0});
      ::poll(polls.data(), polls.size(), 20);
      showing = 0;
      for (std::size_t i = 0; i < polls.size(); ++i) {
        if (polls[i].revents != 0) {
          const ssize_t n = ::recv(fds[i], buf, sizeof buf, MSG_DONTWAIT);
          if (n > 0) got[i].append(buf, static_cast<std::size_t>(n));
        }
        showing += got[i].find(text) != std::string::npos;
      }
    }
    return showing;
  }
  // A new viewer from 127.0.0.1: whether its stream brought the board in time.
  bool NewViewerServed() const {
    const auto asked = Clock::now();
    const int fd = overlaytest::Connect(port);
    overlaytest::SendSome(fd, kEvents);
    std::string got;
    const bool came = overlaytest::ReadUntil(fd, got, "data: {", kServedWithin);
    ::close(fd);
    return came && Clock::now() - asked < kServedWithin;
  }

  host::onair::Session session;
  int port = 0;
  std::vector<int> fds;
};

TEST_F(OverlayStreamsTest, NoAddressNorThisMachineAsAWholeLocksANewViewerOut) {
  OpenStreams(64, 1, 1);
  Settle(kStreamsPerAddress);
  EXPECT_TRUE(NewViewerServed()) << "after 64 streams from 127.0.0.1";
  OpenStreams(2048, 2, 40);
  Settle(kLoopbackStreams);
  EXPECT_TRUE(NewViewerServed()) << "after 2,048 streams from 40 loopback addresses";
  // The oldest went first; the newest, no more than the bound, still follow
  // the board.
  pc::board::Publish(true, {{"home", "9", pc::board::Kind::kNumber, false}});
  const std::size_t following = Following("\"home\":9");
  EXPECT_GE(following, 1u);
  EXPECT_LE(following, kLoopbackStreams);
  std::string got;
  EXPECT_FALSE(overlaytest::ReadUntil(fds.front(), got, "\"home\":9", kServedWithin)) << got;
}

// Bytes waiting in the kernel's send queues of the server's connections.
long ServerSendQueues(int port) {
  long total = 0;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream row(line);
      std::string slot, local, remote, state, queues;
      row >> slot >> local >> remote >> state >> queues;
      if (std::stoi(local.substr(local.rfind(':') + 1), nullptr, 16) != port) continue;
      total += std::stol(queues.substr(0, queues.find(':')), nullptr, 16);
    }
  }
  return total;
}

constexpr int kStalled = 200;
constexpr long kQueuesBound = 4 * 1024 * 1024;
constexpr auto kStallBound = std::chrono::seconds(10 + 3);

TEST_F(OverlayStreamsTest, ViewersThatNeverReadHoldLittleAndAreGivenUp) {
  // Many machines, each a loopback address of its own, under their share.
  session = {};
  host::onair::OnAirOptions o;
  o.overlayPort = 0;
  o.overlayLoopbackStreams = 100000;
  std::string error;
  ASSERT_TRUE(host::onair::Start(o, session, error)) << error;
  port = session.OverlayPort();

  OpenStreams(kStalled, 2, 10, 1);
  // A viewer that reads all along.
  const int reader = overlaytest::Connect(port);
  overlaytest::SendSome(reader, kEvents);
  std::string got;
  std::atomic<bool> reading{true};
  std::thread follow([&] {
    while (reading)
      overlaytest::ReadUntil(reader, got, "\"home\":3", std::chrono::milliseconds(50));
  });
  // Boards of 2 KB, a hundred a second, for four seconds.
  const std::string bulk(2048, 'x');
  for (int i = 0; i < 400; ++i) {
    pc::board::Publish(true, {{"bulk", bulk, pc::board::Kind::kText, false},
                              {"n", std::to_string(i), pc::board::Kind::kNumber, false}});
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_LT(ServerSendQueues(port), kQueuesBound) << "bytes queued for viewers that never read";
  // Given up once they took nothing for the stall time.
  const auto published = Clock::now();
  int closed = 0;
  for (int fd : fds) {
    closed += overlaytest::ClosedWithin(fd, published + kStallBound - Clock::now());
  }
  EXPECT_EQ(closed, kStalled);
  // The viewer that reads is kept, and follows the board.
  pc::board::Publish(true, {{"home", "3", pc::board::Kind::kNumber, false}});
  std::this_thread::sleep_for(kServedWithin);
  reading = false;
  follow.join();
  EXPECT_NE(got.find("\"n\":399"), std::string::npos);
  EXPECT_NE(got.find("\"home\":3"), std::string::npos);
  ::close(reader);
}

}  // namespace
