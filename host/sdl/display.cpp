#include "host/sdl/display.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <cerrno>
#include <ctime>

namespace host::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {
constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kNanosPerMicro = 1000;
}  // namespace

DisplayLink LinkDisplay(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* display = info.info.x11.display;
  return {display, ConnectionNumber(display)};
}

bool WaitForDisplay(const DisplayLink& link, std::int64_t micros) {
  pollfd fd{link.fd, POLLIN, 0};
  timespec limit{};
  limit.tv_sec = static_cast<time_t>(micros / kMicrosPerSecond);
  limit.tv_nsec = static_cast<long>(micros % kMicrosPerSecond * kNanosPerMicro);
  int ready = ::ppoll(&fd, 1, micros < 0 ? nullptr : &limit, nullptr);
  return ready > 0 || (ready < 0 && errno == EINTR);
}

#else

DisplayLink LinkDisplay(SDL_Window*) { return {}; }
bool WaitForDisplay(const DisplayLink&, std::int64_t) { return true; }

#endif

}  // namespace host::sdl
