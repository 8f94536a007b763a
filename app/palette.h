// The ten attribute globals every screen draws with, and the sets that
// fill them: eleven color palettes, a monochrome set and the scoreboard's
// own two sets. Eight of the globals live with the window layer, which
// draws with them; the two score colors are the scoreboard's own.
#pragma once
#include <array>
#include <string_view>

#include "pc/types.h"
#include "ui/window_palette.h"

namespace app {

using pc::Byte;

// The score colors of the palette in force (initially the default one's).
struct ScoreColorState {
  Byte VisitorScoreAttr = 0x1E;
  Byte HomeScoreAttr = 0x1B;
  bool operator==(const ScoreColorState&) const = default;
};
extern ScoreColorState scoreColorState;

inline constexpr Byte kPaletteCount = 11;
// Menu texts of palettes 1 to 11, in order.
extern const std::array<std::string_view, kPaletteCount> kPaletteNames;

// Fills the globals from palette 1-11; any other number changes nothing.
void SetPalette(Byte number);
void SetMonoPalette();
void SetScoreboardColors();
void SetScoreboardMono();

// The colors the scoreboard page draws with, on a color display or not.
struct BoardColors {
  Byte main, home, visitors, status, selected;
};
BoardColors ScoreboardColors(bool colorDisplay);

// The palette menu over the current window. A choice applies that palette,
// closes the menu and then `extraWindows` more windows; Esc closes only the
// menu. Leaves the choice (1-11) or 0 in MenuSelection.
void ChoosePalette(Byte extraWindows);

}  // namespace app
