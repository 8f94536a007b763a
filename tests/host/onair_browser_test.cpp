// The overlay page in a real browser: headless Chromium, driven over its
// debugging pipe, shows the board and follows a point scored afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "app/options.h"
#include "app/overlay_page.h"
#include "app/program.h"
#include "host/onair/onair.h"
#include "pc/board.h"
#include "tests/host/team_options.h"
#include "tests/support/driver.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string FindChromium() {
  if (const char* set = std::getenv("QV_CHROMIUM"); set && *set) return set;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
      auto candidate = std::filesystem::path(dirs.substr(at, end - at)) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    at = end + 1;
  }
  return {};
}

// Chromium with its DevTools protocol on fds 3 (commands in) and 4 (replies
// out), messages ended by NUL.
struct Browser {
  pid_t pid = -1;
  int in = -1, out = -1;
  int next = 1;
  std::string pending;

  bool Start(const std::string& binary, const std::string& profile) {
    int toChrome[2], fromChrome[2];
    if (::pipe(toChrome) != 0 || ::pipe(fromChrome) != 0) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    pid = ::fork();
    if (pid == 0) {
      ::dup2(toChrome[0], 3);
      ::dup2(fromChrome[1], 4);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      std::string dataDir = "--user-data-dir=" + profile;
      std::vector<const char*> args = {binary.c_str(),
                                       "--headless",
                                       "--disable-gpu",
                                       "--disable-quic",
                                       "--no-first-run",
                                       "--disable-background-networking",
                                       "--disable-component-update",
                                       "--disable-sync",
                                       "--remote-debugging-pipe",
                                       dataDir.c_str()};
      // Chromium refuses to start as root without this; users are not root.
      if (::geteuid() == 0) args.push_back("--no-sandbox");
      args.push_back("about:blank");
      args.push_back(nullptr);
      ::execv(binary.c_str(), const_cast<char* const*>(args.data()));
      ::_exit(127);
    }
    ::close(toChrome[0]);
    ::close(fromChrome[1]);
    in = toChrome[1];
    out = fromChrome[0];
    return pid > 0;
  }

