/*
 * Asks Xlib and RandR about the desktop behind an SDL window. The functions that take a window
 * first unwrap its X display and window, and answer false or nothing when that fails.
 * WatchXMonitors has to succeed before IsXMonitorChange can say true, since it stores the event
 * base the other subtracts. Builds without X11 get stubs that give the same empty answers.
 */
#include "host/sdl/x11_desktop.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(QV_X11_DESKTOP)
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace host::sdl {
namespace {

struct XWindowInfo {
  Display* display = nullptr;
  ::Window window = 0;
};

std::optional<XWindowInfo> XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version to learn the struct's layout, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  return XWindowInfo{info.info.x11.display, info.info.x11.window};
}

::Window RootOf(const XWindowInfo& x) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(x.display, x.window, &attrs)) return DefaultRootWindow(x.display);
  return attrs.root;
}

// The server's first RandR event code, once watched; -1 before.
struct XDesktopState {
  int randrEvents = -1;
};
XDesktopState xDesktopState;

}  // namespace

bool WatchXMonitors(SDL_Window* window) {
  auto x = XWindowOf(window);
  int event = 0, error = 0;
  if (!x || !XRRQueryExtension(x->display, &event, &error)) return false;
  // The server assigns extension event codes at run time, so the base must be kept.
  xDesktopState.randrEvents = event;
  // The output changes SDL itself asks for, and the rest.
  XRRSelectInput(x->display, RootOf(*x),
                 RRScreenChangeNotifyMask | RROutputChangeNotifyMask | RRCrtcChangeNotifyMask);
  // SDL drops these messages by default.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

bool IsXMonitorChange(const SDL_SysWMmsg& msg) {
  if (msg.subsystem != SDL_SYSWM_X11 || xDesktopState.randrEvents < 0) return false;
  // With a base of 89, type 90 gives 1, RRNotify, which carries both output and CRTC changes.
  int type = msg.msg.x11.event.type - xDesktopState.randrEvents;
  return type == RRScreenChangeNotify || type == RRNotify;
}

std::optional<std::vector<SDL_Rect>> XMonitors(SDL_Window* window) {
  auto x = XWindowOf(window);
  int event = 0, error = 0;
  if (!x || !XRRQueryExtension(x->display, &event, &error)) return std::nullopt;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(x->display, RootOf(*x), True, &count);
  if (!monitors) return std::nullopt;
  std::vector<SDL_Rect> found;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    found.push_back({m.x, m.y, m.width, m.height});
  }
  XRRFreeMonitors(monitors);
  // An empty list counts as no answer.
  if (found.empty()) return std::nullopt;
  return found;
}

std::optional<bool> XWindowManagerRuns(SDL_Window* window) {
  auto x = XWindowOf(window);
  if (!x) return std::nullopt;
  XWindowAttributes root;
  if (!XGetWindowAttributes(x->display, RootOf(*x), &root)) return std::nullopt;
  // all_event_masks joins the selections of all clients, so another client's redirect shows here.
  return (root.all_event_masks & SubstructureRedirectMask) != 0;
}

}  // namespace host::sdl

#else

namespace host::sdl {
bool WatchXMonitors(SDL_Window*) { return false; }
bool IsXMonitorChange(const SDL_SysWMmsg&) { return false; }
std::optional<std::vector<SDL_Rect>> XMonitors(SDL_Window*) { return std::nullopt; }
std::optional<bool> XWindowManagerRuns(SDL_Window*) { return std::nullopt; }
}  // namespace host::sdl

#endif
