// The color sets the help windows' selected link is checked in: those whose
// status color is the window's own, and the monochrome set.
#pragma once
#include <cstdint>

#include "app/palette.h"
#include "pc/types.h"
#include "ui/screen.h"
#include "ui/window_palette.h"

namespace helptest {

// A color set and the link colors a window shows in it.
struct LinkColorCase {
  const char* name;
  pc::Adapter adapter;
  int palette;  // 0: the monochrome set
  std::uint8_t selected, others;
};

// Puts a case's color set in use (on a screen set up for its adapter);
// returns the help window's color in it.
inline std::uint8_t UseColorSet(const LinkColorCase& c) {
  ui::screenState.ColorPalettesInUse = c.palette != 0 && ui::screenState.ColorDisplay;
  if (c.palette != 0) {
    app::SetPalette(static_cast<pc::Byte>(c.palette));
  } else {
    app::SetMonoPalette();
  }
  return ui::paletteState.HelpAttr;
}

}  // namespace helptest
