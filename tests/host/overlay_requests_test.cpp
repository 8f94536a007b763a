// What the overlay answers a single request: Host names other than this
// machine's are misdirected, headers beyond their bounds are refused, a
// Range is ignored, and only reads are served.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/onair/onair.h"
#include "overlay_clients.h"
#include "pc/board.h"

namespace {

using overlaytest::Ask;
using overlaytest::Body;
using overlaytest::Status;

// Each test gets a server of its own, started before the test body; a failed start ends the test
// there.
class OverlayRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::onair::OnAirOptions o;
    // Port 0 asks the system for a free port, so the real number is known only after Start and has
    // to be read back from the session.
    o.overlayPort = 0;
    o.overlayHosts = {"scoreboard.lan", "studio"};
    std::string error;
    ASSERT_TRUE(host::onair::Start(o, session, error)) << error;
    port = session.OverlayPort();
  }
  // A GET of path with the header lines given, each ended here.
  std::string Get(const std::string& path, const std::vector<std::string>& lines,
                  const std::string& version = "HTTP/1.1") const {
    // No Host line is added here, so a caller can send none, one or two. The Connection line is
    // added to each request and counts as one more header when a test measures the bounds.
    std::string request = "GET " + path + " " + version + "\r\n";
    for (const auto& line : lines) request += line + "\r\n";
    return Ask(port, request + "Connection: close\r\n\r\n");
  }

  host::onair::Session session;
  int port = 0;
};

// Three outcomes are told apart: 200 for localhost, a literal address or a name given in the
// options, 421 for a well-formed host that is none of these, and 400 for a Host that cannot be
// parsed or comes twice. Upper or lower case makes no difference, and a known name counts only as
// the whole name, not as the start of a longer one.
TEST_F(OverlayRequestsTest, NamesOtherThanLocalhostAreMisdirectedAddressesAlwaysFine) {
  struct Case {
    std::vector<std::string> lines;
    int status;
  };
  // This row carries the port really in use; the rows with 8090 pass as well, so the port in Host
  // need not match it.
  const std::string self = "127.0.0.1:" + std::to_string(port);
  const Case cases[] = {
      {{"Host: localhost"}, 200},
      {{"Host: LocalHost:8090"}, 200},
      {{"Host: " + self}, 200},
      {{"Host: 192.168.1.5:8090"}, 200},  // a TV's browser on the local network
      {{"Host: 10.0.0.7"}, 200},
      {{"Host: [::1]:8090"}, 200},
      {{"Host: [fe80::1]"}, 200},
      {{"Host: scoreboard.lan"}, 200},  // named by the option
      {{"Host: STUDIO:8090"}, 200},
      {{"Host: attacker.example"}, 421},
      {{"Host: attacker.example:" + std::to_string(port)}, 421},
      {{"Host: localhost.attacker.example"}, 421},
      {{"Host: 127.0.0.1.attacker.example"}, 421},
      {{"Host: scoreboard.lan.attacker.example"}, 421},
      {{"Host: 0x7f.1"}, 421},
      {{"Host: localhost:port"}, 400},
      {{"Host: [::1"}, 400},
      {{"Host: localhost", "Host: attacker.example"}, 400},
  };
  for (const Case& c : cases) {
    const std::string answer = Get("/board.json", c.lines);
    EXPECT_EQ(Status(answer), c.status) << c.lines.front() << "\n" << answer;
    if (c.status == 200) {
      EXPECT_EQ(Body(answer), "{\"live\":false}") << c.lines.front();
    } else {
      // A refusal must not give away the board's state in its body either.
      EXPECT_EQ(Body(answer).find("live"), std::string::npos) << c.lines.front() << answer;
    }
  }
  // An old client that names no host at all is no rebinding page.
  EXPECT_EQ(Status(Get("/board.json", {}, "HTTP/1.0")), 200);
  // A misdirected event stream is no stream.
  const std::string stream = Get("/events", {"Host: attacker.example"});
  EXPECT_EQ(Status(stream), 421) << stream;
  EXPECT_EQ(stream.find("data:"), std::string::npos) << stream;
  EXPECT_EQ(Status(Get("/", {"Host: attacker.example"})), 421);
}

