// A window's pixels sent to its X server as image requests that wait for
// no answer: they leave with the next request that is sent (another
// window's picture, an event read) or with FlushXPicture, so two windows
// that change together reach the server in one go.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>

namespace host::sdl {

struct XPicture;  // the connection, the window, its graphics context
struct XPictureDeleter {
  void operator()(XPicture* p) const;
};
using XPictureLink = std::unique_ptr<XPicture, XPictureDeleter>;

// The link for a window on an X server whose visual takes 0xRRGGBB pixels
// of 32 bits; null elsewhere (then SDL's window surface serves).
XPictureLink LinkXPicture(SDL_Window* window);

// Queues pixels for the window area: area.w x area.h of 0xRRGGBB, row by
// row. They are copied: the memory may change at once.
void SendXPicture(XPicture& p, const std::uint32_t* pixels, const SDL_Rect& area);

// Queues the window area filled black.
void ClearXPicture(XPicture& p, const SDL_Rect& area);

// Sends what is queued, if anything.
void FlushXPicture(XPicture& p);

}  // namespace host::sdl
