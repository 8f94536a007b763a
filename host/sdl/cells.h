// Bringing a screen picture up to date cell by cell: only the cells that
// changed, and the cursor's, are drawn again, as the full picture draws them.
#pragma once
#include "host/render/look.h"
#include "host/render/render.h"

namespace host::sdl {

// image holds the picture of before at the phases given; afterwards it is
// the picture of after. False (image untouched) when the whole picture must
// be drawn: another adapter or row count, a picture of another size.
bool UpdatePicture(const render::ScreenState& before, const render::ScreenState& after,
                   const render::BlinkPhases& phases, render::ScreenImage& image);

}  // namespace host::sdl
