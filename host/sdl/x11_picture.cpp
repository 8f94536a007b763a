/*
 * Sends 32-bit pixels and black rectangles to a window over SDL's own Xlib connection.
 * LinkXPicture checks that the window takes such pixels unconverted and prepares a graphics
 * context. SendXPicture and ClearXPicture then issue requests through it and set queued, which
 * FlushXPicture tests and resets. Where X11 support is not compiled in, the link is null and the
 * other functions do nothing.
 */
#include "host/sdl/x11_picture.h"

#include <SDL_syswm.h>

#include <bit>
#include <cstdint>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(QV_X11_PICTURE)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host::sdl {

struct XPicture {
  Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  int depth = 0;
  bool queued = false;
};

namespace {

constexpr unsigned long kRedMask = 0xFF0000, kGreenMask = 0x00FF00, kBlueMask = 0x0000FF;
constexpr unsigned long kBlackPixel = 0;
constexpr int kPixelBits = 32;

// The server stores pixels of this depth in 32 bits.
bool ThirtyTwoBitPixels(Display* display, int depth) {
  // Stays 0 if the list comes back null, so the loop is skipped and the answer is false.
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool found = false;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth) found = formats[i].bits_per_pixel == kPixelBits;
  if (formats) XFree(formats);
  return found;
}

}  // namespace

// Frees only the graphics context; display and window are SDL's. The link must therefore go before
// the SDL window does, as member order in Window ensures.
void XPictureDeleter::operator()(XPicture* p) const {
  if (p->gc) XFreeGC(p->display, p->gc);
  std::default_delete<XPicture>{}(p);
}

XPictureLink LinkXPicture(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version from the struct, so it must be set before the query.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  // Owned from here on, so each early return below frees it; gc is still null then, which the
  // deleter allows for.
  XPictureLink p(std::make_unique<XPicture>().release());
  p->display = info.info.x11.display;
  p->window = info.info.x11.window;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(p->display, p->window, &attrs) || !attrs.visual) return {};
  const Visual& v = *attrs.visual;
  // SDL picks a direct color visual where there is one, its color maps
  // straight ramps: pixels there mean what they mean on a true color one.
  bool rgb = v.c_class == TrueColor || v.c_class == DirectColor;
  if (!rgb || v.red_mask != kRedMask || v.green_mask != kGreenMask || v.blue_mask != kBlueMask ||
      !ThirtyTwoBitPixels(p->display, attrs.depth)) {
    return {};
  }
  p->depth = attrs.depth;
  p->gc = XCreateGC(p->display, p->window, 0, nullptr);
  if (!p->gc) return {};
  // Used by ClearXPicture's fills; image requests carry their own colors.
  XSetForeground(p->display, p->gc, kBlackPixel);
  return p;
}

void SendXPicture(XPicture& p, const std::uint32_t* pixels, const SDL_Rect& area) {
  if (area.w <= 0 || area.h <= 0) return;
  XImage image{};
  image.width = area.w;
  image.height = area.h;
  image.format = ZPixmap;
  // Only read: the request copies the pixels.
  image.data = const_cast<char*>(reinterpret_cast<const char*>(pixels));
  // The pixels are native 32-bit words; naming their order lets Xlib swap bytes for a server that
  // differs.
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image.bitmap_unit = kPixelBits;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = kPixelBits;
  image.depth = p.depth;
  // Rows are packed without padding: 100 pixels take 400 bytes.
  image.bytes_per_line = area.w * static_cast<int>(sizeof(std::uint32_t));
  image.bits_per_pixel = kPixelBits;
  image.red_mask = kRedMask;
  image.green_mask = kGreenMask;
  image.blue_mask = kBlueMask;
  // Sets up the image's functions from the fields above, so it comes after them; on failure
  // nothing is queued.
  if (!XInitImage(&image)) return;
  XPutImage(p.display, p.window, p.gc, &image, 0, 0, area.x, area.y, static_cast<unsigned>(area.w),
            static_cast<unsigned>(area.h));
  p.queued = true;
}

void ClearXPicture(XPicture& p, const SDL_Rect& area) {
  if (area.w <= 0 || area.h <= 0) return;
  XFillRectangle(p.display, p.window, p.gc, area.x, area.y, static_cast<unsigned>(area.w),
                 static_cast<unsigned>(area.h));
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

// Complete though empty, so that the deleter can delete it.
struct XPicture {};
void XPictureDeleter::operator()(XPicture* p) const { std::default_delete<XPicture>{}(p); }
XPictureLink LinkXPicture(SDL_Window*) { return {}; }
void SendXPicture(XPicture&, const std::uint32_t*, const SDL_Rect&) {}
void ClearXPicture(XPicture&, const SDL_Rect&) {}
void FlushXPicture(XPicture&) {}

}  // namespace host::sdl

#endif
