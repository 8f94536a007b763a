// The attribute globals, starting with the default color palette.
#include "ui/window_palette.h"

#include "pc/state.h"

namespace ui {

PaletteState paletteState;

namespace {
pc::StateRecord<PaletteState> record{"ui/window-palette", paletteState};
constexpr Byte kColorBits = 0x07;  // a color without intensity or blink
constexpr int kBackgroundShift = 4;

Byte Reversed(Byte attr) {
  return static_cast<Byte>(((attr & kColorBits) << kBackgroundShift) |
                           ((attr >> kBackgroundShift) & kColorBits));
}
}  // namespace

Byte SelectedLinkAttr() {
  return paletteState.StatusAttr != paletteState.HelpAttr ? paletteState.StatusAttr
                                                          : Reversed(paletteState.HelpAttr);
}

}  // namespace ui
