// What the overlay answers a single request: Host names other than this
// machine's are misdirected, headers beyond their bounds are refused, a
// Range is ignored, and only reads are served.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/onair/onair.h"
#include "overlay_clients.h"

namespace {

using overlaytest::Ask;
using overlaytest::Body;
using overlaytest::Status;

// Each test gets an overlay of its own over real HTTP: SetUp starts one without pages, and a test
// that needs pages calls Open again, which replaces both the session and the port. Requests go out
// through Get when only the path and header lines matter, and straight through Ask when the raw
// bytes do.
class OverlayRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override { Open({}); }
  // The overlay, anew, with the pages given.
  void Open(const host::onair::OverlayPages& pages) {
    // The earlier session is let go before Start fills the same object, so a second Open in a test
    // begins from an empty one.
    session = {};
    host::onair::OnAirOptions o;
    // Port 0 lets the system choose a free one, so the real number has to be read back from the
    // session once Start has succeeded.
    o.overlayPort = 0;
    // These are the extra Host names that the tests expect to be answered besides localhost and
    // plain addresses.
    o.overlayHosts = {"scoreboard.lan", "studio"};
    o.overlayPages = pages;
    std::string error;
    // ASSERT_TRUE leaves only the function it stands in and needs that function to return void. If
    // Start fails, port keeps its former value.
    ASSERT_TRUE(host::onair::Start(o, session, error)) << error;
    port = session.OverlayPort();
  }
  // A GET of path with the header lines given, each ended here.
  std::string Get(const std::string& path, const std::vector<std::string>& lines,
                  const std::string& version = "HTTP/1.1") const {
    // Connection: close is added as the last header, so it counts as one line more than the caller
    // passed. Get("/", {"Host: localhost"}) sends the request line, Host, Connection and the empty
    // line.
    std::string request = "GET " + path + " " + version + "\r\n";
    for (const auto& line : lines) request += line + "\r\n";
    return Ask(port, request + "Connection: close\r\n\r\n");
  }

  host::onair::Session session;
  int port = 0;
};

TEST_F(OverlayRequestsTest, NamesOtherThanLocalhostAreMisdirectedAddressesAlwaysFine) {
  struct Case {
    // At least one line is needed, since the failure messages call front(). The request without
    // any Host therefore stands outside the table.
    std::vector<std::string> lines;
    int status;
  };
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
      // Searching for the key alone catches a board in either state, so a refusal that also leaked
      // the board would fail here.
      EXPECT_EQ(Body(answer).find("live"), std::string::npos) << c.lines.front() << answer;
    }
  }
  // An old client that names no host at all is no rebinding page.
  EXPECT_EQ(Status(Get("/board.json", {}, "HTTP/1.0")), 200);
  // A misdirected event stream is no stream.
  const std::string stream = Get("/events", {"Host: attacker.example"});
  EXPECT_EQ(Status(stream), 421) << stream;
  // Events in a stream begin their lines with data:, so finding none means that no event came
  // along with the refusal.
  EXPECT_EQ(stream.find("data:"), std::string::npos) << stream;
  EXPECT_EQ(Status(Get("/", {"Host: attacker.example"})), 421);
}

