// A window's pixels sent to its X server as image requests that wait for
// no answer: they leave with the next request that is sent (another
// window's picture, an event read) or with FlushXPicture, so two windows
// that change together reach the server in one go.
#pragma once
#include <SDL.h>

#include <memory>

namespace host::sdl {

struct XPicture;  // the connection, the window's graphics context, the pixels
struct XPictureDeleter {
  void operator()(XPicture* p) const;
};
using XPictureLink = std::unique_ptr<XPicture, XPictureDeleter>;

// The link for a window on an X server whose visual takes 0xRRGGBB pixels
// of 32 bits; null elsewhere (then SDL's window surface serves).
XPictureLink LinkXPicture(SDL_Window* window);

// The pixels to draw into, the window's size now (what they hold is kept
// while it stays), in SDL_PIXELFORMAT_RGB888; null when none can be made.
SDL_Surface* XPictureSurface(XPicture& p, SDL_Window* window);

// Queues the area of the surface for the window, unsent.
void SendXPicture(XPicture& p, const SDL_Rect& area);

// Sends what is queued, if anything.
void FlushXPicture(XPicture& p);

}  // namespace host::sdl
