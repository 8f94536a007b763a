// The window: the screen picture scaled by whole pixels across, to the PC's
// 4:3 shape down, letterboxed, in a window or full screen. Only the part of
// the picture that changed is drawn and sent again.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/render/render.h"
#include "host/sdl/x11_picture.h"

namespace host::sdl {

// How output rows take their color: a mix of two picture rows (the second
// weighted by weight/256), and output columns: one picture column each.
struct RowSource {
  int first = 0, second = 0;
  int weight = 0;
};

// Where the picture goes in a window of a given size.
struct Placement {
  SDL_Rect target{};            // in the window
  std::vector<RowSource> rows;  // per target row
  std::vector<int> columns;     // per target column
};

// How wide the picture goes: by whole pixels across, every picture column
// as wide as the next, or filling the window's 4:3 area, columns one pixel
// apart in width where the scale is no whole one; or as it is, centred (a
// picture drawn for the window's size).
enum class Fit : std::uint8_t { kWholePixels, kFill, kAsIs };

// The largest 4:3 area of whole-pixel horizontal scale (or any, to fill)
// that fits the window, centred. Vertically the picture is enlarged by the
// least whole factor reaching the area and then smoothed down to it, so
// rows stay sharp; where that factor fits exactly, every pixel is a plain
// copy. A window too small for the picture at scale 1 gets it shrunk to
// fit.
Placement PlaceScreen(int windowWidth, int windowHeight, int width, int height,
                      Fit fit = Fit::kWholePixels);

// The window size to start with: the largest whole scale of the 4:3 shape
// that fits most of the display.
void StartSize(int displayWidth, int displayHeight, int width, int& outWidth, int& outHeight);

struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

struct Window {
  std::unique_ptr<SDL_Window, SdlDeleter> window;
  // Where set, the pixels go by it, unsent until flushed, instead of by
  // SDL's window surface (sent and waited for at once).
  XPictureLink direct;
  render::ScreenImage shown;  // the picture now in the window
  Placement placement;
  int placedWidth = -1, placedHeight = -1;  // window size the placement is for
  std::vector<std::uint32_t> scratch;
  std::vector<std::uint32_t> band;  // pixels on their way by direct
  bool fullScreen = false;
  SDL_Rect windowed{};  // where full screen came from
  Fit fit = Fit::kWholePixels;
};

// Opens the window, hidden until the first picture; false when it cannot.
bool OpenWindow(Window& w, const std::string& title, int width, int height);
// Pictures of this window wait for FlushWindow (or the next picture SDL
// sends), where the display allows.
void DeferPictures(Window& w);
// Sends the deferred pictures.
void FlushWindow(Window& w);
// Shows a new screen picture, sending only what differs from the last.
// Takes the picture's pixels.
void ShowPicture(Window& w, render::ScreenImage& image);
// Shows the picture pixels x0..x1 - 1 by y0..y1 - 1 of w.shown again after
// they were changed in place.
void ShowChanges(Window& w, int x0, int y0, int x1, int y1);
// Draws the last picture again, whole (after a resize or an exposure).
void Redraw(Window& w);
// Full screen on the monitor the window is on, or back (full_screen.h).
void ToggleFullScreen(Window& w);

// The window icon: the program's picture (host/common/icon.h).
std::unique_ptr<SDL_Surface, SdlDeleter> MakeIcon();

}  // namespace host::sdl
