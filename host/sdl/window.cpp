#include "host/sdl/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "host/sdl/full_screen.h"

namespace host::sdl {
namespace {

constexpr int kAspectWidth = 4, kAspectHeight = 3;
constexpr int kDisplayPercent = 92;  // of the display a new window may take
constexpr int kWeightOne = 256;
constexpr std::uint32_t kByteMask = 0xFF;
constexpr std::uint32_t kMixMask = 0x00FF00FF;  // red and blue lanes
constexpr int kBandPixels = 64 * 1024;          // sent to the X server at a time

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

bool Place(Window& w, int width, int height) {
  if (width == w.placedWidth && height == w.placedHeight) return false;
  w.placement = PlaceScreen(width, height, w.shown.width, w.shown.height, w.fit);
  w.placedWidth = width;
  w.placedHeight = height;
  return true;
}

// The window area that shows the picture pixels in box, within a window of
// width x height.
SDL_Rect Covering(const Placement& p, const Box& box, int width, int height) {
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
  // Clipped to the window (a picture larger than it is cut at its edges).
  c0 = std::max(c0, -t.x);
  r0 = std::max(r0, -t.y);
  c1 = std::min(c1, width - t.x);
  r1 = std::min(r1, height - t.y);
  if (c0 >= c1 || r0 >= r1) return {0, 0, 0, 0};
  return {t.x + c0, t.y + r0, c1 - c0, r1 - r0};
}

// Memory that holds a window area: window pixel (x, y) at
// pixels + (y - area.y) * pitch + (x - area.x) * bytes per pixel.
struct Canvas {
  std::uint8_t* pixels;
  int pitch;
  const SDL_PixelFormat* format;  // null: SDL_PIXELFORMAT_RGB888
  SDL_Rect area;
};

// Draws the window pixels of rect (inside the picture's target and the
// canvas) from the picture.
void Paint(Window& w, const Canvas& canvas, const SDL_Rect& rect) {
  const Placement& p = w.placement;
  const SDL_Rect& t = p.target;
  int c0 = rect.x - t.x, c1 = c0 + rect.w;
  int bytesPerPixel = canvas.format ? canvas.format->BytesPerPixel : sizeof(std::uint32_t);
  auto rowBytes = static_cast<std::size_t>(rect.w) * static_cast<std::size_t>(bytesPerPixel);
  // Picture rows as far as these window columns show them.
  int x0 = p.columns[c0], x1 = p.columns[c1 - 1] + 1;
  auto line = [&](int y) {
    return w.shown.pixels.data() + static_cast<std::size_t>(y) * w.shown.width;
  };
  auto alike = [&](int y, int other) {
    return y == other || std::equal(line(y) + x0, line(y) + x1, line(other) + x0);
  };
  // Pixels of the picture's own form are written straight to the canvas.
  bool direct = !canvas.format || canvas.format->format == SDL_PIXELFORMAT_RGB888;
  if (!direct) w.scratch.resize(static_cast<std::size_t>(rect.w));
  int plainAbove = -1;  // the picture row the window row above shows unmixed; -1: none
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    const RowSource& src = p.rows[y - t.y];
    std::uint8_t* dst = canvas.pixels +
                        static_cast<std::ptrdiff_t>(y - canvas.area.y) * canvas.pitch +
                        static_cast<std::ptrdiff_t>(rect.x - canvas.area.x) * bytesPerPixel;
    bool plain = src.weight == 0 || alike(src.first, src.second);
    // Most window rows repeat the one above (a character's rows enlarged).
    if (plain && plainAbove >= 0 && alike(src.first, plainAbove)) {
      std::memcpy(dst, dst - canvas.pitch, rowBytes);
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
      SDL_ConvertPixels(rect.w, 1, SDL_PIXELFORMAT_RGB888, w.scratch.data(),
                        rect.w * static_cast<int>(sizeof(std::uint32_t)), canvas.format->format,
                        dst, canvas.pitch);
    }
    plainAbove = plain ? src.first : -1;
  }
}

// Through SDL's window surface: drawn in place, sent and waited for.
void DrawSurface(Window& w, const Box* changed) {
  SDL_Surface* surface = SDL_GetWindowSurface(w.window.get());
  if (!surface) return;
  bool whole = Place(w, surface->w, surface->h) || !changed;
  Box all{0, 0, w.shown.width, w.shown.height};
  SDL_Rect rect = Covering(w.placement, whole ? all : *changed, surface->w, surface->h);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (rect.w > 0) {
    Paint(w,
          {static_cast<std::uint8_t*>(surface->pixels),
           surface->pitch,
           surface->format,
           {0, 0, surface->w, surface->h}},
          rect);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(w.window.get());
  } else if (rect.w > 0) {
    SDL_UpdateWindowSurfaceRects(w.window.get(), &rect, 1);
  }
}

// Straight to the X server: only the area drawn, in bands of a few rows,
// queued; the margins round the picture filled black.
void DrawDirect(Window& w, const Box* changed) {
  int width = 0, height = 0;
  SDL_GetWindowSize(w.window.get(), &width, &height);
  if (width <= 0 || height <= 0) return;
  bool whole = Place(w, width, height) || !changed;
  Box all{0, 0, w.shown.width, w.shown.height};
  SDL_Rect rect = Covering(w.placement, whole ? all : *changed, width, height);
  if (whole) {
    const SDL_Rect& t = w.placement.target;
    int right = t.x + t.w, bottom = t.y + t.h;
    ClearXPicture(*w.direct, {0, 0, width, t.y});
    ClearXPicture(*w.direct, {0, bottom, width, height - bottom});
    ClearXPicture(*w.direct, {0, t.y, t.x, t.h});
    ClearXPicture(*w.direct, {right, t.y, width - right, t.h});
  }
  if (rect.w <= 0) return;
  int bandRows = std::max(1, kBandPixels / rect.w);
  for (int y = rect.y; y < rect.y + rect.h; y += bandRows) {
    SDL_Rect band{rect.x, y, rect.w, std::min(bandRows, rect.y + rect.h - y)};
    // Grown once to the largest band, never cleared: every pixel is drawn.
    std::size_t pixels = static_cast<std::size_t>(band.w) * static_cast<std::size_t>(band.h);
    if (w.band.size() < pixels) w.band.resize(pixels);
    int pitch = band.w * static_cast<int>(sizeof(std::uint32_t));
    Paint(w, {reinterpret_cast<std::uint8_t*>(w.band.data()), pitch, nullptr, band}, band);
    SendXPicture(*w.direct, w.band.data(), band);
  }
}

void Draw(Window& w, const Box* changed) {
  if (w.shown.width <= 0) return;
  if (w.direct) {
    DrawDirect(w, changed);
  } else {
    DrawSurface(w, changed);
  }
}

}  // namespace

