// The audience window: only the board, drawn from the board channel, full
// screen on a display of its own where there are two or more, else a
// window to drag to a projector. Its keys go to the program like the
// operator window's; double-click or F11 switches it to and from full screen.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/render/presenter.h"
#include "host/render/render.h"
#include "host/sdl/audience_board.h"
#include "host/sdl/audience_layout.h"
#include "host/sdl/window.h"
#include "pc/board.h"

namespace host::sdl {

struct Audience {
  Window window;
  pc::Adapter adapter = pc::Adapter::kVgaColor;
  bool heard = true;              // the channel's board changed since the last picture
  std::int64_t buzzerSince = -1;  // host time the buzzer began; -1 silent
  int margin = kDefaultMarginPercent;
  BoardLayout layout;                      // for the window's size
  render::Presenter<BoardFace> presenter;  // the board shown, its frames
  bool buzzing = false;                    // as the board last heard says
  bool redraw = false;
  std::vector<SDL_Rect> monitors;  // as last seen
  std::optional<SDL_Rect> fullOn;  // the monitor it is full screen on
  bool tucked = false;             // minimised or hidden, out of the way
  std::int64_t nextDisplayLook = 0;
  bool displaysWatched = false;  // the desktop tells of changes of monitors
  bool displayNews = false;      // it told of one
  std::int64_t lookUntil = 0;    // the monitors are looked at until then
  SDL_Window* operatorWindow = nullptr;
  std::uint64_t keepFocusUntil = 0;  // SDL ticks: the focus it gains before then goes back
  int listener = 0;
  Audience() = default;
  Audience(const Audience&) = delete;
  Audience& operator=(const Audience&) = delete;
  ~Audience();
};

// Where it opens: full screen on display index `display`, or a window.
struct AudiencePlace {
  bool fullScreen = false;
  int display = 0;
};

// displayAsked: 0 for the first display that is not the operator's, else
// the display's number from 1. notice: why another place was taken, or "".
AudiencePlace ChooseAudiencePlace(int displays, int operatorDisplay, int displayAsked,
                                  std::string& notice);

// A window beside the operator's window op on its monitor, 4:3, as large
// as the room there allows up to a third of the monitor's width; none
// where not even the smallest window fits.
std::optional<SDL_Rect> BesideOperator(const SDL_Rect& monitor, const SDL_Rect& op);

// Opens the window (hidden until its first picture) as ChooseAudiencePlace
// says for the desktop's monitors and the operator's window, and listens to
// the board channel; false when it cannot.
bool OpenAudience(Audience& a, const std::string& title, pc::Adapter adapter, int displayAsked,
                  SDL_Window* operatorWindow, std::string& notice);
// Follows the monitors: the board leaves one that goes away for a place
// beside the operator's window (or out of the way), and goes full screen
// on one that comes that is not the operator's. Returns when to look again.
std::int64_t FollowDisplays(Audience& a, SDL_Window* operatorWindow, std::int64_t now);
// The desktop told of a change of its monitors (an X RandR event, SDL's
// display events).
void DisplaysMayHaveChanged(Audience& a);
// Full screen on the monitor the board is on, or back (F11, a double-click).
void ToggleAudienceFullScreen(Audience& a);
bool IsAudienceWindow(const Audience& a, std::uint32_t windowId);
// A window event of the audience window; false for those the caller
// handles as for any window (focus).
bool AudienceWindowEvent(Audience& a, const SDL_WindowEvent& e);
void AudienceClick(Audience& a, const SDL_MouseButtonEvent& e);
// Shows a new board or flash phase, at most once a frame; returns when to
// look again. The picture waits for the operator window's next one, which
// takes both to the display together, or for FlushAudience.
std::int64_t RefreshAudience(Audience& a, std::int64_t now);
void FlushAudience(Audience& a);

}  // namespace host::sdl
