// The ten attribute globals every screen draws with. The palette sets that
// fill them belong to the application; the window, menu and message
// routines and the screens below the application read them from here.
#pragma once
#include "pc/types.h"

namespace ui {

using pc::Byte;

// Initial values are those of the default colour palette.
extern Byte MainAttr;
extern Byte VisitorScoreAttr;
extern Byte HomeScoreAttr;
extern Byte MenuAttr;
extern Byte SelectedAttr;
extern Byte HotKeyAttr;  // low nibble: normal items; high nibble: selected
extern Byte StatusAttr;
extern Byte HelpAttr;
extern Byte PanelAttr;
extern Byte PanelAccentAttr;

}  // namespace ui