TEST_F(OverlayRequestsTest, ARangeIsIgnoredTheWholePageComesOnce) {
  // The page is 15 + 3264 = 3279 bytes, so all the ranges asked for below, up to byte 999, lie
  // inside it and could be satisfied.
  const std::string page = "<!doctype html>" + std::string(3264, 'p');
  Open({.page = page});
  // Builds one header with a thousand one-byte ranges, 0-0 to 999-999. It comes to 7792 bytes,
  // below the 8188-byte line that HeadersBeyondTheirBoundsAreRefused expects to pass, so its size
  // is no reason for a refusal.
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

// The pages are what the program handed over, byte for byte with their
// types; a program that handed over none has none, and the pad needs the
// control API whatever was handed over.
TEST_F(OverlayRequestsTest, ThePagesHandedOverAreServedAndNoOthers) {
  // The length is given because the bytes contain zeros: without it the string would end at the
  // first one. It also shows that a page with zeros inside arrives whole.
  const std::string font("\0\1\0\0ttf\0", 8);
  const host::onair::OverlayPages pages = {.page = "<p>bug</p>",
                                           .display = "<p>display</p>",
                                           .font = font,
                                           .pad = "<p>pad</p>",
                                           .padScript = "let pads;"};
  struct Case {
    std::string path;
    std::string type;
    std::string body;  // empty: not found even when handed over
  };
  const std::string html = "text/html; charset=utf-8";
  const Case cases[] = {
      {"/", html, pages.page},
      {"/display", html, pages.display},
      {"/pc-font.ttf", "font/ttf", font},
      {"/pad", "", ""},  // without the control API
      {"/pads.js", "", ""},
  };
  // SetUp opened the overlay without pages, so even the paths that are served further down must
  // answer 404 here.
  for (const Case& c : cases) {
    const std::string answer = Get(c.path, {"Host: localhost"});
    EXPECT_EQ(Status(answer), 404) << c.path << "\n" << answer;
    EXPECT_EQ(Body(answer), "Not found\n") << c.path;
  }
  // The board does not depend on the pages handed over.
  EXPECT_EQ(Status(Get("/board.json", {"Host: localhost"})), 200);

  Open(pages);
  for (const Case& c : cases) {
    const std::string answer = Get(c.path, {"Host: localhost"});
    if (c.body.empty()) {
      EXPECT_EQ(Status(answer), 404) << c.path << "\n" << answer;
      continue;
    }
    EXPECT_EQ(Status(answer), 200) << c.path << "\n" << answer;
    EXPECT_EQ(Body(answer), c.body) << c.path;
    // The line ends on both sides pin the whole header, so a type with anything added or missing
    // fails.
    EXPECT_NE(answer.find("\r\nContent-Type: " + c.type + "\r\n"), std::string::npos) << answer;
  }
}

TEST_F(OverlayRequestsTest, HeadersBeyondTheirBoundsAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int status;
  };
  // Makes a Host line and count more, each size bytes long with its line end. For size 40,
  // "X-Filler-0: " takes 12 bytes, then come 26 of 'y' and 2 for the line end. size must be no
  // less than the name plus 2, or the unsigned subtraction wraps.
  auto filler = [](int count, std::size_t size) {
    std::vector<std::string> lines = {"Host: localhost"};
    for (int i = 0; i < count; ++i) {
      std::string name = "X-Filler-" + std::to_string(i) + ": ";
      lines.push_back(name + std::string(size - name.size() - 2, 'y'));
    }
    return lines;
  };
  // Three bounds are tried apart: the number of lines, the length of one line and the sum of all.
  // The 7 KB lines are each short enough alone, so 35 KB is refused for its sum. The last case
  // sends far more than the bound and still expects a readable 431.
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

TEST_F(OverlayRequestsTest, OnlyTheRoutesAreReadAndNothingIsWritten) {
  struct Case {
    std::string request;
    int status;
  };
  // Reads of unknown paths give 404 and other methods 405, even on paths that exist. The PUT
  // announces 999999999 bytes but sends two, so its answer must come without waiting for the rest.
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
    // A Unix passwd file normally has a line starting with root:, so this would show the file's
    // contents in an answer.
    EXPECT_EQ(answer.find("root:"), std::string::npos);
  }
  // After the POST of {} the board must read as it did before.
  EXPECT_EQ(Body(Get("/board.json", {"Host: localhost"})), "{\"live\":false}");
}

