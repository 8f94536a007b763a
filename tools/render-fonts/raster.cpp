/*
 * Samples a glyph outline at the centre of each pixel of a cell. Rasterize turns rows and columns
 * into font coordinates, and Winding counts signed edge crossings there.
 */
#include "tools/render-fonts/raster.h"

namespace fonttool {
namespace {

constexpr double kCentre = 0.5;

int Winding(const Outline& outline, Point p) {
  int winding = 0;
  for (const Contour& c : outline) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      Point a = c[i], b = c[(i + 1) % c.size()];
      double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
      // Only the lower end of an edge counts, so a vertex level with p is not counted twice.
      if (a.y <= p.y && b.y > p.y && side > 0) ++winding;
      if (b.y <= p.y && a.y > p.y && side < 0) --winding;
    }
  }
  return winding;
}

}  // namespace

std::vector<bool> Rasterize(const Outline& outline, const CellGrid& grid) {
  std::vector<bool> pixels;
  pixels.reserve(static_cast<std::size_t>(grid.width * grid.height));
  for (int row = 0; row < grid.height; ++row) {
    for (int col = 0; col < grid.width; ++col) {
      // Rows run down while font y runs up: with top 800 and unit 100, row 0 samples y 750.
      Point centre{(col + kCentre) * grid.unit, grid.top - (row + kCentre) * grid.unit};
      pixels.push_back(Winding(outline, centre) != 0);
    }
  }
  return pixels;
}

}  // namespace fonttool
