// The attribute globals and the fixed sets that fill them.
#include "app/palette.h"

#include "pc/state.h"

namespace app {

// Fills the ten attribute globals from fixed sets. Each setter passes one whole set to Apply,
// which replaces all ten values, so colors of two sets do not mix. Nothing is redrawn here; a new
// set shows when the screens are next drawn. Two further functions return the four attributes of
// the board, one from the globals now in force and one from the scoreboard sets without applying
// them.
ScoreColorState scoreColorState;

namespace {

pc::StateRecord<ScoreColorState> record{"app/palette", scoreColorState};

// One set, in the order of the globals.
using AttrSet = std::array<Byte, 10>;

// In a text attribute the low four bits are the foreground and the next three the background: 0x1E
// is yellow on blue. The row order gives the palette numbers saved in the option file, so moving a
// row changes what a saved number selects.
constexpr std::array<AttrSet, kPaletteCount> kColorPalettes = {{
    {0x1F, 0x1E, 0x1B, 0x4F, 0x0E, 0xBB, 0x30, 0x70, 0x70, 0x74},  // Default
    {0x1B, 0x13, 0x17, 0x31, 0x0F, 0xBB, 0x71, 0x71, 0x71, 0x70},  // Ocean
    {0x4F, 0x47, 0x4E, 0x74, 0x0C, 0xFF, 0x6F, 0x70, 0x74, 0x70},  // Red Alert
    {0x0D, 0x07, 0x09, 0x5F, 0x0D, 0xEE, 0x1D, 0x75, 0x70, 0x75},  // Plum
    {0x4E, 0x47, 0x4F, 0x6F, 0x76, 0xEE, 0x76, 0x74, 0x70, 0x74},  // Arizona
    {0x5F, 0x5B, 0x5E, 0x75, 0x0D, 0xFF, 0x0D, 0x70, 0x70, 0x75},  // Purple Haze
    {0x4F, 0x4B, 0x4E, 0x71, 0x17, 0xFF, 0x1F, 0x70, 0x71, 0x74},  // USA
    {0x09, 0x0B, 0x03, 0x1F, 0x0F, 0xBB, 0x1B, 0x71, 0x70, 0x71},  // Midnight Blue
    {0x0A, 0x0E, 0x02, 0x20, 0x02, 0xFF, 0x1A, 0x70, 0x70, 0x78},  // Emerald
    {0x60, 0x6F, 0x6E, 0x1F, 0x0A, 0xBB, 0x20, 0x70, 0x70, 0x71},  // Planet Earth
    {0x07, 0x0F, 0x07, 0x70, 0x07, 0xFF, 0x70, 0x70, 0x70, 0x70},  // Black & White
}};

constexpr AttrSet kMonoSet = {0x07, 0x0F, 0x07, 0x07, 0x70,
                              0x0F, 0x70, 0x70, 0x70, 0x70};
constexpr AttrSet kScoreboardColorSet = {0x0F, 0x0C, 0x0A, 0x30, 0x0E,
                                         0xBB, 0x07, 0x1F, 0x70, 0x74};
constexpr AttrSet kScoreboardMonoSet = {0x0F, 0x07, 0x07, 0x70, 0x07,
                                        0x77, 0x07, 0x70, 0x07, 0x70};

// The assignment is by position, with the visitors' color before the home color. A change of order
// here must be made in all the sets and in ScoreboardAttrs.
void Apply(const AttrSet& set) {
  ui::paletteState.MainAttr = set[0];
  scoreColorState.VisitorScoreAttr = set[1];
  scoreColorState.HomeScoreAttr = set[2];
  ui::paletteState.MenuAttr = set[3];
  ui::paletteState.SelectedAttr = set[4];
  ui::paletteState.HotKeyAttr = set[5];
  ui::paletteState.StatusAttr = set[6];
  ui::paletteState.HelpAttr = set[7];
  ui::paletteState.PanelAttr = set[8];
  ui::paletteState.PanelAccentAttr = set[9];
}

}  // namespace

// The entry at index i names palette i + 1, so this order must follow kColorPalettes.
const std::array<std::string_view, kPaletteCount> kPaletteNames = {
    "Default", "Ocean",    "Red Alert",     "Plum",
    "Arizona", "Purple Haze", "USA",        "Midnight Blue",
    "Emerald", "Planet Earth", "Black & White",
};

void SetPalette(Byte number) {
  // Numbers start at 1 and the table at 0: 3 selects row 2, Red Alert. A 0 would index before the
  // table.
  if (number < 1 || number > kPaletteCount) return;
  Apply(kColorPalettes[number - 1]);
}

void SetMonoPalette() { Apply(kMonoSet); }
void SetScoreboardColors() { Apply(kScoreboardColorSet); }
void SetScoreboardMono() { Apply(kScoreboardMonoSet); }

BoardAttrs CurrentBoardAttrs() {
  return {ui::paletteState.MainAttr, scoreColorState.HomeScoreAttr,
          scoreColorState.VisitorScoreAttr, ui::paletteState.StatusAttr};
}

BoardAttrs ScoreboardAttrs(bool color) {
  const AttrSet& set = color ? kScoreboardColorSet : kScoreboardMonoSet;
  // The sets hold the visitors' color first and BoardAttrs the home color first, hence 2 before 1.
  // For color this gives 0x0F, 0x0A, 0x0C, 0x07.
  return {set[0], set[2], set[1], set[6]};
}

}  // namespace app
