// The control API on a real overlay on 127.0.0.1: every key name enters
// the remote inbox as its key, every refused request leaves it untouched,
// the rate limit, leases, and the token's file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/common/keys.h"
#include "host/common/remote.h"
#include "host/onair/control.h"
#include "host/onair/onair.h"
#include "host/onair/pairing.h"
#include "overlay_clients.h"
#include "pc/environment.h"

namespace {

namespace fs = std::filesystem;
using overlaytest::Ask;
using overlaytest::Body;
using overlaytest::Status;
namespace remote = host::remote;

// What the inbox holds now.
remote::Drained Take() {
  // Draining takes the keys and notes out, but a hold stays: later drains report it again until it
  // is released, its lease runs out or Clear is called.
  remote::Drained d;
  remote::Drain(d);
  return d;
}

// Each test gets a data folder of its own and a running overlay with the control API on. The inbox
// is shared by the whole process, so it is cleared both before and after a test.
class ControlTest : public ::testing::Test {
 protected:
  // Short fixed texts, so that a served page can be compared whole with what was handed in.
  inline static const host::onair::OverlayPages kPages = {.pad = "<p>pad</p>",
                                                          .padScript = "let pads;"};
  // XDG_DATA_HOME has to point at the test's folder before Start runs, because Start puts the
  // token file below it and the token is read back from there.
  void SetUp() override {
    remote::Clear();
    // The process id keeps test programs running side by side apart. The folder is removed first
    // in case an earlier process with the same id left one behind.
    dir = fs::temp_directory_path() / ("qv-control-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Kept as an optional so that TearDown can tell a variable that was not set, which it unsets
    // again, from one that had a value.
    if (const char* was = std::getenv("XDG_DATA_HOME")) dataHome = was;
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    pc::environment::Take();
    host::onair::OnAirOptions o;
    // Port 0 lets the system pick a free port; OverlayPort tells afterwards which one it was.
    o.overlayPort = 0;
    o.control = true;
    o.overlayPages = kPages;
    std::string error;
    // A failure here skips the test's body, but TearDown still runs and puts the environment back.
    ASSERT_TRUE(host::onair::Start(o, session, error)) << error;
    port = session.OverlayPort();
    token = ReadText(dir / "qvane" / host::onair::kTokenFileName);
    token.pop_back();  // its line end
  }
  // The session ends before the inbox is cleared, so a request still being served cannot leave a
  // key for the next test. Some tests have already ended the session themselves; End is then
  // called a second time.
  void TearDown() override {
    if (dataHome) {
      ::setenv("XDG_DATA_HOME", dataHome->c_str(), 1);
      pc::environment::Take();
    } else {
      ::unsetenv("XDG_DATA_HOME");
      pc::environment::Take();
    }
    session.End();
    remote::Clear();
    fs::remove_all(dir);
  }
  // Reads raw characters up to the end of the file, line ends included. A file that cannot be
  // opened gives an empty string.
  static std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // A request to /control with the header lines given and a body.
  std::string Send(const std::vector<std::string>& lines, const std::string& body,
                   const std::string& method = "POST", int source = 1) const {
    // The Host line is always written here, so a caller that passes another one sends two, which
    // is what the last refused case below relies on.
    std::string request = method + " /control HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& line : lines) request += line + "\r\n";
    // The length is worked out from the body, 0 for an empty one, so callers must not pass a
    // Content-Length themselves.
    request += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return Ask(port, request + body, source);
  }
  // Builds a request with everything in order. It reads the port and token members at each call,
  // so a test can aim it at another server by changing them. The source tells clients apart for
  // the rate limit.
  std::string Command(const std::string& body, int source = 1) const {
    return Send({"Authorization: Bearer " + token, "Content-Type: application/json"}, body, "POST",
                source);
  }

  fs::path dir;
  // Empty when XDG_DATA_HOME was not set before the test.
  std::optional<std::string> dataHome;
  host::onair::Session session;
  int port = 0;
  std::string token;
};

// Each row sends one command and drains the inbox straight after it, so what is found there can
// only come from that row.
TEST_F(ControlTest, EveryKeyNameEntersAsTheKeyItStandsFor) {
  struct Case {
    std::string body;
    std::string key;  // as KeyByName names it; empty for a hold
    pc::Byte held = 0;
    // The note starts with the device's name when the request gives one, as in "pad 'table': home
    // held", and with "control:" when it does not.
    std::string note;
  };
  const Case cases[] = {
      {R"({"key":"home-tap","device":"referee 1"})", "z", 0, "pad 'referee 1': home +1"},
      {R"({"key":"visitors-tap"})", "n", 0, "control: visitors +1"},
      {R"({"key":"home-tap","ctrl":true})", "Ctrl-Z", 0, "control: home -1"},
      {R"({"key":"visitors-tap","ctrl":true})", "Ctrl-N", 0, "control: visitors -1"},
      {R"({"key":"home"})", "z", 0, "control: home +1"},  // a held key pressed taps
      {R"({"key":"start"})", "Enter", 0, "control: start"},
      {R"({"key":"stop"})", "-", 0, "control: stop"},
      {R"({"key":"period"})", "p", 0, "control: period"},
      {R"({"key":"buzzer"})", "b", 0, "control: buzzer"},
      {R"({"key":"sound"})", "s", 0, "control: sound"},
      {R"({"key":"help"})", "F1", 0, "control: help"},
      {R"({"key":"set-clock"})", "F2", 0, "control: set-clock"},
      {R"({"key":"count-direction"})", "F4", 0, "control: count-direction"},
      {R"({"key":"reset"})", "Ctrl-R", 0, "control: reset"},
      {R"({"key":"reset-clock"})", "Ctrl-C", 0, "control: reset-clock"},
      {R"({"key":"reset-home"})", "Ctrl-H", 0, "control: reset-home"},
      {R"({"key":"reset-visitors"})", "Ctrl-V", 0, "control: reset-visitors"},
      {R"({"key":"quit"})", "Alt-X", 0, "control: quit"},
      {R"({"key":"enter"})", "Enter", 0, "control: enter"},
      {R"({"key":"esc"})", "Esc", 0, "control: esc"},
      {R"({"key":"up"})", "Up", 0, "control: up"},
      {R"({"key":"down"})", "Down", 0, "control: down"},
      {R"({"key":"left"})", "Left", 0, "control: left"},
      {R"({"key":"right"})", "Right", 0, "control: right"},
      {R"({"key":"home","action":"down","device":"table"})", "", pc::kShiftLeft,
       "pad 'table': home held"},
      {R"({"key":"visitors","action":"down","ctrl":true})", "", pc::kShiftRight | pc::kShiftCtrl,
       "control: visitors held with Ctrl"},
  };
  for (const Case& c : cases) {
    const std::string answer = Command(c.body);
    ASSERT_EQ(Status(answer), 200) << c.body << "\n" << answer;
    const remote::Drained d = Take();
    // A hold queues no key; it shows only in the shift state.
    if (c.key.empty()) {
      EXPECT_TRUE(d.keys.empty()) << c.body;
      EXPECT_EQ(d.held, c.held) << c.body;
      // Lets go of the hold before the next row. Otherwise the home row's kShiftLeft would still
      // be set when the visitors row expects only kShiftRight and kShiftCtrl.
      remote::Clear();
    } else {
      ASSERT_EQ(d.keys.size(), 1u) << c.body;
      const auto want = host::KeyByName(c.key);
      ASSERT_TRUE(want) << c.key;
      // Both halves are compared because neither is enough alone: on a PC, keys such as F1 and Up
      // share the character code 0 and differ only in the scan code.
      EXPECT_EQ(d.keys[0].ascii, want->ascii) << c.body;
      EXPECT_EQ(d.keys[0].scan, want->scan) << c.body;
    }
    EXPECT_EQ(d.notes, std::vector<std::string>{c.note}) << c.body;
  }
  // Every name of the table was tried.
  EXPECT_EQ(host::onair::ControlKeys().size(), 23u);
}

TEST_F(ControlTest, ARefusedRequestChangesNothing) {
  const std::string json = "Content-Type: application/json";
  const std::string bearer = "Authorization: Bearer " + token;
  // A body that is accepted with the right headers, so in the rows that use it the headers alone
  // cause the refusal.
  const std::string tap = R"({"key":"home-tap"})";
  struct Case {
    std::vector<std::string> lines;
    std::string body;
    std::string method;
    int status;
    std::string says;  // in the answer's body
  };
  // The token rows include near misses: the right token with one character too many, with its
  // first one gone, under another scheme and with no scheme at all. The row with 1100 letters
  // passes 1024 bytes on its padding alone.
  const Case cases[] = {
      {{json}, tap, "POST", 401, "token"},
      {{json, "Authorization: Bearer wrong"}, tap, "POST", 401, "token"},
      {{json, "Authorization: Bearer " + token + "x"}, tap, "POST", 401, "token"},
      {{json, "Authorization: Bearer " + token.substr(1)}, tap, "POST", 401, "token"},
      {{json, "Authorization: Basic " + token}, tap, "POST", 401, "token"},
      {{json, "Authorization: " + token}, tap, "POST", 401, "token"},
      {{json, bearer}, R"({"key":"touchdown"})", "POST", 400, "home visitors home-tap"},
      {{json, bearer}, R"({"key":"start","action":"down"})", "POST", 400, "held"},
      {{json, bearer}, R"({"key":"home","action":"hold"})", "POST", 400, "action"},
      {{json, bearer}, R"({"key":"home-tap","ctrl":"yes"})", "POST", 400, "ctrl"},
      {{json, bearer}, R"({"key":"home-tap","device":"a\u0007b"})", "POST", 400, "device"},
      {{json, bearer},
       R"({"key":"home-tap","device":")" + std::string(33, 'd') + "\"}",
       "POST",
       400,
       "device"},
      {{json, bearer}, R"({"key":"home-tap","holder":"a b"})", "POST", 400, "holder"},
      {{json, bearer}, R"({"key":"home-tap")", "POST", 400, "JSON"},
      {{json, bearer}, R"({"key":["home-tap"]})", "POST", 400, "JSON"},
      {{json, bearer}, R"({"key":"home-tap"} x)", "POST", 400, "JSON"},
      {{json, bearer}, "{}", "POST", 400, "key"},
      {{json, bearer},
       R"({"key":"home-tap","pad":")" + std::string(1100, 'p') + "\"}",
       "POST",
       413,
       "1 KB"},
      {{"Content-Type: text/plain", bearer}, tap, "POST", 415, "json"},
      {{"Content-Type: application/x-www-form-urlencoded", bearer}, tap, "POST", 415, "json"},
      {{bearer}, tap, "POST", 415, "json"},
      {{json, bearer}, "", "GET", 405, "POST"},
      {{json, bearer}, "", "PUT", 405, "POST"},
      {{json, bearer, "Host: attacker.example"}, tap, "POST", 400, ""},
  };
  for (const Case& c : cases) {
    const std::string answer = Send(c.lines, c.body, c.method);
    EXPECT_EQ(Status(answer), c.status) << c.body.substr(0, 60) << "\n" << answer;
    EXPECT_NE(Body(answer).find(c.says), std::string::npos) << answer;
    // Without these headers a browser keeps the answer from a page of another origin, and refusals
    // must not be an exception.
    EXPECT_EQ(answer.find("Access-Control"), std::string::npos) << answer;
    EXPECT_EQ(answer.find(token), std::string::npos) << answer;
    remote::Drained d;
    // Drain answers false when it has nothing to report. The inbox is not cleared between rows, so
    // anything let in shows up at the row that let it in.
    EXPECT_FALSE(remote::Drain(d)) << c.body.substr(0, 60);
  }
  // A page elsewhere asks first; the answer lets nothing through.
  const std::string preflight = Ask(port,
                                    "OPTIONS /control HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Origin: http://attacker.example\r\n"
                                    "Access-Control-Request-Method: POST\r\n"
                                    "Access-Control-Request-Headers: authorization,content-type\r\n"
                                    "Connection: close\r\n\r\n");
  // A browser sends a cross-origin POST with an Authorization header only after the preflight has
  // succeeded and allowed it, so this answer stops the command before it is sent.
  EXPECT_EQ(Status(preflight), 405) << preflight;
  EXPECT_EQ(preflight.find("Access-Control"), std::string::npos) << preflight;
  // A body sent in chunks is bounded as well.
  const std::string chunk(600, ' ');
  // Hexadecimal 258 is 600, so the two chunks come to 1200 bytes. Each is below 1 KB, so only a
  // running total can catch them. Send is not used because it would add a Content-Length and give
  // the size away beforehand.
  const std::string chunked =
      Ask(port, "POST /control HTTP/1.1\r\nHost: 127.0.0.1\r\n" + bearer + "\r\n" + json +
                    "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n258\r\n" + chunk +
                    "\r\n258\r\n" + chunk + "\r\n0\r\n\r\n");
  EXPECT_EQ(Status(chunked), 413) << chunked;
  remote::Drained d;
  EXPECT_FALSE(remote::Drain(d));
  // The same commands with the token go through.
  EXPECT_EQ(Status(Command(tap)), 200);
  EXPECT_EQ(Take().keys.size(), 1u);
}

