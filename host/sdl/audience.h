// The audience window: only the board, drawn from the board channel, full
// screen on a display of its own where there are two or more, else a
// window to drag to a projector. Its keys go to the program like the
// operator window's; double-click or F11 switches it to and from full screen.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/render/render.h"
#include "host/sdl/window.h"
#include "pc/board.h"

namespace host::sdl {

struct Audience {
  Window window;
  pc::Adapter adapter = pc::Adapter::kVgaColor;
  bool heard = true;              // the channel's board changed since the last picture
  std::int64_t buzzerSince = -1;  // host time the buzzer began; -1 silent
  render::ScreenState shown;
  bool shownNegative = false, shownValid = false, redraw = false;
  std::int64_t nextFrame = 0;  // moves on with each picture sent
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

// Opens the window (hidden until its first picture) and listens to the
// board channel; false when it cannot.
bool OpenAudience(Audience& a, const std::string& title, pc::Adapter adapter,
                  const AudiencePlace& place);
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