TEST_F(OverlayRequestsTest, RequestsOutsideTheStandardAreRefused) {
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  // Ends the headers, so whatever is appended after it is body, as abcde is in the case of two
  // lengths.
  const std::string end = "Connection: close\r\n\r\n";
  // Two equal lengths agree and pass, while 0 and 5 contradict each other and are refused. Encoded
  // control characters give 400 in path and query alike, but encoded UTF-8 is acceptable and
  // merely finds no route, hence 404.
  const Case cases[] = {
      {"HTTP/1.1 without Host", "GET /board.json HTTP/1.1\r\n" + end, 400},
      {"an empty Host", "GET /board.json HTTP/1.1\r\nHost:\r\n" + end, 400},
      {"a space before the colon", "GET /board.json HTTP/1.1\r\nHost : evil.com\r\n" + end, 400},
      {"a tab before the colon", "GET /board.json HTTP/1.1\r\nHost\t: localhost\r\n" + end, 400},
      {"a space in a name", "GET /board.json HTTP/1.1\r\nHost: localhost\r\nX Y: z\r\n" + end, 400},
      {"two lengths",
       "GET /board.json HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n"
       "Content-Length: 5\r\n" +
           end + "abcde",
       400},
      {"a length that is no number",
       "GET /board.json HTTP/1.1\r\nHost: localhost\r\n"
       "Content-Length: 1x\r\n" +
           end,
       400},
      {"the same length twice",
       "GET /board.json HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n"
       "Content-Length: 0\r\n" +
           end,
       200},
      {"%00 in the path", "GET /board.json%00.txt HTTP/1.1\r\nHost: localhost\r\n" + end, 400},
      {"%0a in the path", "GET /board.json%0a HTTP/1.1\r\nHost: localhost\r\n" + end, 400},
      {"%7f in the path", "GET /%7f HTTP/1.1\r\nHost: localhost\r\n" + end, 400},
      {"%01 in the query", "GET /board.json?x=%01 HTTP/1.1\r\nHost: localhost\r\n" + end, 400},
      {"a plain query", "GET /board.json?x=1 HTTP/1.1\r\nHost: localhost\r\n" + end, 200},
      {"UTF-8 in the path", "GET /%C3%A9 HTTP/1.1\r\nHost: localhost\r\n" + end, 404},
  };
  for (const Case& c : cases) {
    const std::string answer = Ask(port, c.request);
    EXPECT_EQ(Status(answer), c.status) << c.what << "\n" << answer;
    if (c.status != 200) {
      EXPECT_EQ(answer.find("live"), std::string::npos) << c.what;
    }
  }
  // A refusal leaves the next request on a kept connection unharmed.
  const std::string kept = Ask(port,
                               "GET /%00 HTTP/1.1\r\nHost: localhost\r\n\r\n"
                               "GET /board.json HTTP/1.1\r\nHost: localhost\r\n" +
                                   end);
  EXPECT_EQ(Status(kept), 400) << kept;
  EXPECT_EQ(Status(Get("/board.json", {"Host: localhost"})), 200);
}

// Every answer, a refusal too, tells browsers not to guess its type and not
// to show it inside another site's page; a page allows its own inline
// script by its hash and nothing from elsewhere.
TEST_F(OverlayRequestsTest, EveryAnswerCarriesTheSecurityHeaders) {
  Open({.page = "<!doctype html><style>b{}</style><script>let a=1;</script>"});
  // One answer of each sort: a page, the board, 404, 421 and 405. The page must stay first, as
  // answers[0] is examined further below.
  const std::string answers[] = {
      Get("/", {"Host: localhost"}),
      Get("/board.json", {"Host: localhost"}),
      Get("/nowhere", {"Host: localhost"}),
      Get("/", {"Host: attacker.example"}),
      Ask(port, "DELETE / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n"),
  };
  for (const std::string& answer : answers) {
    // Only the head is searched, so text in a body cannot satisfy a check. The cut drops the last
    // header's line end, which is why the searches anchor on the line end before a name and not on
    // one after the value.
    const std::string head = answer.substr(0, answer.find("\r\n\r\n"));
    EXPECT_NE(head.find("\r\nX-Content-Type-Options: nosniff"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nX-Frame-Options: DENY"), std::string::npos) << head;
    EXPECT_NE(head.find("frame-ancestors 'none'"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nContent-Security-Policy: default-src 'none'"), std::string::npos)
        << head;
  }
  // Again the head alone, this time for the parts of the policy that are checked on the page only.
  const std::string page = answers[0].substr(0, answers[0].find("\r\n\r\n"));
  // sha256 of "let a=1;"
  EXPECT_NE(page.find("script-src 'self' 'sha256-gzFfZBIOk0YYiNwv7EJGnTMpkU7Qc/ffONYxBxCjmDA='"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("connect-src 'self'"), std::string::npos) << page;
  EXPECT_EQ(page.find("unsafe-eval"), std::string::npos) << page;
  // An event stream stays open after its first event, so this request passes 500 ms of its own and
  // checks what has arrived by then.
  const std::string stream = Ask(port, "GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n", 1,
                                 std::chrono::milliseconds(500));
  EXPECT_NE(stream.find("\r\nX-Content-Type-Options: nosniff"), std::string::npos) << stream;
}

}  // namespace
