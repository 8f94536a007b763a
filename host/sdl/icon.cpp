/*
 * Builds the window icon as a 32-bit ARGB surface at twice the art's size, owned by the returned
 * pointer, which is null if SDL cannot create it.
 */
#include <cstring>

#include "host/common/icon.h"
#include "host/sdl/window.h"

namespace host::sdl {
namespace {

constexpr int kWindowIconSize = 2 * kIconArtSize;
constexpr int kBitsPerPixel = 32;

}  // namespace

std::unique_ptr<SDL_Surface, SdlDeleter> MakeIcon() {
  std::vector<std::uint32_t> pixels = IconPixels(kWindowIconSize);
  std::unique_ptr<SDL_Surface, SdlDeleter> icon(SDL_CreateRGBSurfaceWithFormat(
      0, kWindowIconSize, kWindowIconSize, kBitsPerPixel, SDL_PIXELFORMAT_ARGB8888));
  if (!icon) return icon;
  SDL_LockSurface(icon.get());
  auto* base = static_cast<std::uint8_t*>(icon->pixels);
  // Copied row by row because the surface's pitch, in bytes, may exceed the width of a row.
  for (int y = 0; y < kWindowIconSize; ++y) {
    std::memcpy(base + y * icon->pitch, pixels.data() + y * kWindowIconSize,
                kWindowIconSize * sizeof(std::uint32_t));
  }
  SDL_UnlockSurface(icon.get());
  return icon;
}

}  // namespace host::sdl
