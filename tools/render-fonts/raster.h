// Sampling a glyph outline on the pixel grid of a bitmap font cell.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/render-fonts/ttf.h"

namespace fonttool {

struct CellGrid {
  int width = 0, height = 0;  // pixels
  double unit = 0;            // font units per pixel
  double top = 0;             // font y of the cell's top edge
};

// One bool per pixel, row by row: set where the pixel's centre lies inside
// the outline (non-zero winding).
std::vector<bool> Rasterize(const Outline& outline, const CellGrid& grid);

}  // namespace fonttool
