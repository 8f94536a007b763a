// The attribute globals the window, menu and message routines and the
// screens below the application draw with. The palette sets that fill them,
// and the scoreboard's two score colors, belong to the application.
#pragma once
#include "pc/types.h"

namespace ui {

using pc::Byte;

struct PaletteState {
  // Initial values are those of the default color palette.
  Byte MainAttr = 0x1F;
  Byte MenuAttr = 0x4F;
  Byte SelectedAttr = 0x0E;
  Byte HotKeyAttr = 0xBB;  // low nibble: normal items; high nibble: selected
  Byte StatusAttr = 0x30;
  Byte HelpAttr = 0x70;
  Byte PanelAttr = 0x70;
  Byte PanelAccentAttr = 0x74;
  bool operator==(const PaletteState&) const = default;
};
extern PaletteState paletteState;

// The selected link of a help window: StatusAttr, or, where that is the help
// window's own color (the monochrome set, for one) and the link would not
// show, HelpAttr reversed.
Byte SelectedLinkAttr();

}  // namespace ui
