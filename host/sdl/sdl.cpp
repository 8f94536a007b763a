#include "host/sdl/sdl.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>

#include "host/common/keys.h"
#include "host/common/remote.h"
#include "host/common/trouble.h"
#include "host/common/typeahead.h"
#include "host/common/wall_clock.h"
#include "host/render/presenter.h"
#include "host/render/render.h"
#include "host/sdl/audience.h"
#include "host/sdl/audio.h"
#include "host/sdl/controllers.h"
#include "host/sdl/display.h"
#include "host/sdl/keymap.h"
#include "host/sdl/window.h"
#include "host/sdl/x11_desktop.h"
#include "pc/board.h"
#include "pc/every_tick.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"

namespace host::sdl {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kNever = render::kNever;
constexpr std::int64_t kMicrosPerMilli = 1000;
// The display connection is looked at (has it anything to read?) at most
// this often outside a wait; a wait ends as soon as it has something.
constexpr std::int64_t kLookMicros = 2000;
// Events are read once more this long after a read that had something to
// read: SDL holds some back a while (focus changes). Events other threads
// queue end the wait themselves.
constexpr std::int64_t kSweepMicros = 250000;
constexpr const char* kWindowClass = "qvane";

struct SdlHost final : pc::Host {
  Window window;
  std::unique_ptr<Audience> audience;  // with --audience
  Audio audio;
  Modifiers held;
  SDL_Keymod toggles = KMOD_NONE;
  bool insert = false;
  AltCode altCode;       // Alt with keypad digits
  TypeAhead typeAhead;   // keys on their way to the BIOS buffer, and taps
  remote::Taken remote;  // keys and holds from elsewhere
  Controllers controllers;
  std::int64_t controllersLooked = 0;  // when SDL was last asked for their events
  Clock::time_point start = Clock::now();
  std::int64_t startMicros = host::MicrosOfDayNow();

  render::ScreenImage image;  // a whole new picture, on its way to the window
  render::ScreenPresenter presenter;
  bool redraw = false;

  bool closed = false;
  bool inputArrived = false;
  std::string title;
  unsigned troubleShown = 0;  // the trouble stamp the title shows

  DisplayLink display;  // waited on directly where the driver has one
  static constexpr std::int64_t kLongAgo = std::numeric_limits<std::int64_t>::min() / 2;
  std::int64_t eventsRead = kLongAgo;  // when events were last read
  bool sweepOwed = false;              // the last read had something to read
  std::int64_t lastLook = kLongAgo;    // when the connection last had nothing
  // The display may have events for us: it had something to read, or a
  // picture was sent (replies read on the way may bring events along).
  bool eventsWaiting = true;

  QV_EVERY_TICK std::int64_t NowMicros() override {
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    return startMicros + elapsed.count();
  }

  void Speaker(std::int64_t at, unsigned hz) override { AudioSpeaker(audio, at, hz); }

  // The program checks the keyboard many times between two waits: reading
  // the display's events each time would cost far more than the program.
  QV_EVERY_TICK void Pump() override {
    std::int64_t now = NowMicros();
    if (EventsMayWait(now)) ReadEvents(now);
    MoveKeys(now, true);
    Refresh(now);
  }

  // Queued keys into the BIOS buffer as it frees; tap keys wait for the
  // program to poll the keyboard (polling) and become taps while the
  // scoreboard is shown.
  QV_EVERY_TICK void MoveKeys(std::int64_t now, bool polling) {
    if (remote::Take(remote, typeAhead, now)) inputArrived = true;
    if (FeedKeys(typeAhead, polling, pc::board::Current().live).moved) inputArrived = true;
    StepTaps(typeAhead, now);
    ApplyShift();
  }

  QV_EVERY_TICK bool EventsMayWait(std::int64_t now) {
    if (eventsWaiting) return true;
    if (now >= NextControllerLook()) return true;
    bool sweep = sweepOwed && now - eventsRead >= kSweepMicros;
    if (!sweep && now - lastLook < kLookMicros) return false;
    lastLook = now;
    eventsWaiting = WaitForDisplay(display, 0);
    return eventsWaiting || sweep;
  }

  QV_EVERY_TICK void WaitUntil(std::int64_t deadline, bool wakeOnInput) override {
    inputArrived = false;
    for (;;) {
      std::int64_t now = NowMicros();
      if (EventsMayWait(now)) ReadEvents(now);
      MoveKeys(now, wakeOnInput);
      if (wakeOnInput && (inputArrived || pc::QueuedKeys() > 0)) return;
      // After the window closed nothing can answer a wait for a key.
      if (closed && wakeOnInput && deadline == kNever) throw pc::StopSignal{};
      std::int64_t due =
          std::min({Refresh(now), AudioIdleCheck(audio, now), NextTapChange(typeAhead, now),
                    remote.due, NextControllerLook()});
      if (now >= deadline) return;
      if (eventsWaiting) continue;  // read them before sleeping
      Sleep(std::min(deadline, due) - now);
    }
  }

