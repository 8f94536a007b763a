#include "host/sdl/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace host::sdl {
namespace {

constexpr int kAspectWidth = 4, kAspectHeight = 3;
constexpr int kDisplayPercent = 92;  // of the display a new window may take
constexpr int kWeightOne = 256;
constexpr std::uint32_t kByteMask = 0xFF;
constexpr std::uint32_t kMixMask = 0x00FF00FF;  // red and blue lanes

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  auto w = static_cast<std::uint32_t>(weight), v = kWeightOne - w;
  std::uint32_t rb = ((a & kMixMask) * v + (b & kMixMask) * w) >> 8;
  std::uint32_t g = (((a >> 8) & kByteMask) * v + ((b >> 8) & kByteMask) * w) >> 8;
  return (rb & kMixMask) | ((g & kByteMask) << 8);
}

struct Box {
  int x0, y0, x1, y1;  // picture pixels, end exclusive
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// The bounding box of the pixels that differ between two pictures of one size.
Box Changed(const render::ScreenImage& a, const render::ScreenImage& b) {
  Box box{a.width, a.height, 0, 0};
  for (int y = 0; y < a.height; ++y) {
    const std::uint32_t* ra = a.pixels.data() + static_cast<std::size_t>(y) * a.width;
    const std::uint32_t* rb = b.pixels.data() + static_cast<std::size_t>(y) * b.width;
    if (std::equal(ra, ra + a.width, rb)) continue;
    int x0 = 0, x1 = a.width;
    while (ra[x0] == rb[x0]) ++x0;
    while (ra[x1 - 1] == rb[x1 - 1]) --x1;
    box = {std::min(box.x0, x0), std::min(box.y0, y), std::max(box.x1, x1), y + 1};
  }
  return box;
}

bool Place(Window& w, SDL_Surface* surface) {
  if (surface->w == w.placedWidth && surface->h == w.placedHeight) return false;
  w.placement = PlaceScreen(surface->w, surface->h, w.shown.width, w.shown.height);
  w.placedWidth = surface->w;
  w.placedHeight = surface->h;
  return true;
}

// Draws the window pixels that show the picture pixels in box; returns the
// window area drawn.
SDL_Rect DrawBox(Window& w, SDL_Surface* surface, const Box& box) {
  const Placement& p = w.placement;
  const SDL_Rect& t = p.target;
  // Both run down the picture as the window's columns and rows go on.
  auto column = [&](int x) {
    return static_cast<int>(std::lower_bound(p.columns.begin(), p.columns.end(), x) -
                            p.columns.begin());
  };
  auto row = [&](auto shows) {
    return static_cast<int>(std::partition_point(p.rows.begin(), p.rows.end(), shows) -
                            p.rows.begin());
  };
  int c0 = column(box.x0), c1 = column(box.x1);
  int r0 = row([&](const RowSource& s) { return std::max(s.first, s.second) < box.y0; });
  int r1 = row([&](const RowSource& s) { return std::min(s.first, s.second) < box.y1; });
  // Clip to the window (a picture larger than it is cut at its edges).
  c0 = std::max(c0, -t.x);
  r0 = std::max(r0, -t.y);
  c1 = std::min(c1, surface->w - t.x);
  r1 = std::min(r1, surface->h - t.y);
  if (c0 >= c1 || r0 >= r1) return {0, 0, 0, 0};
  int width = c1 - c0;
  w.scratch.resize(static_cast<std::size_t>(width));
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  int bytesPerPixel = surface->format->BytesPerPixel;
  auto rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
  // Picture rows as far as these window columns show them.
  int x0 = p.columns[c0], x1 = p.columns[c1 - 1] + 1;
  auto line = [&](int y) {
    return w.shown.pixels.data() + static_cast<std::size_t>(y) * w.shown.width;
  };
  auto alike = [&](int y, int other) {
    return y == other || std::equal(line(y) + x0, line(y) + x1, line(other) + x0);
  };
  // Pixels of the picture's own form are written straight to the window.
  bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888;
  int plainAbove = -1;  // the picture row the window row above shows unmixed; -1: none
  for (int r = r0; r < r1; ++r) {
    const RowSource& src = p.rows[r];
    std::uint8_t* dst = base + static_cast<std::ptrdiff_t>(t.y + r) * surface->pitch +
                        static_cast<std::ptrdiff_t>(t.x + c0) * bytesPerPixel;
    bool plain = src.weight == 0 || alike(src.first, src.second);
    // Most window rows repeat the one above (a character's rows enlarged).
    if (plain && plainAbove >= 0 && alike(src.first, plainAbove)) {
      std::memcpy(dst, dst - surface->pitch, rowBytes);
      continue;
    }
    const std::uint32_t* a = line(src.first);
    const std::uint32_t* b = line(src.second);
    int weight = plain ? 0 : src.weight;
    std::uint32_t* out = direct ? reinterpret_cast<std::uint32_t*>(dst) : w.scratch.data();
    for (int c = c0; c < c1; ++c) {
      int x = p.columns[c];
      out[c - c0] = Mix(a[x], b[x], weight);
    }
    if (!direct) {
      SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGB888, w.scratch.data(),
                        width * static_cast<int>(sizeof(std::uint32_t)), surface->format->format,
                        dst, surface->pitch);
    }
    plainAbove = plain ? src.first : -1;
  }
  return {t.x + c0, t.y + r0, width, r1 - r0};
}

