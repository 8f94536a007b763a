// The attribute globals, starting with the default colour palette.
#include "ui/window_palette.h"

#include "pc/state.h"

namespace ui {

PaletteState paletteState;

namespace {
pc::StateRecord<PaletteState> record{"ui/window-palette", paletteState};
}  // namespace

}  // namespace ui