Placement PlaceScreen(int windowWidth, int windowHeight, int width, int height, Fit fit) {
  Placement p;
  if (width <= 0 || height <= 0 || windowWidth <= 0 || windowHeight <= 0) return p;
  if (fit == Fit::kAsIs) {
    p.target = {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
    p.columns.resize(static_cast<std::size_t>(width));
    for (int c = 0; c < width; ++c) p.columns[static_cast<std::size_t>(c)] = c;
    p.rows.resize(static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r) p.rows[static_cast<std::size_t>(r)] = {r, r, 0};
    return p;
  }
  int scale = std::min(windowWidth / width, windowHeight * kAspectWidth / (kAspectHeight * width));
  int filling = std::max(1, std::min(windowWidth, windowHeight * kAspectWidth / kAspectHeight));
  int tw = scale > 0 && fit == Fit::kWholePixels ? width * scale : filling;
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
  if (w.fullScreen) return LeaveFullScreen(w);
  std::vector<SDL_Rect> monitors = Monitors(w.window.get());
  int at = MonitorAt(monitors, WindowRect(w.window.get()));
  SDL_Rect monitor{};
  if (at >= 0) {
    monitor = monitors[static_cast<std::size_t>(at)];
  } else {
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w.window.get())), &monitor);
  }
  EnterFullScreen(w, monitor);
}

}  // namespace host::sdl
