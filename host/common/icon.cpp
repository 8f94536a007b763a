#include "host/common/icon.h"

#include <array>
#include <string_view>

namespace host {
namespace {

// Home score in green, visitor score in red, the clock in yellow below, in
// a grey frame on a black face, on two legs.
constexpr std::array<std::string_view, kIconArtSize> kArt = {{
    "................",
    ".##############.",
    ".#::::::::::::#.",
    ".#:GGG::::RRR:#.",
    ".#:::G::::::R:#.",
    ".#:GGG::::RRR:#.",
    ".#:G::::::::R:#.",
    ".#:GGG::::RRR:#.",
    ".#::::::::::::#.",
    ".#:YYY:Y:YYY::#.",
    ".#:Y:Y:::Y:Y::#.",
    ".#:YYY:Y:YYY::#.",
    ".#::::::::::::#.",
    ".##############.",
    "......#..#......",
    ".....##..##.....",
}};

struct Ink {
  char key;
  std::uint32_t argb;
};
constexpr std::array<Ink, 6> kInks = {{
    {'.', 0x00000000},  // transparent
    {':', 0xFF000000},  // the board's face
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

}  // namespace

std::vector<std::uint32_t> IconPixels(int size) {
  if (size <= 0 || size % kIconArtSize != 0) return {};
  const int zoom = size / kIconArtSize;
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      pixels.push_back(
          InkOf(kArt[static_cast<std::size_t>(y / zoom)][static_cast<std::size_t>(x / zoom)]));
    }
  }
  return pixels;
}

}  // namespace host
