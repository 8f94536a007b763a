/*
 * Runs a second window that shows just the board. The channel's listener merely raises a flag;
 * RefreshAudience, called with the host time, reads the current board, draws when the flag, the
 * buzzer's flash or a missing first picture asks for it, and returns the time to be called again.
 * Window events and clicks likewise only request a redraw, which the next refresh carries out.
 * Closing the window ends the listening and makes later refreshes do nothing.
 */
#include "host/sdl/audience.h"

#include <limits>

#include "host/render/cells.h"
#include "host/sdl/audience_board.h"

namespace host::sdl {
namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kFrameMicros = 16667;
constexpr int kDoubleClick = 2;
constexpr int kWindowShare = 2;  // a window takes up to half the display each way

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

bool OpenAudience(Audience& a, const std::string& title, pc::Adapter adapter,
                  const AudiencePlace& place) {
  a.adapter = adapter;
  render::ScreenImage probe;
  // An empty board is rendered just to learn the picture's size for this adapter.
  render::RenderScreen(BoardScreen({}, adapter), 0, probe);
  // The results of the bounds queries are not looked at, so these values stand in if a query
  // leaves them untouched; halved below, they give the picture's own size.
  SDL_Rect bounds{0, 0, probe.width * kWindowShare, probe.height * kWindowShare};
  if (place.fullScreen) {
    SDL_GetDisplayBounds(place.display, &bounds);
  } else {
    SDL_GetDisplayUsableBounds(place.display, &bounds);
  }
  int width = 0, height = 0;
  StartSize(bounds.w / kWindowShare, bounds.h / kWindowShare, probe.width, width, height);
  if (!OpenWindow(a.window, title, width, height)) return false;
  DeferPictures(a.window);
  // Seen from afar: as large as the window allows.
  a.window.fit = Fit::kFill;
  if (place.fullScreen) {
    // Placed inside the display first: full screen fills the display the
    // window is on.
    SDL_SetWindowPosition(a.window.window.get(), bounds.x + (bounds.w - width) / 2,
                          bounds.y + (bounds.h - height) / 2);
    ToggleFullScreen(a.window);
  } else {
    // In a corner, beside the operator's window in the middle.
    SDL_SetWindowPosition(a.window.window.get(), bounds.x + bounds.w - width, bounds.y);
  }
  // Comes last, so a failed opening leaves no listener behind.
  Listen(a);
  return true;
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
      // Zero tells the destructor that there is nothing left to unlisten.
      a.listener = 0;
      return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED: a.redraw = true; return true;
    default: return false;
  }
}

void AudienceClick(Audience& a, const SDL_MouseButtonEvent& e) {
  if (!IsAudienceWindow(a, e.windowID) || e.button != SDL_BUTTON_LEFT) return;
  // Tests for exactly two, so the third click of a quick series does not switch back.
  if (e.clicks == kDoubleClick) {
    ToggleFullScreen(a.window);
    a.redraw = true;
  }
}

void FlushAudience(Audience& a) {
  if (a.window.window) FlushWindow(a.window);
}

std::int64_t RefreshAudience(Audience& a, std::int64_t now) {
  if (!a.window.window) return kNever;
  const pc::board::Board& board = pc::board::Current();
  bool buzzing = FieldValue(board, "buzzer") == "true";
  if (!buzzing) {
    // The start time is kept while the buzzer sounds, so the flash phases count from its first
    // refresh; silence resets it for the next buzz.
    a.buzzerSince = -1;
  } else if (a.buzzerSince < 0) {
    a.buzzerSince = now;
  }
  bool negative = buzzing && FlashNegative(now - a.buzzerSince);
  bool due = a.heard || negative != a.shownNegative || !a.shownValid;
  // Too soon after the last picture: the flags stay set, so the change is drawn at nextFrame
  // together with whatever arrives until then.
  if (due && now < a.nextFrame) return a.nextFrame;
  if (due) {
    render::ScreenState s = BoardScreen(board, a.adapter);
    // Cell by cell where only cells changed; a flash changes every pixel.
    std::optional<render::PixelBox> area;
    if (a.shownValid && !negative && !a.shownNegative)
      area = render::UpdatePicture(a.shown, s, render::BlinkPhases{}, a.window.shown);
    // A board whose change shows nothing (the clock started) sends nothing.
    bool sent = !area || area->x0 < area->x1;
    if (area) {
      ShowChanges(a.window, area->x0, area->y0, area->x1, area->y1);
    } else {
      render::ScreenImage image;
      render::RenderScreen(s, 0, image);
      if (negative) Invert(image);
      ShowPicture(a.window, image);
    }
    // The state is stored uninverted, with its negative flag beside it, so the next refresh knows
    // whether the picture can be patched.
    a.shown = s;
    a.shownNegative = negative;
    a.shownValid = true;
    a.heard = false;
    if (sent) a.nextFrame = now + kFrameMicros;
  }
  if (a.redraw) {
    Redraw(a.window);
    a.redraw = false;
  }
  if (!buzzing) return kNever;
  std::int64_t since = now - a.buzzerSince;
  // Wakes at the next change of phase: 600000 microseconds into the buzzer, 100000 of the current
  // half have passed, so the next look is 150000 from now.
  return now + (kFlashHalfMicros - since % kFlashHalfMicros);
}

}  // namespace host::sdl
