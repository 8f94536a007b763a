#include "host/sdl/audience.h"

#include "host/render/presenter.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "host/render/cells.h"
#include "host/sdl/audience_board.h"
#include "host/sdl/full_screen.h"
#include "host/sdl/x11_desktop.h"
#include "pc/board_fields.h"

namespace host::sdl {
namespace {

constexpr std::int64_t kNever = render::kNever;
constexpr int kDoubleClick = 2;
constexpr int kWindowShare = 2;  // a window takes up to half the display each way
// A window starts at a whole multiple of this 4:3 size.
constexpr int kProbeWidth = 320, kProbeHeight = 240;
constexpr int kAspectWidth = 4, kAspectHeight = 3;
// Beside the operator's window: this far from it, at most this share of
// the monitor's width, no smaller than the least window.
constexpr int kBesideGap = 8, kBesideShare = 3;
constexpr int kSmallestWidth = 160, kSmallestHeight = 120;
// After news of the monitors they are looked at this often for a while, as
// a desktop may settle in steps; where no news comes (no X), always.
constexpr std::int64_t kDisplayLookMicros = 500000;
constexpr std::int64_t kDisplaySettleMicros = 3000000;
constexpr std::int64_t kDisplayFirstLookMicros = 300000;
// The focus the board takes this soon after it stood aside goes back.
constexpr std::uint64_t kKeepFocusMillis = 2000;

// The callback holds a reference to a, so a must stay at its address until Unlisten; Audience is
// not copyable for that reason too. Several changes between two pictures merge into one flag.
void Listen(Audience& a) {
  // The channel keeps the board: only the news of a change is taken.
  a.listener = pc::board::Listen([&a](const pc::board::Board&) { a.heard = true; }, nullptr);
}

}  // namespace

Audience::~Audience() {
  if (listener != 0) pc::board::Unlisten(listener);
}

// Displays are asked for from 1 but returned as an index from 0. With two displays and the
// operator on index 0, asking 0 or 2 gives index 1, and asking 3 gives index 1 with a notice.
AudiencePlace ChooseAudiencePlace(int displays, int operatorDisplay, int displayAsked,
                                  std::string& notice) {
  notice.clear();
  if (displays < 2) {
    // Asking for display 1 when it is the only one gets a window without a notice, since that
    // display does exist.
    if (displayAsked > 1) {
      notice =
          "display " + std::to_string(displayAsked) + " is not there; the board opens in a window";
    }
    return {false, 0};
  }
  int fallback = operatorDisplay == 0 ? 1 : 0;
  if (displayAsked == 0) return {true, fallback};
  if (displayAsked > displays) {
    notice = "display " + std::to_string(displayAsked) + " is not there (" +
             std::to_string(displays) + " displays); the board opens on display " +
             std::to_string(fallback + 1);
    return {true, fallback};
  }
  return {true, displayAsked - 1};
}

std::optional<SDL_Rect> BesideOperator(const SDL_Rect& monitor, const SDL_Rect& op) {
  int right = monitor.x + monitor.w - (op.x + op.w), left = op.x - monitor.x;
  int room = std::max(right, left) - kBesideGap;
  int width = std::min(room, monitor.w / kBesideShare);
  int height = std::min(width * kAspectHeight / kAspectWidth, monitor.h);
  if (width < kSmallestWidth || height < kSmallestHeight) return std::nullopt;
  int x = right >= left ? op.x + op.w + kBesideGap : op.x - kBesideGap - width;
  int y = std::clamp(op.y, monitor.y, monitor.y + monitor.h - height);
  return SDL_Rect{x, y, width, height};
}

namespace {

// Out of the way: minimised, or hidden where nothing would show it again.
void Tuck(Audience& a) {
  if (a.tucked) return;
  a.tucked = true;
  if (XWindowManagerRuns(a.window.window.get()).value_or(true)) {
    SDL_MinimizeWindow(a.window.window.get());
  } else {
    SDL_HideWindow(a.window.window.get());
  }
}

void Untuck(Audience& a) {
  if (!a.tucked) return;
  a.tucked = false;
  SDL_ShowWindow(a.window.window.get());
  SDL_RestoreWindow(a.window.window.get());
  a.presenter.valid = false;  // drawn whole again
}

void GoFullScreen(Audience& a, const SDL_Rect& monitor) {
  Untuck(a);
  EnterFullScreen(a.window, monitor);
  a.fullOn = monitor;
  a.redraw = true;
}

// A window beside the operator's, or out of the way where there is no room.
void StandAside(Audience& a, const std::vector<SDL_Rect>& monitors, const SDL_Rect& op) {
  // The focus goes to the operator's window: a window manager may have
  // handed it to the board as its monitor went, or may as it leaves full
  // screen.
  a.keepFocusUntil = SDL_GetTicks64() + kKeepFocusMillis;
  if (a.operatorWindow) SDL_SetWindowInputFocus(a.operatorWindow);
  LeaveFullScreen(a.window);
  a.fullOn.reset();
  int at = MonitorAt(monitors, op);
  std::optional<SDL_Rect> beside;
  if (at >= 0) beside = BesideOperator(monitors[static_cast<std::size_t>(at)], op);
  if (!beside) return Tuck(a);
  Untuck(a);
  SDL_SetWindowSize(a.window.window.get(), beside->w, beside->h);
  SDL_SetWindowPosition(a.window.window.get(), beside->x, beside->y);
  a.redraw = true;
}

bool SameRect(const SDL_Rect& x, const SDL_Rect& y) {
  return x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h;
}
bool Holds(const std::vector<SDL_Rect>& monitors, const SDL_Rect& r) {
  return std::any_of(monitors.begin(), monitors.end(),
                     [&](const SDL_Rect& m) { return SameRect(m, r); });
}

}  // namespace

bool OpenAudience(Audience& a, const std::string& title, pc::Adapter adapter, int displayAsked,
                  SDL_Window* operatorWindow, std::string& notice) {
  a.adapter = adapter;
  a.operatorWindow = operatorWindow;
  std::vector<SDL_Rect> monitors = Monitors(operatorWindow);
  SDL_Rect op = WindowRect(operatorWindow);
  int opAt = std::max(0, MonitorAt(monitors, op));
  AudiencePlace place =
      ChooseAudiencePlace(static_cast<int>(monitors.size()), opAt, displayAsked, notice);
  SDL_Rect bounds{0, 0, kProbeWidth * kWindowShare, kProbeHeight * kWindowShare};
  if (!monitors.empty()) bounds = monitors[static_cast<std::size_t>(place.display)];
  int width = 0, height = 0;
  StartSize(bounds.w / kWindowShare, bounds.h / kWindowShare, kProbeWidth, width, height);
  std::optional<SDL_Rect> beside;
  if (!place.fullScreen) {
    // One display: the operator's window to the left, the board beside it.
    SDL_Rect usable = bounds;
    SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(operatorWindow)), &usable);
    if (!BesideOperator(usable, op) || op.x > usable.x) {
      op.x = usable.x;
      SDL_SetWindowPosition(operatorWindow, op.x, op.y);
    }
    beside = BesideOperator(usable, op);
    if (beside) {
      width = beside->w;
      height = beside->h;
    }
  }
  if (!OpenWindow(a.window, title, width, height)) return false;
  DeferPictures(a.window);
  // Drawn for the window's own size.
  a.window.fit = Fit::kAsIs;
  a.monitors = monitors;
  a.displaysWatched = WatchXMonitors(a.window.window.get());
  if (place.fullScreen) {
    GoFullScreen(a, bounds);
  } else if (beside) {
    SDL_SetWindowPosition(a.window.window.get(), beside->x, beside->y);
  }
  Listen(a);
  return true;
}

