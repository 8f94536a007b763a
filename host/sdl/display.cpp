#include "host/sdl/display.h"

#include <SDL_syswm.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "pc/every_tick.h"

namespace host::sdl {
namespace {

// Other threads end a wait through this descriptor (-1: none could be made).
QV_EVERY_TICK int WakeFd() {
  static const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

}  // namespace

void WakeDisplayWait() {
  std::uint64_t one = 1;
  // Where it fails the wait ends at its time all the same.
  if (::write(WakeFd(), &one, sizeof one) < 0) return;
}

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

void DrainWake() {
  std::uint64_t count = 0;
  // A read resets the count to zero and the next one fails because the descriptor is non-blocking,
  // which ends the loop.
  while (::read(WakeFd(), &count, sizeof count) > 0) {
  }
}

}  // namespace

DisplayLink LinkDisplay(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  DisplayLink link;
  link.display = info.info.x11.display;
  link.fd = ConnectionNumber(info.info.x11.display);
  return link;
}

QV_EVERY_TICK bool WaitForDisplay(DisplayLink& link, std::int64_t micros) {
  Watch(link.waits, link.fd);
  Watch(link.waits, WakeFd());
  FdReady ready = WaitReadable(link.waits, micros);
  if (ready.Has(WakeFd())) DrainWake();
  return ready.count > 0 || (ready.count < 0 && errno == EINTR);
}

#else

DisplayLink LinkDisplay(SDL_Window*) { return {}; }
bool WaitForDisplay(DisplayLink&, std::int64_t) { return true; }

#endif

}  // namespace host::sdl