TEST_F(OverlayRequestsTest, ARangeIsIgnoredTheWholePageComesOnce) {
  // The page is 15 + 3264 = 3279 bytes, so each range asked for below lies inside it and could
  // have been served.
  const std::string page = "<!doctype html>" + std::string(3264, 'p');
  pc::board::SetPage(page);
  // Builds "Range: bytes=0-0,1-1,...,999-999", 7792 characters in one line. That stays under the 8
  // KB line accepted in the bounds test, so a 200 here shows the range being ignored and not a
  // header refused for its size.
  std::string ranges = "Range: bytes=0-0";
  for (int i = 1; i < 1000; ++i) {
    ranges += ',';
    ranges += std::to_string(i);
    ranges += '-';
    ranges += std::to_string(i);
  }
  for (const std::string& range : {std::string("Range: bytes=0-10"), ranges}) {
    const std::string answer = Get("/", {"Host: localhost", range});
    EXPECT_EQ(Status(answer), 200) << answer.substr(0, 300);
    EXPECT_EQ(Body(answer), page);
    EXPECT_EQ(answer.find("Content-Range"), std::string::npos);
  }
}

// Three bounds are tried from both sides: the number of lines, the length of one line and the sum
// of all. Going past one of them gives 431.
TEST_F(OverlayRequestsTest, HeadersBeyondTheirBoundsAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int status;
  };
  // size counts the whole line with its CRLF. For size 40 the name "X-Filler-0: " takes 12 bytes
  // and the line end 2, which leaves 26 of 'y'. size must be at least the name plus 2, or the
  // unsigned subtraction wraps.
  auto filler = [](int count, std::size_t size) {
    std::vector<std::string> lines = {"Host: localhost"};
    for (int i = 0; i < count; ++i) {
      std::string name = "X-Filler-" + std::to_string(i) + ": ";
      lines.push_back(name + std::string(size - name.size() - 2, 'y'));
    }
    return lines;
  };
  // The 101 short lines come to only about 4 KB, so that row can fail on the count alone. Four
  // lines of 7 KB pass and five do not, though each line is within its own bound.
  const Case cases[] = {
      // With Host and Connection.
      {"100 lines", filler(98, 40), 200},
      {"101 lines", filler(99, 40), 431},
      {"a line of 8 KB", filler(1, 8 * 1024 - 4), 200},
      {"a line of 9 KB", filler(1, 9 * 1024), 431},
      {"28 KB in all", filler(4, 7 * 1024), 200},
      {"35 KB in all", filler(5, 7 * 1024), 431},
      {"200 KB in all", filler(25, 8 * 1024), 431},
  };
  for (const Case& c : cases) {
    const std::string answer = Get("/board.json", c.lines);
    EXPECT_EQ(Status(answer), c.status) << c.what << "\n" << answer.substr(0, 300);
  }
}

// The requests are written out whole because Get can send nothing but GET.
TEST_F(OverlayRequestsTest, OnlyTheRoutesAreReadAndNothingIsWritten) {
  struct Case {
    std::string request;
    int status;
  };
  // An unknown path gives 404, a writing method on a known path 405. The PUT announces 999999999
  // bytes and sends two, so its answer has to come without waiting for the body.
  const Case cases[] = {
      {"GET /nowhere HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n", 404},
      {"GET /../../../../etc/passwd HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n", 404},
      {"HEAD /board.json HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n", 200},
      {"POST /board.json HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\n\r\n{}", 405},
      {"PUT / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 999999999\r\n\r\nzz", 405},
      {"DELETE /events HTTP/1.1\r\nHost: localhost\r\n\r\n", 405},
  };
  for (const Case& c : cases) {
    const std::string answer = Ask(port, c.request);
    EXPECT_EQ(Status(answer), c.status) << c.request << "\n" << answer;
    // "root:" would show that the password file had been read through the climbing path.
    EXPECT_EQ(answer.find("root:"), std::string::npos);
  }
  // After the refused writes the board still reads as before.
  EXPECT_EQ(Body(Get("/board.json", {"Host: localhost"})), "{\"live\":false}");
}

}  // namespace
