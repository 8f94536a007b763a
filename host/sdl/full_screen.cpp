/*
 * Lists the monitors and moves the window between its windowed place and covering one of them.
 * Entering from windowed mode saves the rectangle in w.windowed, and leaving puts it back. Both
 * ask anew whether a window manager runs and branch on that.
 */
#include "host/sdl/full_screen.h"

#include "host/sdl/x11_desktop.h"

namespace host::sdl {
namespace {

bool Inside(const SDL_Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Where it is not known (no X), SDL's full screen is asked for all the same.
bool Managed(SDL_Window* window) { return XWindowManagerRuns(window).value_or(true); }

}  // namespace

std::vector<SDL_Rect> Monitors(SDL_Window* window) {
  if (auto x = XMonitors(window)) return *x;
  std::vector<SDL_Rect> found;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r{};
    // A display whose bounds cannot be read is left out, so an index here may differ from SDL's.
    if (SDL_GetDisplayBounds(i, &r) == 0) found.push_back(r);
  }
  return found;
}

int MonitorAt(const std::vector<SDL_Rect>& monitors, const SDL_Rect& rect) {
  for (std::size_t i = 0; i < monitors.size(); ++i)
    if (Inside(monitors[i], rect.x + rect.w / 2, rect.y + rect.h / 2)) return static_cast<int>(i);
  return monitors.empty() ? -1 : 0;
}

SDL_Rect WindowRect(SDL_Window* window) {
  SDL_Rect r{};
  SDL_GetWindowPosition(window, &r.x, &r.y);
  SDL_GetWindowSize(window, &r.w, &r.h);
  return r;
}

void EnterFullScreen(Window& w, const SDL_Rect& monitor) {
  SDL_Window* window = w.window.get();
  if (!Managed(window)) {
    // Nothing else places windows: the window covers the monitor itself.
    if (!w.fullScreen) w.windowed = WindowRect(window);
    SDL_SetWindowPosition(window, monitor.x, monitor.y);
    SDL_SetWindowSize(window, monitor.w, monitor.h);
    SDL_RaiseWindow(window);
    w.fullScreen = true;
    return;
  }
  if (w.fullScreen) {
    // Already full screen: drop out of it so the window can be placed on another monitor.
    // w.windowed keeps the rectangle from before.
    SDL_SetWindowFullscreen(window, 0);
  } else {
    w.windowed = WindowRect(window);
  }
  // Placed inside the monitor first: full screen fills the monitor the
  // window is on.
  SDL_Rect r = WindowRect(window);
  // Capping the size keeps the offset from going negative for a window larger than the monitor.
  // 800 wide on a 1920 monitor at x = 1920: 1920 + 560 = 2480.
  int width = std::min(r.w, monitor.w), height = std::min(r.h, monitor.h);
  SDL_SetWindowPosition(window, monitor.x + (monitor.w - width) / 2,
                        monitor.y + (monitor.h - height) / 2);
  SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  w.fullScreen = true;
}

void LeaveFullScreen(Window& w) {
  if (!w.fullScreen) return;
  SDL_Window* window = w.window.get();
  w.fullScreen = false;
  if (!Managed(window)) {
    SDL_SetWindowSize(window, w.windowed.w, w.windowed.h);
    SDL_SetWindowPosition(window, w.windowed.x, w.windowed.y);
    return;
  }
  SDL_SetWindowFullscreen(window, 0);
  SDL_SetWindowPosition(window, w.windowed.x, w.windowed.y);
}

}  // namespace host::sdl