  ~Browser() {
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // Sends a command and returns its reply (empty after 20 s).
  std::string Call(const std::string& method, const std::string& params,
                   const std::string& session = "") {
    int id = next++;
    std::string msg = "{\"id\":" + std::to_string(id) +
                      (session.empty() ? "" : ",\"sessionId\":\"" + session + "\"") +
                      ",\"method\":\"" + method + "\",\"params\":" + params + "}";
    msg.push_back('\0');
    if (::write(in, msg.data(), msg.size()) != static_cast<ssize_t>(msg.size())) return {};
    const std::string tag = "{\"id\":" + std::to_string(id) + ",";
    auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
      for (std::size_t nul; (nul = pending.find('\0')) != std::string::npos;) {
        std::string reply = pending.substr(0, nul);
        pending.erase(0, nul + 1);
        if (reply.rfind(tag, 0) == 0) return reply;
      }
      pollfd p{out, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[65536];
      ssize_t n = ::read(out, buf, sizeof buf);
      if (n <= 0) return {};
      pending.append(buf, static_cast<std::size_t>(n));
    }
    return {};
  }
};

std::string Field(const std::string& json, const std::string& name) {
  std::smatch m;
  std::regex re("\"" + name + "\":\"([^\"]*)\"");
  return std::regex_search(json, m, re) ? m[1].str() : std::string();
}

std::string OptionFile() { return qvtest::TeamOptionFile(); }

// The value of an expression on the page (a text without quotes), once a
// condition about it holds (or "" after 30 s: a browser under a full
// parallel test run can take long to load and draw).
std::string ValueWhen(Browser& b, const std::string& session, const std::string& condition,
                      const std::string& value) {
  std::string expr = "(" + condition + ") ? " + value + " : ''";
  std::string params = "{\"expression\":\"" + expr + "\",\"returnByValue\":true}";
  auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    std::string value = Field(b.Call("Runtime.evaluate", params, session), "value");
    if (!value.empty()) return value;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// The page's text, once an expression about it holds (or "" after 30 s).
std::string PageTextWhen(Browser& b, const std::string& session, const std::string& condition) {
  return ValueWhen(b, session, condition, "document.getElementById('bug').innerText");
}

// The page's text after it showed the board the server holds now.
std::string PageTextNow(Browser& b, const std::string& session) {
  std::string expr =
      "fetch('/board.json').then((r) => r.json()).then((board) => { show(board); "
      "return document.getElementById('bug').innerText; })";
  std::string params =
      "{\"expression\":\"" + expr + "\",\"awaitPromise\":true,\"returnByValue\":true}";
  return Field(b.Call("Runtime.evaluate", params, session), "value");
}

// The overlay with the program's pages, and a browser showing one of them.
class OverlayBrowserTest : public qvtest::ScratchTest {
 protected:
  // The page at path in a window of width x height; its session, or "".
  std::string OpenPage(const std::string& path, int width, int height) {
    std::string chromium = FindChromium();
    if (chromium.empty()) {
      ADD_FAILURE() << "no chromium on PATH (tools/setup-deps installs it)";
      return {};
    }
    WriteFile("TOVIK.OPT", OptionFile());
    host::onair::OnAirOptions o;
    o.overlayPort = 0;
    o.overlayPages = {.page = std::string(app::kOverlayPage),
                      .display = std::string(app::kDisplayPage),
                      .font = std::string(app::kDisplayFont)};
    std::string error;
    if (!host::onair::Start(o, session, error)) {
      ADD_FAILURE() << error;
      return {};
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(session.OverlayPort()) + path;
    if (!b.Start(chromium, Path("profile"))) {
      ADD_FAILURE() << "the browser did not start";
      return {};
    }
    std::string target =
        Field(b.Call("Target.createTarget", "{\"url\":\"" + url + "\"}"), "targetId");
    if (target.empty()) {
      ADD_FAILURE() << "the browser did not open the page";
      return {};
    }
    std::string page =
        Field(b.Call("Target.attachToTarget", "{\"targetId\":\"" + target + "\",\"flatten\":true}"),
              "sessionId");
    if (page.empty()) {
      ADD_FAILURE() << "no session for the page";
      return {};
    }
    b.Call("Emulation.setDeviceMetricsOverride",
           "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
               ",\"deviceScaleFactor\":1,\"mobile\":false}",
           page);
    return page;
  }

  // The program gone: the services end, and the page tells the signal lost
  // within 4 s (the heartbeat stops); what it tells.
  std::string LoseSignal(const std::string& page) {
    lostPort = session.OverlayPort();
    session.End();
    session = {};
    auto stopped = Clock::now();
    std::string lost = ValueWhen(b, page, "document.body.classList.contains('lost')",
                                 "document.getElementById('lost').innerText");
    EXPECT_LT(Clock::now() - stopped, std::chrono::seconds(4)) << lost;
    return lost;
  }

  // The program back on the address it had, scoring a point for the visitors.
  void ComeBack() {
    host::onair::OnAirOptions o;
    o.overlayPort = lostPort;
    std::string error;
    ASSERT_TRUE(host::onair::Start(o, session, error)) << error;
    qvtest::Drive(&app::RunQvane,
                  "wait 7\nkey s\nsettle\nhold rshift\nwait 0.1\nrelease rshift\nwait 0.5\n");
  }

  host::onair::Session session;
  Browser b;
  int lostPort = 0;
};

TEST_F(OverlayBrowserTest, ThePageShowsTheBoardAndFollowsAPoint) {
  std::string page = OpenPage("/", 1280, 720);
  ASSERT_FALSE(page.empty());
  // Opened before the program showed a board: the page keeps its own
  // placeholder, dimmed.
  ASSERT_FALSE(PageTextWhen(b, page, "document.readyState === 'complete'").empty());
  std::string idle = PageTextNow(b, page);
  EXPECT_NE(idle.find("PERIOD 1"), std::string::npos) << idle;
  EXPECT_NE(idle.find("HOME"), std::string::npos) << idle;

  qvtest::Drive(&app::RunQvane, "wait 7\nkey s\nsettle\n");  // the scoreboard, 0 to 0
  std::string before = PageTextWhen(b, page, "document.getElementById('bug').className === ''");
  EXPECT_NE(before.find("LIONS"), std::string::npos) << before;
  EXPECT_NE(before.find("TIGERS"), std::string::npos) << before;
  EXPECT_NE(before.find("PERIOD 1"), std::string::npos) << before;

  // A point for the home side, while the page is open.
  qvtest::Drive(&app::RunQvane,
                "wait 7\nkey s\nsettle\nhold lshift\nwait 0.1\nrelease lshift\n"
                "wait 0.5\n");
  std::string after = PageTextWhen(b, page, "document.getElementById('home').textContent === '1'");
  EXPECT_FALSE(after.empty()) << "the page did not follow the point";

  // The picture, for a look at it (kept in the build folder), once the
  // page has faded in from the dimmed placeholder.
  PageTextWhen(b, page, "getComputedStyle(document.getElementById('bug')).opacity === '1'");
  std::string shot = b.Call("Page.captureScreenshot", "{\"format\":\"png\"}", page);
  std::string data = Field(shot, "data");
  EXPECT_FALSE(data.empty());
  if (const char* keep = std::getenv("QV_OVERLAY_SCREENSHOT"); keep && *keep && !data.empty()) {
    std::ofstream(keep) << data;  // base64
  }

  // The program gone: the heartbeat stops and the page says so within 4 s;
  // the program back on the same address, the page follows it again.
  std::string lost = LoseSignal(page);
  EXPECT_NE(lost.find("SIGNAL LOST (last board "), std::string::npos) << lost;
  ASSERT_NO_FATAL_FAILURE(ComeBack());
  EXPECT_FALSE(PageTextWhen(b, page,
                            "!document.body.classList.contains('lost') && "
                            "document.getElementById('visitors').textContent === '1'")
                   .empty())
      << "the page did not come back with the program";
}

}  // namespace

namespace {

// The page's values, "|" between them, once an expression about it holds
// (or "" after 30 s): the names, the scores, the clock and its tenths and
// the period as shown, then the heights drawn (a name's letters in the PC
// font, a score digit, a clock digit) and the box round everything drawn.
std::string DisplayWhen(Browser& b, const std::string& session, const std::string& condition) {
  const std::string values =
      "(() => { const $ = (id) => document.getElementById(id);"
      " const ink = (el) => { const c = document.createElement('canvas').getContext('2d');"
      "  c.font = getComputedStyle(el).fontSize + ' PC';"
      "  const m = c.measureText(el.textContent);"
      "  return Math.round(m.actualBoundingBoxAscent + m.actualBoundingBoxDescent); };"
      " const h = (q) => Math.round(document.querySelector(q).getBoundingClientRect().height);"
      " let x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;"
      " for (const el of document.querySelectorAll('#board svg, #board .rule, #board .text span')) "
      "{"
      "  const r = el.getBoundingClientRect(); if (!r.width) continue;"
      "  x0 = Math.min(x0, r.left); y0 = Math.min(y0, r.top);"
      "  x1 = Math.max(x1, r.right); y1 = Math.max(y1, r.bottom); }"
      " return [$('home-name').textContent, $('visitors-name').textContent,"
      "  $('home').dataset.value, $('visitors').dataset.value, $('clock').dataset.value,"
      "  $('tenths').dataset.value, $('period').textContent,"
      "  Math.min(ink($('home-name')), ink($('visitors-name'))), h('#home svg'), h('#clock svg'),"
      "  [x0, y0, x1, y1].map(Math.round).join(',')].join('|'); })()";
  return ValueWhen(b, session, "(" + condition + ") && document.fonts.check('10px PC')", values);
}

std::vector<std::string> Split(const std::string& text, char bar = '|') {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(bar, at)) != std::string::npos; at = next + 1)
    parts.push_back(text.substr(at, next - at));
  parts.push_back(text.substr(at));
  return parts;
}

// The figures for a board seen from the back of a hall, at width x height:
// names 7% of the height (in portrait of the width), scores 22%, the clock
// 35%, nothing drawn in the 5% margin.
void ExpectHallSizes(const std::vector<std::string>& v, int width, int height) {
  SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
  ASSERT_EQ(v.size(), 11u);
  const double screen = std::min(width, height) / 100.0;
  EXPECT_GE(std::stoi(v[7]), 7 * screen) << "a name";
  EXPECT_GE(std::stoi(v[8]), 22 * screen) << "a score";
  EXPECT_GE(std::stoi(v[9]), 35 * screen) << "the clock";
  auto drawn = Split(v[10], ',');
  ASSERT_EQ(drawn.size(), 4u) << v[10];
  EXPECT_GE(std::stoi(drawn[0]), width * 5 / 100) << v[10];
  EXPECT_GE(std::stoi(drawn[1]), height * 5 / 100) << v[10];
  EXPECT_LE(std::stoi(drawn[2]), width - width * 5 / 100) << v[10];
  EXPECT_LE(std::stoi(drawn[3]), height - height * 5 / 100) << v[10];
}

// The picture of the page, base64, kept where QV_DISPLAY_SCREENSHOT says
// (with the size before its ending).
void KeepShot(Browser& b, const std::string& page, const std::string& size) {
  std::string shot = b.Call("Page.captureScreenshot", "{\"format\":\"png\"}", page);
  const std::string tag = "\"data\":\"";
  std::size_t from = shot.find(tag);
  std::string data;
  if (from != std::string::npos) {
    from += tag.size();
    data = shot.substr(from, shot.find('"', from) - from);
  }
  EXPECT_FALSE(data.empty());
  if (const char* keep = std::getenv("QV_DISPLAY_SCREENSHOT"); keep && *keep && !data.empty()) {
    std::string path = keep;
    std::size_t dot = path.rfind('.');
    path.insert(dot == std::string::npos ? path.size() : dot, "-" + size);
    std::ofstream(path) << data;  // base64
  }
}

TEST_F(OverlayBrowserTest, TheDisplayFillsATvWithTheBoardAndFollowsAPoint) {
  std::string page = OpenPage("/display", 1920, 1080);
  ASSERT_FALSE(page.empty());

  // The program's board before its first game: the option file's names, 0 to 0.
  qvtest::Drive(&app::RunQvane, "wait 7\n");
  std::string pre =
      DisplayWhen(b, page, "document.getElementById('home-name').textContent === 'LIONS'");
  ASSERT_FALSE(pre.empty()) << "the page did not show the names before the game";
  auto v = Split(pre);
  ASSERT_EQ(v.size(), 11u) << pre;
  EXPECT_EQ(v[1], "TIGERS");
  EXPECT_EQ(v[2], "00");
  EXPECT_EQ(v[3], "00");
  EXPECT_EQ(v[4], "00:00");
  EXPECT_EQ(v[5], ".0");
  EXPECT_EQ(v[6], "PERIOD 1");
  ExpectHallSizes(v, 1920, 1080);

  // A point for the home side, then the clock running for a while.
  qvtest::Drive(&app::RunQvane,
                "wait 7\nkey s\nsettle\nhold lshift\nwait 0.1\nrelease lshift\n"
                "wait 0.5\nkey +\nwait 12.5\nkey -\nsettle\n");
  // Stopped with "-": the leading minute zero stays blank, as on the page.
  std::string after = DisplayWhen(
      b, page, "[' 0:12', ' 0:13'].includes(document.getElementById('clock').dataset.value)");
  ASSERT_FALSE(after.empty()) << "the page did not follow the clock";
  v = Split(after);
  EXPECT_EQ(v[2], "01") << "the page did not follow the point";
  EXPECT_EQ(v[3], "00");
  KeepShot(b, page, "1920x1080");

  // A 720p screen and a portrait one: laid out again for their shape.
  for (auto [w, h] : {std::pair{1280, 720}, {1080, 1920}}) {
    b.Call("Emulation.setDeviceMetricsOverride",
           "{\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) +
               ",\"deviceScaleFactor\":1,\"mobile\":false}",
           page);
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::string shown = DisplayWhen(b, page, "document.body.dataset.size === '" + size + "'");
    ASSERT_FALSE(shown.empty()) << size;
    ExpectHallSizes(Split(shown), w, h);
    KeepShot(b, page, size);
  }

  // The program gone: "signal lost" within 4 s (the heartbeat stops), the
  // time of the last board with it; the program back on the same address:
  // the board comes back by itself.
  std::string lost = LoseSignal(page);
  EXPECT_NE(lost.find("SIGNAL LOST"), std::string::npos) << lost;
  EXPECT_NE(lost.find("last board"), std::string::npos) << lost;
  KeepShot(b, page, "lost");
  ASSERT_NO_FATAL_FAILURE(ComeBack());
  std::string back = DisplayWhen(b, page,
                                 "!document.body.classList.contains('lost') && "
                                 "document.getElementById('visitors').dataset.value === '01'");
  EXPECT_FALSE(back.empty()) << "the board did not come back with the program";
}

}  // namespace
