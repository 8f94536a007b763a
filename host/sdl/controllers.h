// Game controllers in the window, hot-plugged: the shoulder buttons are the
// left and right Shift keys (held as long as they are), A and B the tap
// keys, Start and Back start and stop the clock (Enter and -), the D-pad
// the arrow keys.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/keyboard.h"

namespace host::sdl {

struct Controller {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
  pc::Byte held = 0;  // the Shift bits its shoulders hold
};

struct Controllers {
  bool on = false;
  std::vector<Controller> open;
};

// Opens the controller subsystem and every controller plugged in; false
// when SDL has none to offer.
bool StartControllers(Controllers& c);
void StopControllers(Controllers& c);

// Takes a controller event (plugged, unplugged, a button); true when it
// was one. key: a key to queue.
bool ControllerEvent(Controllers& c, const SDL_Event& e, std::optional<pc::KeyStroke>& key);
// The Shift bits every controller holds.
pc::Byte ControllerShift(const Controllers& c);
// How long the window may sleep before it looks at the controllers again,
// in microseconds: briefly while one is plugged in (their buttons come in
// only when SDL is asked), rarely for a new one; INT64_MAX when off.
std::int64_t ControllerLookMicros(const Controllers& c);

}  // namespace host::sdl
