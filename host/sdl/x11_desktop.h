// The X desktop a window is on: its monitors as the server has them now
// (SDL keeps the list it found at start), and whether a window manager
// runs (full screen is then ours to do).
#pragma once
#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>
#include <vector>

namespace host::sdl {

// The active monitors, in the server's order; none where the window is not
// on X or the server has no monitor list (then SDL's displays serve).
std::optional<std::vector<SDL_Rect>> XMonitors(SDL_Window* window);

// Asks the X server to tell when its monitors change, as events SDL hands
// on (SDL_SYSWMEVENT, which this enables); false where not on X.
bool WatchXMonitors(SDL_Window* window);
// Whether a window system message is such news.
bool IsXMonitorChange(const SDL_SysWMmsg& msg);

// Whether some client manages the windows of the window's screen (holds
// the root window's substructure redirect); none where not on X.
std::optional<bool> XWindowManagerRuns(SDL_Window* window);

}  // namespace host::sdl