TEST_F(ControlTest, MoreThanFiftyCommandsASecondFromOneClientAreRefused) {
  const auto start = std::chrono::steady_clock::now();
  int done = 0, refused = 0;
  for (int i = 0; i < 60; ++i) {
    const int status = Status(Command(R"({"key":"stop"})", 5));
    // A bool adds 0 or 1. Any other status is counted in neither sum and shows up when the two are
    // added and compared with 60.
    done += status == 200;
    refused += status == 429;
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(done + refused, 60);
  // An exact count holds only if all 60 requests fell within one second: 50 accepted and 10
  // refused. On a slow machine the limit may have made room again along the way.
  if (took < std::chrono::seconds(1)) {
    EXPECT_EQ(done, 50);
  }
  EXPECT_GE(refused, 1);
  // Nothing was drained during the loop, so the inbox has to keep every accepted key, and the
  // refused requests must have added none.
  EXPECT_EQ(Take().keys.size(), static_cast<std::size_t>(done));
  // Another client is not held up by it.
  EXPECT_EQ(Status(Command(R"({"key":"stop"})", 6)), 200);
  // A second later the first may send again.
  std::this_thread::sleep_for(std::chrono::milliseconds(1050));
  EXPECT_EQ(Status(Command(R"({"key":"stop"})", 5)), 200);
}

TEST_F(ControlTest, AHoldLastsWhileRenewedAndIsLetGoWithoutRenewal) {
  // The holder says whose hold it is, so sending the same request again renews it; the device only
  // names the pad in the notes.
  const std::string down = R"({"key":"home","action":"down","device":"t","holder":"a1"})";
  ASSERT_EQ(Status(Command(down)), 200);
  EXPECT_EQ(Take().held, pc::kShiftLeft);
  // Renewed every 200 ms for a second: held all along, one note.
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(Status(Command(down)), 200);
    remote::Drained d;
    remote::Drain(d);
    // The note of the first press was taken by the drain before the loop, so any note here would
    // come from a renewal.
    EXPECT_TRUE(d.notes.empty());
    // Zero or more while something is held, and -1 once nothing is, as the end of this test
    // checks.
    EXPECT_GE(d.leaseLeft, 0);
  }
  // A second holder (another pad) holds the other side at once.
  ASSERT_EQ(Status(Command(R"({"key":"visitors","action":"down","holder":"b2"})")), 200);
  // The holds of different holders are combined into one shift state.
  EXPECT_EQ(Take().held, pc::kShiftLeft | pc::kShiftRight);
  ASSERT_EQ(Status(Command(R"({"key":"visitors","action":"up","holder":"b2"})")), 200);
  remote::Drained released = Take();
  // Releasing b2's hold leaves a1's alone, which is still within the lease of its last renewal in
  // the loop.
  EXPECT_EQ(released.held, pc::kShiftLeft);
  EXPECT_EQ(released.notes, std::vector<std::string>{"control: visitors released"});
  // Unrenewed, the hold goes within the lease.
  std::this_thread::sleep_for(std::chrono::microseconds(remote::kLeaseMicros + 50000));
  remote::Drained lapsed;
  // The lapse alone counts as something to report, though no key came and no request was made.
  EXPECT_TRUE(remote::Drain(lapsed));
  EXPECT_EQ(lapsed.held, 0);
  EXPECT_EQ(lapsed.notes, std::vector<std::string>{"pad 't': home let go (not renewed)"});
  EXPECT_EQ(lapsed.leaseLeft, -1);
}

