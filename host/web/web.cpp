#include "host/web/web.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include "host/common/typeahead.h"
#include "host/common/wall_clock.h"
#include "host/render/presenter.h"
#include "host/render/render.h"
#include "host/web/bridge.h"
#include "host/web/page_keys.h"
#include "host/web/speech.h"
#include "pc/board.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace host::web {
namespace {

constexpr std::int64_t kNever = render::kNever;
constexpr std::int64_t kMicrosPerMilli = 1000;
constexpr std::int64_t kMicrosPerSecond = 1000000;
// The longest single sleep; a wait for a key sleeps again after it.
constexpr std::int64_t kLongestSleepMicros = 60 * kMicrosPerSecond;
// The program saves its options in answer to keys: the option file is
// looked at for a change on every wait for this long after one.
constexpr std::int64_t kKeepWatchMicros = 3 * kMicrosPerSecond;
constexpr int kCodeSize = 32, kKeySize = 32;

void Send(void (*to)(const char*, int), const std::string& text) {
  to(text.data(), static_cast<int>(text.size()));
}

// The option file as last kept, so that only a change is handed over.
struct KeptFile {
  std::optional<std::string> bytes;
  std::int64_t watchUntil = 0;  // host micros
};

std::optional<std::string> ReadRegularFile(const char* name) {
  struct stat st {};
  if (::stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hands the file to the page when it differs from what was kept. A file
// that is gone or is no file (the page stands a folder in for a stored
// file it could not read) is left as it was kept.
void KeepChanges(KeptFile& kept) {
  auto now = ReadRegularFile(kKeptFile);
  if (!now || now == kept.bytes) return;
  kept.bytes = now;
  qv_page_keep_file(kKeptFile, reinterpret_cast<const std::uint8_t*>(now->data()),
                    static_cast<int>(now->size()));
}

struct WebHost final : pc::Host {
  Keyboard keyboard;
  double startMillis = emscripten_get_now();
  std::int64_t startMicros = host::MicrosOfDayNow();

  render::ScreenImage image;  // the picture the canvas shows
  render::ScreenPresenter presenter;
  std::string shownText;

  bool inputArrived = false;
  host::TypeAhead typeAhead;  // keys on their way to the BIOS buffer, and taps
  KeptFile kept;
  Announcer announcer;
  bool boardLive = false;  // as last told to the page
  int listener = -1;

  std::int64_t NowMicros() override {
    return startMicros +
           static_cast<std::int64_t>((emscripten_get_now() - startMillis) * kMicrosPerMilli);
  }

  void Speaker(std::int64_t at, unsigned hz) override {
    qv_page_speaker(static_cast<double>(at), static_cast<int>(hz));
  }

  void Pump() override {
    TakeEvents();
    std::int64_t now = NowMicros();
    MoveKeys(now, true);
    Refresh(now);
  }

  // Queued keys into the BIOS buffer as it frees; tap keys wait for the
  // program to poll the keyboard (polling) and become taps while the
  // scoreboard is shown.
  void MoveKeys(std::int64_t now, bool polling) {
    if (FeedKeys(typeAhead, polling, pc::board::Current().live).moved) inputArrived = true;
    StepTaps(typeAhead, now);
    ApplyShift();
  }

  void WaitUntil(std::int64_t deadline, bool wakeOnInput) override {
    inputArrived = false;
    for (;;) {
      TakeEvents();
      std::int64_t now = NowMicros();
      MoveKeys(now, wakeOnInput);
      if (wakeOnInput && (inputArrived || pc::QueuedKeys() > 0)) return;
      std::int64_t due = std::min(Refresh(now), NextTapChange(typeAhead, now));
      if (now < kept.watchUntil) KeepChanges(kept);
      if (now >= deadline) return;
      std::int64_t sleep =
          std::clamp<std::int64_t>(std::min(deadline, due) - now, 0, kLongestSleepMicros);
      // Whole milliseconds, rounded up: a browser's timer cuts the fraction
      // off and would wake once more just before the deadline.
      qv_page_sleep(std::ceil(static_cast<double>(sleep) / kMicrosPerMilli), wakeOnInput ? 1 : 0);
    }
  }

  void TakeEvents() {
    std::array<char, kCodeSize> code{};
    std::array<char, kKeySize> key{};
    for (int e; (e = qv_page_take_event(code.data(), kCodeSize, key.data(), kKeySize)) != 0;) {
      int kind = e & kEventKindBits;
      if (kind == kEventFocusLost) {
        ReleaseAll(keyboard);
        ApplyShift();
        continue;
      }
      PageKey k;
      k.down = kind == kEventKeyDown;
      k.code = code.data();
      k.key = key.data();
      k.repeat = (e & kEventRepeat) != 0;
      k.altGraph = (e & kEventAltGraph) != 0;
      k.capsLock = (e & kEventCapsLock) != 0;
      k.numLock = (e & kEventNumLock) != 0;
      k.scrollLock = (e & kEventScrollLock) != 0;
      kept.watchUntil = NowMicros() + kKeepWatchMicros;
      auto stroke = TakeKey(keyboard, k);
      ApplyShift();
      if (stroke) host::QueueKey(typeAhead, *stroke);
    }
  }

  void ApplyShift() {
    pc::Byte now = static_cast<pc::Byte>(ShiftState(keyboard) | typeAhead.tapBits);
    if (now != pc::ShiftState()) inputArrived = true;
    pc::SetShiftState(now);
  }

  // Shows the screen when it changed since the last picture, at most once
  // a frame (unless forced); returns when to look again: the next frame when
  // a change was put off, else the next change of the blink phases. The
  // program's own changes come with its next wait or poll.
  std::int64_t Refresh(std::int64_t now, bool force = false) {
    std::int64_t next = kNever;
    render::Presented p = render::PresentScreen(presenter, now, image, image, next, force);
    if (p.drawn == render::Drawn::kNothing) return next;
    const render::PixelBox& box = p.box;
    if (box.x1 > box.x0 && box.y1 > box.y0) {
      qv_page_show(image.pixels.data(), image.width, image.height, box.x0, box.y0, box.x1, box.y1);
    }
    ShowText(presenter.presenter.shown.screen);
    return next;
  }

  void ShowText(const render::ScreenState& s) {
    std::string text = ScreenText(s);
    if (text == shownText) return;
    shownText = std::move(text);
    Send(qv_page_screen_text, shownText);
  }

  void Listen() {
    listener = pc::board::Listen(
        [this](const pc::board::Board& b) {
          Say(AnnounceBoard(announcer, b));
          if (b.live != boardLive) {
            boardLive = b.live;
            qv_page_live(b.live ? 1 : 0);
          }
        },
        [](const pc::board::Board&, std::string_view event) { Say(AnnounceEvent(event)); });
  }

  static void Say(const std::string& words) {
    if (!words.empty()) Send(qv_page_announce, words);
  }

  ~WebHost() override {
    if (listener >= 0) pc::board::Unlisten(listener);
  }
};

// The page's run: the host lives here rather than in RunWeb's frame, which
// then holds nothing to clean up around the program. A frame with something
// to clean up calls on through the page's script (for exceptions), and
// every wait of the program unwinds and rewinds through it.
struct PageRun {
  std::optional<WebHost> host;
};
PageRun pageRun;

}  // namespace

int RunWeb(const pc::ProgramEntry& entry, const PageStart& start) {
  for (const auto& line : start.problems) Send(qv_page_problem, line);
  WebHost& host = pageRun.host.emplace();
  host.kept.bytes = ReadRegularFile(kKeptFile);
  host.Listen();
  pc::SetHost(&host);
  pc::PowerOn(pc::MachineConfig{start.adapter});
  host.ApplyShift();
  int code = pc::RunProgram(entry, start.params);
  // The closing screen stays on the page, and every saved change is kept.
  host.Refresh(host.NowMicros(), true);
  KeepChanges(host.kept);
  pc::SetHost(nullptr);
  pageRun.host.reset();
  return code == pc::kProgramStopped ? 0 : pc::ExitStatus(code);
}

}  // namespace host::web