void Draw(Window& w, const Box* changed) {
  SDL_Surface* surface =
      w.direct ? XPictureSurface(*w.direct, w.window.get()) : SDL_GetWindowSurface(w.window.get());
  if (!surface || w.shown.width <= 0) return;
  bool whole = Place(w, surface) || !changed;
  Box all{0, 0, w.shown.width, w.shown.height};
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_Rect drawn = DrawBox(w, surface, whole ? all : *changed);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (w.direct) {
    SendXPicture(*w.direct, whole ? SDL_Rect{0, 0, surface->w, surface->h} : drawn);
  } else if (whole) {
    SDL_UpdateWindowSurface(w.window.get());
  } else if (drawn.w > 0) {
    SDL_UpdateWindowSurfaceRects(w.window.get(), &drawn, 1);
  }
}

}  // namespace

Placement PlaceScreen(int windowWidth, int windowHeight, int width, int height) {
  Placement p;
  if (width <= 0 || height <= 0 || windowWidth <= 0 || windowHeight <= 0) return p;
  int scale = std::min(windowWidth / width, windowHeight * kAspectWidth / (kAspectHeight * width));
  int tw = scale > 0
               ? width * scale
               : std::max(1, std::min(windowWidth, windowHeight * kAspectWidth / kAspectHeight));
  int th = std::max(1, tw * kAspectHeight / kAspectWidth);
  p.target = {(windowWidth - tw) / 2, (windowHeight - th) / 2, tw, th};
  p.columns.resize(static_cast<std::size_t>(tw));
  for (int c = 0; c < tw; ++c)
    p.columns[c] = static_cast<int>(static_cast<long long>(c) * width / tw);
  // Rows: the picture enlarged to whole multiples, then sampled linearly.
  int enlarged = height * std::max(1, CeilDiv(th, height));
  p.rows.resize(static_cast<std::size_t>(th));
  for (int r = 0; r < th; ++r) {
    double at = (r + 0.5) * enlarged / th - 0.5;
    int i = static_cast<int>(std::floor(at));
    int weight = static_cast<int>(std::lround((at - i) * kWeightOne));
    if (weight == kWeightOne) {
      ++i;
      weight = 0;
    }
    int below = std::clamp(i, 0, enlarged - 1), above = std::clamp(i + 1, 0, enlarged - 1);
    int perRow = enlarged / height;
    p.rows[r] = {below / perRow, above / perRow, weight};
    if (p.rows[r].first == p.rows[r].second) p.rows[r].weight = 0;
  }
  return p;
}

void StartSize(int displayWidth, int displayHeight, int width, int& outWidth, int& outHeight) {
  int room = displayWidth * kDisplayPercent / 100;
  int roomHeight = displayHeight * kDisplayPercent / 100;
  int scale =
      std::max(1, std::min(room / width, roomHeight * kAspectWidth / (kAspectHeight * width)));
  outWidth = width * scale;
  outHeight = outWidth * kAspectHeight / kAspectWidth;
}

bool OpenWindow(Window& w, const std::string& title, int width, int height) {
  // X draws the window's pixels itself; a GL texture in between would cost
  // far more where GL runs on the processor.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string_view(driver) == "x11")
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  w.window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
  if (!w.window) return false;
  SDL_SetWindowMinimumSize(w.window.get(), kAspectWidth * 40, kAspectHeight * 40);
  auto icon = MakeIcon();
  if (icon) SDL_SetWindowIcon(w.window.get(), icon.get());
  return true;
}

void DeferPictures(Window& w) { w.direct = LinkXPicture(w.window.get()); }

void FlushWindow(Window& w) {
  if (w.direct) FlushXPicture(*w.direct);
}

void ShowPicture(Window& w, render::ScreenImage& image) {
  bool hidden = (SDL_GetWindowFlags(w.window.get()) & SDL_WINDOW_HIDDEN) != 0;
  if (hidden) SDL_ShowWindow(w.window.get());
  bool resized = image.width != w.shown.width || image.height != w.shown.height;
  Box box = resized ? Box{} : Changed(w.shown, image);
  std::swap(w.shown, image);
  if (hidden || resized) {
    w.placedWidth = -1;
    Draw(w, nullptr);
  } else if (!box.Empty()) {
    Draw(w, &box);
  }
}

void ShowChanges(Window& w, int x0, int y0, int x1, int y1) {
  Box box{std::max(0, x0), std::max(0, y0), std::min(w.shown.width, x1),
          std::min(w.shown.height, y1)};
  if (!box.Empty()) Draw(w, &box);
}

void Redraw(Window& w) { Draw(w, nullptr); }

void ToggleFullScreen(Window& w) {
  w.fullScreen = !w.fullScreen;
  SDL_SetWindowFullscreen(w.window.get(), w.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace host::sdl