void DisplaysMayHaveChanged(Audience& a) { a.displayNews = true; }

std::int64_t FollowDisplays(Audience& a, SDL_Window* operatorWindow, std::int64_t now) {
  if (!a.window.window) return kNever;
  if (a.displayNews) {
    a.displayNews = false;
    a.lookUntil = now + kDisplaySettleMicros;
    a.nextDisplayLook = std::min(a.nextDisplayLook, now + kDisplayFirstLookMicros);
  }
  bool looking = !a.displaysWatched || now < a.lookUntil;
  if (!looking) return kNever;
  if (now < a.nextDisplayLook) return a.nextDisplayLook;
  a.nextDisplayLook = now + kDisplayLookMicros;
  std::vector<SDL_Rect> monitors = Monitors(operatorWindow);
  if (monitors.size() == a.monitors.size() &&
      std::equal(monitors.begin(), monitors.end(), a.monitors.begin(), SameRect)) {
    // The desktop may still move the operator's window as it settles.
    SDL_Rect op = WindowRect(operatorWindow), board = WindowRect(a.window.window.get());
    if (!a.window.fullScreen && !a.tucked && SDL_HasIntersection(&op, &board))
      StandAside(a, monitors, op);
    return a.nextDisplayLook;
  }
  std::vector<SDL_Rect> before = std::move(a.monitors);
  a.monitors = monitors;
  SDL_Rect op = WindowRect(operatorWindow);
  if (a.window.fullScreen && a.fullOn && !Holds(monitors, *a.fullOn)) StandAside(a, monitors, op);
  if (a.window.fullScreen) return a.nextDisplayLook;
  int opAt = MonitorAt(monitors, op);
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (static_cast<int>(i) == opAt || Holds(before, monitors[i])) continue;
    GoFullScreen(a, monitors[i]);
    break;
  }
  return a.nextDisplayLook;
}