TEST_F(ControlTest, ThePadPageIsServedWithTheControlApiOnly) {
  const std::string request = "GET /pad HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  const std::string script =
      "GET /pads.js HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  EXPECT_EQ(Status(Ask(port, request)), 200);
  EXPECT_EQ(Body(Ask(port, request)), kPages.pad);
  EXPECT_EQ(Status(Ask(port, script)), 200);
  EXPECT_EQ(Body(Ask(port, script)), kPages.padScript);
  // The pages are given but control stays off, so the 404s below show that having a pad is not
  // enough to serve it.
  host::onair::OnAirOptions o;
  o.overlayPort = 0;
  o.overlayPages = kPages;
  host::onair::Session plain;
  std::string error;
  ASSERT_TRUE(host::onair::Start(o, plain, error)) << error;
  EXPECT_EQ(Status(Ask(plain.OverlayPort(), request)), 404);
  EXPECT_EQ(Status(Ask(plain.OverlayPort(), script)), 404);
  // This request carries no token, yet it gets 405 and not the 401 that a missing token gets where
  // control is on.
  EXPECT_EQ(Status(Ask(plain.OverlayPort(),
                       "POST /control HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n"
                       "Connection: close\r\n\r\n")),
            405);
  // The control API of a program that has no pad: nothing to serve.
  host::onair::OnAirOptions bare;
  bare.overlayPort = 0;
  bare.control = true;
  host::onair::Session padless;
  ASSERT_TRUE(host::onair::Start(bare, padless, error)) << error;
  EXPECT_EQ(Status(Ask(padless.OverlayPort(), request)), 404);
  EXPECT_EQ(Status(Ask(padless.OverlayPort(), script)), 404);
}

