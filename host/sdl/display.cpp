/*
 * Sleeps in ppoll on two descriptors at once, the X11 connection and an eventfd, so that either
 * display traffic or another thread's write ends the wait. The eventfd keeps its count until
 * drained, which is why a wake sent before the wait begins is not lost.
 */
#include "host/sdl/display.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace host::sdl {
namespace {

// Other threads end a wait through this descriptor (-1: none could be made).
int WakeFd() {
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

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kNanosPerMicro = 1000;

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
  // SDL needs the version filled in before it is asked for the window's details.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* display = info.info.x11.display;
  return {display, ConnectionNumber(display)};
}

bool WaitForDisplay(const DisplayLink& link, std::int64_t micros) {
  std::array<pollfd, 2> fds{{{link.fd, POLLIN, 0}, {WakeFd(), POLLIN, 0}}};
  timespec limit{};
  limit.tv_sec = static_cast<time_t>(micros / kMicrosPerSecond);
  // 2500000 micros become 2 seconds and 500000000 nanoseconds; a negative wait ignores this value
  // and passes null.
  limit.tv_nsec = static_cast<long>(micros % kMicrosPerSecond * kNanosPerMicro);
  int ready = ::ppoll(fds.data(), WakeFd() >= 0 ? 2 : 1, micros < 0 ? nullptr : &limit, nullptr);
  if (ready > 0 && fds[1].revents != 0) DrainWake();
  return ready > 0 || (ready < 0 && errno == EINTR);
}

#else

DisplayLink LinkDisplay(SDL_Window*) { return {}; }
bool WaitForDisplay(const DisplayLink&, std::int64_t) { return true; }

#endif

}  // namespace host::sdl