void ToggleAudienceFullScreen(Audience& a) {
  ToggleFullScreen(a.window);
  a.fullOn.reset();
  if (a.window.fullScreen) {
    std::vector<SDL_Rect> monitors = Monitors(a.window.window.get());
    int at = MonitorAt(monitors, WindowRect(a.window.window.get()));
    if (at >= 0) a.fullOn = monitors[static_cast<std::size_t>(at)];
  }
  a.redraw = true;
}

bool IsAudienceWindow(const Audience& a, std::uint32_t windowId) {
  return a.window.window && SDL_GetWindowID(a.window.window.get()) == windowId;
}

bool AudienceWindowEvent(Audience& a, const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // Closing the board leaves the operator's window running.
      a.window.direct.reset();
      a.window.window.reset();
      pc::board::Unlisten(a.listener);
      a.listener = 0;
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (a.operatorWindow && SDL_GetTicks64() < a.keepFocusUntil) {
        SDL_RaiseWindow(a.operatorWindow);
        SDL_SetWindowInputFocus(a.operatorWindow);
        return true;
      }
      return false;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED: a.redraw = true; return true;
    default: return false;
  }
}

void AudienceClick(Audience& a, const SDL_MouseButtonEvent& e) {
  if (!IsAudienceWindow(a, e.windowID) || e.button != SDL_BUTTON_LEFT) return;
  if (e.clicks == kDoubleClick) ToggleAudienceFullScreen(a);
}

void FlushAudience(Audience& a) {
  if (a.window.window) FlushWindow(a.window);
}

// The board drawn whole at the window's size, in negative while the buzzer
// flashes; returns the pixels drawn.
render::PixelBox ShowWholeBoard(Audience& a, const BoardFace& face, bool negative) {
  int width = 0, height = 0;
  SDL_GetWindowSize(a.window.window.get(), &width, &height);
  if (width != a.layout.width || height != a.layout.height)
    a.layout = LayOutBoard(width, height, a.margin);
  render::ScreenImage image;
  DrawBoard(face, a.layout, a.adapter, image);
  if (negative) render::Invert(image);
  ShowPicture(a.window, image);
  return {0, 0, a.window.shown.width, a.window.shown.height};
}

std::int64_t RefreshAudience(Audience& a, std::int64_t now) {
  if (!a.window.window) return kNever;
  if (a.tucked) {
    a.redraw = false;
    return kNever;
  }
  // The board is read only when the channel told of a change.
  if (a.heard) {
    a.buzzing =
        pc::board::FlagOf<pc::board::FieldId::kBuzzer>(pc::board::Current()).value_or(false);
    if (!a.buzzing) {
      a.buzzerSince = -1;
    } else if (a.buzzerSince < 0) {
      a.buzzerSince = now;
    }
  }
  bool negative = a.buzzing && FlashNegative(now - a.buzzerSince);
  // A new size needs a new layout: the board drawn whole again.
  bool resized = false;
  if (a.redraw) {
    int width = 0, height = 0;
    SDL_GetWindowSize(a.window.window.get(), &width, &height);
    resized = width != a.layout.width || height != a.layout.height;
  }
  render::Presenter<BoardFace>& p = a.presenter;
  bool news = a.heard || negative != p.negative || !p.valid || resized;
  if (news && !render::FrameDue(p, now)) return p.nextFrame;
  if (news) {
    BoardFace face = a.heard || !p.valid ? FaceOf(pc::board::Current(), a.adapter) : p.shown;
    auto parts = [&](const BoardFace& before, const BoardFace& after) {
      return std::optional<render::PixelBox>(
          UpdateBoard(before, after, a.layout, a.adapter, a.window.shown));
    };
    auto whole = [&](const BoardFace& after, bool inNegative) {
      a.redraw = false;
      return ShowWholeBoard(a, after, inNegative);
    };
    render::Presented shown = render::DrawFace(p, face, negative, resized, now, parts, whole);
    // A board whose change shows nothing (the clock started) sends nothing.
    const render::PixelBox& box = shown.box;
    if (shown.drawn == render::Drawn::kParts && box.x0 < box.x1)
      ShowChanges(a.window, box.x0, box.y0, box.x1, box.y1);
    a.heard = false;
  }
  if (a.redraw) {
    Redraw(a.window);
    a.redraw = false;
  }
  if (!a.buzzing) return kNever;
  std::int64_t since = now - a.buzzerSince;
  return now + (kFlashHalfMicros - since % kFlashHalfMicros);
}

}  // namespace host::sdl
