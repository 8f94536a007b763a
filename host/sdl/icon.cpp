#include <array>
#include <string_view>

#include "host/sdl/window.h"

namespace host::sdl {
namespace {

// A scoreboard: home score in green, visitor score in red, the clock in
// yellow below, in a grey frame.
constexpr int kArtSize = 16;
constexpr int kZoom = 2;
constexpr std::array<std::string_view, kArtSize> kArt = {{
    "................",
    ".##############.",
    ".#............#.",
    ".#.GGG....RRR.#.",
    ".#...G......R.#.",
    ".#.GGG....RRR.#.",
    ".#.G........R.#.",
    ".#.GGG....RRR.#.",
    ".#............#.",
    ".#..YY.Y..YY..#.",
    ".#...Y....Y...#.",
    ".#..YY.Y..YY..#.",
    ".#............#.",
    ".##############.",
    "......#..#......",
    ".....##..##.....",
}};

struct Ink {
  char key;
  std::uint32_t argb;
};
constexpr std::array<Ink, 5> kInks = {{
    {'.', 0x00000000},
    {'#', 0xFFAAAAAA},
    {'G', 0xFF55FF55},
    {'R', 0xFFFF5555},
    {'Y', 0xFFFFFF55},
}};

std::uint32_t InkOf(char key) {
  for (const auto& ink : kInks) {
    if (ink.key == key) return ink.argb;
  }
  return 0;
}

constexpr std::uint32_t kInside = 0xFF000000;  // the board's black face

}  // namespace

std::unique_ptr<SDL_Surface, SdlDeleter> MakeIcon() {
  constexpr int size = kArtSize * kZoom;
  std::unique_ptr<SDL_Surface, SdlDeleter> icon(
      SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!icon) return icon;
  SDL_LockSurface(icon.get());
  auto* base = static_cast<std::uint8_t*>(icon->pixels);
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(base + y * icon->pitch);
    for (int x = 0; x < size; ++x) {
      int ax = x / kZoom, ay = y / kZoom;
      char key = kArt[static_cast<std::size_t>(ay)][static_cast<std::size_t>(ax)];
      bool face = key == '.' && ax > 1 && ax < kArtSize - 2 && ay > 1 && ay < kArtSize - 3;
      row[x] = face ? kInside : InkOf(key);
    }
  }
  SDL_UnlockSurface(icon.get());
  return icon;
}

}  // namespace host::sdl