  // Controllers tell SDL of their buttons only when it is asked.
  QV_EVERY_TICK std::int64_t NextControllerLook() const {
    const std::int64_t look = ControllerLookMicros(controllers);
    return look == INT64_MAX ? kNever : controllersLooked + look;
  }

  void ReadEvents(std::int64_t now) {
    controllersLooked = now;
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(e);
    sweepOwed = eventsWaiting;
    eventsRead = lastLook = now;
    eventsWaiting = false;
  }

  // Waits up to micros, until the display has something to read: one
  // wake-up, not before the time.
  QV_EVERY_TICK void Sleep(std::int64_t micros) {
    if (micros <= 0) return;
    constexpr std::int64_t kForever = std::numeric_limits<int>::max() * kMicrosPerMilli;
    if (display.display) {
      eventsWaiting = WaitForDisplay(display, micros >= kForever ? -1 : micros);
      if (!eventsWaiting) lastLook = NowMicros();
      return;
    }
    // SDL's own wait, in whole milliseconds: rounded up.
    std::int64_t ms = std::min<std::int64_t>((micros + kMicrosPerMilli - 1) / kMicrosPerMilli,
                                             std::numeric_limits<int>::max());
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(ms))) {
      Handle(e);
      eventsWaiting = true;  // more may have come with it
    }
  }

  // Brings both windows up to date; returns when to look again. The
  // board's picture goes first: the operator's, when one follows, takes
  // both to the display in one message.
  QV_EVERY_TICK std::int64_t Refresh(std::int64_t now) {
    if (!audience) return RefreshOperator(now);
    std::int64_t frame = audience->presenter.nextFrame;
    bool redrawn = audience->redraw;
    std::int64_t due = std::min(RefreshAudience(*audience, now),
                                FollowDisplays(*audience, window.window.get(), now));
    if (audience->presenter.nextFrame != frame || redrawn)
      eventsWaiting = true;  // a picture went out
    due = std::min(due, RefreshOperator(now));
    FlushAudience(*audience);
    return due;
  }

  // Shows the screen when it changed since the last picture, at most once a
  // frame; returns when to look again.
  QV_EVERY_TICK std::int64_t RefreshOperator(std::int64_t now) {
    ShowTrouble();
    std::int64_t next = kNever;
    render::Presented p = render::PresentScreen(presenter, now, window.shown, image, next);
    if (p.drawn == render::Drawn::kParts) {
      ShowChanges(window, p.box.x0, p.box.y0, p.box.x1, p.box.y1);
    } else if (p.drawn == render::Drawn::kWhole) {
      ShowPicture(window, image);
    }
    if (p.drawn != render::Drawn::kNothing) eventsWaiting = true;
    // An exposed or resized window needs all of it again, not only the
    // part that changed.
    if (redraw) {
      Redraw(window);
      redraw = false;
      eventsWaiting = true;
    }
    return next;
  }

  // A listener's trouble goes into the title as it comes.
  QV_EVERY_TICK void ShowTrouble() {
    unsigned stamp = TroubleStamp();
    if (stamp == troubleShown) return;
    troubleShown = stamp;
    SDL_SetWindowTitle(window.window.get(), TitleWithTrouble(title).c_str());
    eventsWaiting = true;
  }

  void Handle(const SDL_Event& e) {
    std::optional<pc::KeyStroke> key;
    if (ControllerEvent(controllers, e, key)) {
      QueueKey(key);
      ApplyShift();
      return;
    }
    switch (e.type) {
      case SDL_QUIT: Close(); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: Key(e.key); break;
      case SDL_WINDOWEVENT: WindowEvent(e.window); break;
      case SDL_MOUSEBUTTONDOWN:
        if (audience) AudienceClick(*audience, e.button);
        break;
      case SDL_DISPLAYEVENT:
        if (audience) DisplaysMayHaveChanged(*audience);
        break;
      case SDL_SYSWMEVENT:
        if (audience && e.syswm.msg && IsXMonitorChange(*e.syswm.msg))
          DisplaysMayHaveChanged(*audience);
        break;
      default: break;
    }
  }

  void WindowEvent(const SDL_WindowEvent& w) {
    if (audience && IsAudienceWindow(*audience, w.windowID) && AudienceWindowEvent(*audience, w))
      return;
    switch (w.event) {
      case SDL_WINDOWEVENT_CLOSE: Close(); break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        held = Modifiers{};
        altCode = {};
        ApplyShift();
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        toggles = SDL_GetModState();
        held = ModifiersOf(toggles);
        ApplyShift();
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESTORED: redraw = true; break;
      default: break;
    }
  }

  void Key(const SDL_KeyboardEvent& k) {
    bool down = k.type == SDL_KEYDOWN;
    toggles = static_cast<SDL_Keymod>(k.keysym.mod);
    if (TrackModifier(held, k.keysym.sym, down) || !down) {
      ApplyShift();
      if (!held.leftAlt && !held.rightAlt) QueueKey(EndAltCode(altCode));
      return;
    }
    if (k.keysym.sym == SDLK_F11) {
      bool board = audience && IsAudienceWindow(*audience, k.windowID);
      if (k.repeat) return;
      if (board) {
        ToggleAudienceFullScreen(*audience);
      } else {
        ToggleFullScreen(window);
        redraw = true;
      }
      return;
    }
    auto press = PressOf(k.keysym.sym, ModsOfShiftState(KeysShift()));
    auto stroke = press ? PressKey(altCode, *press) : std::nullopt;
    if (stroke && stroke->ascii == 0 && stroke->scan == kScanIns && !k.repeat) insert = !insert;
    ApplyShift();
    QueueKey(stroke);
  }

  void QueueKey(std::optional<pc::KeyStroke> stroke) {
    if (stroke) host::QueueKey(typeAhead, *stroke);
  }

  // The shift state of the keys themselves: what a key types with.
  pc::Byte KeysShift() const {
    return static_cast<pc::Byte>(ShiftBits(held) | ToggleBits(toggles, insert));
  }
  // The shift state the program sees: the keys', a tap's and remote holds'.
  pc::Byte ShiftByte() const {
    return static_cast<pc::Byte>(KeysShift() | typeAhead.tapBits | remote.held |
                                 ControllerShift(controllers));
  }

  QV_EVERY_TICK void ApplyShift() {
    pc::Byte now = ShiftByte();
    if (now != pc::ShiftState()) inputArrived = true;
    pc::SetShiftState(now);
  }

  void Close() {
    if (closed) return;
    closed = true;
    pc::Halt(0);
  }
};

