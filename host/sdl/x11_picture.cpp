#include "host/sdl/x11_picture.h"

#include <SDL_syswm.h>

#include <bit>
#include <cstdint>

#include "host/sdl/window.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(QV_X11_PICTURE)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host::sdl {

struct XPicture {
  Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  int depth = 0;
  std::unique_ptr<SDL_Surface, SdlDeleter> surface;
  XImage image{};  // describes the surface's pixels, which it does not own
  bool queued = false;
};

namespace {

constexpr unsigned long kRedMask = 0xFF0000, kGreenMask = 0x00FF00, kBlueMask = 0x0000FF;
constexpr int kPixelBits = 32;

// The server stores pixels of this depth in 32 bits.
bool ThirtyTwoBitPixels(Display* display, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool found = false;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth) found = formats[i].bits_per_pixel == kPixelBits;
  if (formats) XFree(formats);
  return found;
}

bool Describe(XPicture& p, SDL_Surface* s) {
  XImage& im = p.image;
  im = XImage{};
  im.width = s->w;
  im.height = s->h;
  im.format = ZPixmap;
  im.data = static_cast<char*>(s->pixels);
  im.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  im.bitmap_unit = kPixelBits;
  im.bitmap_bit_order = im.byte_order;
  im.bitmap_pad = kPixelBits;
  im.depth = p.depth;
  im.bytes_per_line = s->pitch;
  im.bits_per_pixel = kPixelBits;
  im.red_mask = kRedMask;
  im.green_mask = kGreenMask;
  im.blue_mask = kBlueMask;
  return XInitImage(&im) != 0;
}

}  // namespace

void XPictureDeleter::operator()(XPicture* p) const {
  if (p->gc) XFreeGC(p->display, p->gc);
  std::default_delete<XPicture>{}(p);
}

XPictureLink LinkXPicture(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  XPictureLink p(std::make_unique<XPicture>().release());
  p->display = info.info.x11.display;
  p->window = info.info.x11.window;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(p->display, p->window, &attrs) || !attrs.visual) return {};
  const Visual& v = *attrs.visual;
  // SDL picks a direct colour visual where there is one, its colour maps
  // straight ramps: pixels there mean what they mean on a true colour one.
  bool rgb = v.c_class == TrueColor || v.c_class == DirectColor;
  if (!rgb || v.red_mask != kRedMask || v.green_mask != kGreenMask || v.blue_mask != kBlueMask ||
      !ThirtyTwoBitPixels(p->display, attrs.depth)) {
    return {};
  }
  p->depth = attrs.depth;
  p->gc = XCreateGC(p->display, p->window, 0, nullptr);
  if (!p->gc) return {};
  return p;
}

SDL_Surface* XPictureSurface(XPicture& p, SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (w <= 0 || h <= 0) return nullptr;
  if (p.surface && p.surface->w == w && p.surface->h == h) return p.surface.get();
  p.surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, kPixelBits, SDL_PIXELFORMAT_RGB888));
  if (p.surface && !Describe(p, p.surface.get())) p.surface.reset();
  return p.surface.get();
}

// The pixels are copied into the request: the surface may change at once.
void SendXPicture(XPicture& p, const SDL_Rect& area) {
  if (!p.surface || area.w <= 0 || area.h <= 0) return;
  XPutImage(p.display, p.window, p.gc, &p.image, area.x, area.y, area.x, area.y,
            static_cast<unsigned>(area.w), static_cast<unsigned>(area.h));
  p.queued = true;
}

void FlushXPicture(XPicture& p) {
  if (!p.queued) return;
  XFlush(p.display);
  p.queued = false;
}

}  // namespace host::sdl

#else

namespace host::sdl {

struct XPicture {};
void XPictureDeleter::operator()(XPicture* p) const { std::default_delete<XPicture>{}(p); }
XPictureLink LinkXPicture(SDL_Window*) { return {}; }
SDL_Surface* XPictureSurface(XPicture&, SDL_Window*) { return nullptr; }
void SendXPicture(XPicture&, const SDL_Rect&) {}
void FlushXPicture(XPicture&) {}

}  // namespace host::sdl

#endif
