// The program's picture: a small scoreboard, drawn from a 16 by 16 sketch.
// The window shows it as its icon; the build writes it as the icon file and
// the desktop's picture.
#pragma once
#include <cstdint>
#include <vector>

namespace host {

inline constexpr int kIconArtSize = 16;

// Pixels as 0xAARRGGBB, row by row from the top, at size by size (a whole
// multiple of kIconArtSize; others give none).
std::vector<std::uint32_t> IconPixels(int size);

}  // namespace host
