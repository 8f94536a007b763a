// Full screen on a given monitor, and the monitors themselves: the window
// manager's full screen where one runs; where none does, the window is
// moved over the whole monitor and back by itself, as nothing else would.
#pragma once
#include <SDL.h>

#include <optional>
#include <vector>

#include "host/sdl/window.h"

namespace host::sdl {

// The desktop's monitors now: the X server's, else SDL's displays.
std::vector<SDL_Rect> Monitors(SDL_Window* window);
// The monitor that holds the centre of rect (else the first); -1 with none.
int MonitorAt(const std::vector<SDL_Rect>& monitors, const SDL_Rect& rect);
// The window's place and size on the desktop.
SDL_Rect WindowRect(SDL_Window* window);

// Full screen on monitor; from full screen elsewhere it moves there.
void EnterFullScreen(Window& w, const SDL_Rect& monitor);
void LeaveFullScreen(Window& w);

}  // namespace host::sdl