struct HostInstall {
  explicit HostInstall(pc::Host* h) { pc::SetHost(h); }
  ~HostInstall() { pc::SetHost(nullptr); }
  HostInstall(const HostInstall&) = delete;
  HostInstall& operator=(const HostInstall&) = delete;
};

// Trouble reported on another thread ends the event wait, SDL's or ours.
void WakeForTrouble() {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
  WakeDisplayWait();
}

// Remote keys end it alike.
struct TroubleWaker {
  TroubleWaker() {
    SetTroubleWaker(&WakeForTrouble);
    remote::SetWaker(&WakeForTrouble);
  }
  ~TroubleWaker() {
    SetTroubleWaker(nullptr);
    remote::SetWaker(nullptr);
    remote::Clear();
  }
  TroubleWaker(const TroubleWaker&) = delete;
  TroubleWaker& operator=(const TroubleWaker&) = delete;
};

struct VideoSession {
  bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  ~VideoSession() {
    if (up) SDL_Quit();
  }
  VideoSession() = default;
  VideoSession(const VideoSession&) = delete;
  VideoSession& operator=(const VideoSession&) = delete;
};

void StartWindowSize(const pc::MachineConfig& config, int& width, int& height) {
  render::ScreenState blank;
  blank.adapter = config.adapter;
  render::ScreenImage probe;
  render::RenderScreen(blank, 0, probe);
  SDL_Rect usable{0, 0, probe.width, probe.height};
  SDL_GetDisplayUsableBounds(0, &usable);
  StartSize(usable.w, usable.h, probe.width, width, height);
}

// The board's own window; without it the operator's window runs alone.
void OpenAudienceWindow(SdlHost& host, const FrontEndOptions& options) {
  std::string notice;
  host.audience = std::make_unique<Audience>();
  host.audience->margin = options.audienceMargin;
  bool opened = OpenAudience(*host.audience, options.title + " board", options.adapter,
                             options.audience, host.window.window.get(), notice);
  if (!notice.empty()) std::fprintf(stderr, "%s: %s\n", options.title.c_str(), notice.c_str());
  if (!opened) {
    std::fprintf(stderr, "%s: cannot open the board's window\n", options.title.c_str());
    host.audience.reset();
  }
}

}  // namespace

// The desktop entry names this class (StartupWMClass) to find its window.
void NameWindowClass() {
  for (const char* var : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
    ::setenv(var, kWindowClass, 0);  // NOLINT(concurrency-mt-unsafe): before any thread
  }
}

int RunSdl(pc::ProgramEntry entry, const std::vector<std::string>& params,
           const FrontEndOptions& options) {
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  VideoSession video;
  if (!video.up) return kFrontEndUnavailable;
  pc::MachineConfig config{options.adapter};
  auto host = std::make_unique<SdlHost>();
  int width = 0, height = 0;
  StartWindowSize(config, width, height);
  if (!OpenWindow(host->window, options.title, width, height)) return kFrontEndUnavailable;
  host->display = LinkDisplay(host->window.window.get());
  SDL_StopTextInput();
  if (options.audience >= 0) OpenAudienceWindow(*host, options);
  OpenAudio(host->audio);
  if (options.controllers) StartControllers(host->controllers);
  host->title = options.title;
  host->troubleShown = TroubleStamp() - 1;  // trouble before the start shows too
  TroubleWaker waker;
  HostInstall installed(host.get());
  pc::PowerOn(config);
  host->toggles = SDL_GetModState();
  host->ApplyShift();
  int code = pc::RunProgram(entry, params);
  StopControllers(host->controllers);
  CloseAudio(host->audio);
  return code == pc::kProgramStopped ? 0 : pc::ExitStatus(code);
}

}  // namespace host::sdl
