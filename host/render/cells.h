// Bringing a screen picture up to date cell by cell: only the cells that
// changed, and the cursor's, are drawn again, as the full picture draws them.
#pragma once
#include <optional>

#include "host/render/look.h"
#include "host/render/render.h"

namespace host::render {

// Picture pixels x0..x1 - 1 by y0..y1 - 1; empty when nothing was drawn.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// image holds the picture of before at the phases given; afterwards it is
// the picture of after, and the box returned holds every pixel drawn.
// None (image untouched) when the whole picture must be drawn: another
// adapter or row count, a picture of another size.
std::optional<PixelBox> UpdatePicture(const ScreenState& before, const ScreenState& after,
                                      const BlinkPhases& phases, ScreenImage& image);

}  // namespace host::render
