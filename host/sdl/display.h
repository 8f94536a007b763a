// The window's display connection, where the video driver has one to wait
// on (X11): waits on it end to the microsecond, where SDL's own event wait
// counts whole milliseconds.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "host/common/fd_wait.h"

namespace host::sdl {

struct DisplayLink {
  void* display = nullptr;  // the driver's connection; null: none to wait on
  int fd = -1;
  FdWait waits;  // the connection and the wake-up descriptor
};

// The connection under a window; an empty link where there is none.
DisplayLink LinkDisplay(SDL_Window* window);

// Waits up to micros (< 0: no limit) for the connection to have something
// to read. True when it has, or when a signal or WakeDisplayWait ended the
// wait: either way events are to be read now. Without a connection: true
// at once. Events are to be read (which sends what is
// buffered for the display) between anything sent and a wait: a wait does
// not send.
bool WaitForDisplay(DisplayLink& link, std::int64_t micros);

// Ends a wait for the display, now or the next one; from any thread.
void WakeDisplayWait();

}  // namespace host::sdl