mode_t ModeOf(const fs::path& p) {
  // Zeroed first, so a file that is missing gives mode 0 and fails the comparison with 0600.
  struct stat st {};
  ::stat(p.c_str(), &st);
  // Keeps the permission bits and drops the file type, which st_mode holds as well.
  return st.st_mode & 0777;
}

TEST_F(ControlTest, TheTokenIsKeptPrivateMadeOnceAndReplacedOnRequest) {
  const fs::path folder = dir / "qvane";
  EXPECT_EQ(ModeOf(folder / host::onair::kTokenFileName), 0600u);
  EXPECT_EQ(ModeOf(folder / host::onair::kPadUrlFileName), 0600u);
  // A base64 character carries 6 bits: 22 of them hold 132, while 21 would hold only 126.
  EXPECT_GE(token.size(), 22u);  // at least 128 bits in base64
  const std::string url = ReadText(folder / host::onair::kPadUrlFileName);
  // The token stands behind the #, a part of the address that browsers keep to themselves and do
  // not send in a request.
  EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(port) + "/pad#token=" + token + "\n");
  std::string again, error;
  // With false the token on file is handed back as it is; with true a new one takes its place in
  // the file.
  ASSERT_TRUE(host::onair::ControlToken(folder.string(), false, again, error)) << error;
  EXPECT_EQ(again, token);
  std::string fresh;
  ASSERT_TRUE(host::onair::ControlToken(folder.string(), true, fresh, error)) << error;
  EXPECT_NE(fresh, token);
  // The old token no longer opens a new server.
  session.End();
  host::onair::OnAirOptions o;
  o.overlayPort = 0;
  o.control = true;
  host::onair::Session next;
  ASSERT_TRUE(host::onair::Start(o, next, error)) << error;
  // From here on Command talks to the second server, at first still with the old token, which has
  // to fail before the new one is tried.
  port = next.OverlayPort();
  EXPECT_EQ(Status(Command(R"({"key":"stop"})")), 401);
  token = fresh;
  EXPECT_EQ(Status(Command(R"({"key":"stop"})")), 200);
  // A token file others can read is refused, and the message names no token.
  ::chmod((folder / host::onair::kTokenFileName).c_str(), 0644);
  std::string kept;
  EXPECT_FALSE(host::onair::ControlToken(folder.string(), false, kept, error));
  EXPECT_NE(error.find("--control-new-token"), std::string::npos) << error;
  EXPECT_EQ(error.find(fresh), std::string::npos) << error;
  // A damaged one too.
  std::ofstream(folder / host::onair::kTokenFileName) << "short\n";
  ::chmod((folder / host::onair::kTokenFileName).c_str(), 0600);
  // The mode is back at 0600, so only the content can be the reason for this refusal.
  EXPECT_FALSE(host::onair::ControlToken(folder.string(), false, kept, error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

// The output of a command line (the test's own files and port only).
std::string Output(const std::string& command) {
  // Collects standard output only. The exit status is dropped and a command that cannot be started
  // gives an empty string, so callers notice a failure by the text or file they miss.
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    // fread does not end the buffer with a zero, so exactly the bytes read are appended; 0 means
    // the output has ended.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

TEST_F(ControlTest, WithACertificateTheOverlaySpeaksHttpsOnly) {
  const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  Output("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout " + key +
         " -out " + cert + " 2>/dev/null");
  // Output does not tell whether openssl succeeded, so the file it should have written is looked
  // for.
  ASSERT_TRUE(fs::exists(cert)) << "openssl (tools/setup-deps --for-tests installs it)";
  session.End();
  host::onair::OnAirOptions o;
  o.overlayPort = 0;
  o.control = true;
  o.certFile = cert;
  o.keyFile = key;
  host::onair::Session tls;
  std::string error;
  ASSERT_TRUE(host::onair::Start(o, tls, error)) << error;
  const std::string base = "https://127.0.0.1:" + std::to_string(tls.OverlayPort());
  // The new session uses the same data folder and so finds the token that SetUp's session made.
  EXPECT_EQ(tls.padUrl, base + "/pad#token=" + token);
  // The option -k makes curl accept the certificate, which is signed by its own key and not by any
  // known authority.
  EXPECT_EQ(Output("curl -sk " + base + "/board.json"), "{\"live\":false}");
  // The token goes in a header file of the test's own, never on a command line.
  std::ofstream(dir / "headers") << "Authorization: Bearer " << token
                                 << "\nContent-Type: application/json\n";
  // Giving data with -d makes curl send a POST. The body is thrown away and only the status code
  // is printed, which is what the comparison sees.
  EXPECT_EQ(Output("curl -sk -o /dev/null -w '%{http_code}' -H @" + (dir / "headers").string() +
                   " -d '{\"key\":\"stop\"}' " + base + "/control"),
            "200");
  EXPECT_EQ(Take().keys.size(), 1u);
  EXPECT_EQ(Status(Ask(tls.OverlayPort(),
                       "GET /board.json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")),
            0)
      << "plain HTTP is no HTTP here";
  // A key that is no key stops the start with a message.
  std::ofstream(key) << "not a key\n";
  host::onair::Session bad;
  // The options still name the same two files, so Start reads the overwritten key beside a
  // certificate that is still good.
  EXPECT_FALSE(host::onair::Start(o, bad, error));
  EXPECT_NE(error.find("certificate"), std::string::npos) << error;
}

// Each option is accepted by itself when parsed; only Start sees them together and can refuse the
// combination.
TEST(ControlOptions, ControlNeedsTheOverlayAndCertificatesComeInPairs) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--control"}, "--control needs --overlay=PORT"},
      {{"--control-new-token"}, "--control needs --overlay=PORT"},
      {{"--overlay=0", "--overlay-cert=a.pem"}, "go together"},
      {{"--overlay=0", "--overlay-cert=/nonexistent/a.pem", "--overlay-key=/nonexistent/b.pem"},
       "cannot read /nonexistent/a.pem"},
  };
  for (const Case& c : cases) {
    host::onair::OnAirOptions o;
    std::string error;
    for (const auto& a : c.args) ASSERT_TRUE(host::onair::ParseOption(a, o, error)) << a;
    host::onair::Session s;
    EXPECT_FALSE(host::onair::Start(o, s, error)) << c.args.front();
    // Only a part of the message is looked for, so its other words may change.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(ControlPairing, TheAddressComesWithAQrCodeOfIt) {
  const std::string url = "http://192.168.1.5:8090/pad#token=abc";
  const std::string text = host::onair::PairingText(url, false);
  EXPECT_EQ(text.substr(0, text.find('\n')), "Scoring pad: " + url);
  // A square of modules in half blocks: version 2 is 25 modules, with the
  // quiet zone 29 wide and 15 lines high.
  int lines = 0;
  for (std::size_t at = text.find('\n') + 1; at < text.size(); at = text.find('\n', at) + 1) {
    ++lines;
  }
  // The smallest QR code has 21 modules a side. With a quiet zone of 2 on each side that makes 25,
  // and at two modules to a line of text it takes 13 lines.
  EXPECT_GE(lines, 13);
  EXPECT_NE(text.find("\u2588"), std::string::npos);
  EXPECT_EQ(host::onair::ReachableAddress("127.0.0.1"), "127.0.0.1");
  // An IPv6 address needs brackets in a URL, or its colons could not be told from the one before
  // the port.
  EXPECT_EQ(host::onair::ReachableAddress("::1"), "[::1]");
  EXPECT_NE(host::onair::ReachableAddress("0.0.0.0"), "0.0.0.0");
}

}  // namespace
