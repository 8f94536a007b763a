// The "Change Colors" menu.
#include <string>
#include <vector>

#include "app/palette.h"
#include "app/program.h"
#include "pc/state.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace app {

namespace {

// Offers the palettes as a submenu and applies the one chosen. ChoosePalette places and draws a
// menu record that is kept between calls, then asks until it gets a valid palette number or Esc.
// The result stays in programState.MenuSelection, where the caller reads it.
ui::MenuRecord NewPaletteMenu() {
  ui::MenuRecord menu;
  menu.X1 = 4;
  menu.Y1 = 4;
  menu.X2 = 36;
  menu.Y2 = 15;
  menu.Title = "COLOR PALETTES";
  menu.Footer = "Enter  Esc=Exit";
  menu.Count = kPaletteCount;
  menu.Items.assign(kPaletteNames.begin(), kPaletteNames.end());
  return menu;
}

// Placing the menu rewrites its corners; they are kept for the next time.
struct PaletteMenuState {
  ui::MenuRecord PaletteMenu = NewPaletteMenu();
  bool operator==(const PaletteMenuState&) const = default;
};
PaletteMenuState state;
pc::StateRecord<PaletteMenuState> record{"app/palette-menu", state};
ui::MenuRecord& PaletteMenu = state.PaletteMenu;

bool IsPaletteChoice(Byte choice) { return choice >= 1 && choice <= kPaletteCount; }

}  // namespace

void ChoosePalette(Byte extraWindows) {
  ui::PlaceSubmenu(PaletteMenu);
  ui::SetMenu(PaletteMenu, ui::paletteState.MenuAttr, ui::Frame::kDoubleSingle);
  for (;;) {
    programState.MenuSelection = ui::MenuChoice();
    if (programState.MenuSelection == ui::kMenuEscape) {
      ui::CloseWindow();
      return;
    }
    if (IsPaletteChoice(programState.MenuSelection)) {
      SetPalette(programState.MenuSelection);
      ui::CloseWindow();
      // The caller passes the number of its own windows to close: the main menu passes 1, so it is
      // gone afterwards and must be drawn again.
      for (Byte i = 0; i < extraWindows; ++i) ui::CloseWindow();
      return;
    }
  }
}

}  // namespace app
