// How a cell's attribute looks on an adapter, and the blink phases over time.
#pragma once
#include <array>
#include <cstdint>

#include "pc/types.h"

namespace host::render {

// The 16 PC text colors, 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Blink bit of an attribute byte.
inline constexpr std::uint8_t kAttrBlink = 0x80;

struct CellLook {
  std::uint32_t foreground = 0, background = 0;
  bool underline = false;  // monochrome underline attribute
};

// The look of an attribute; blinkOff is the blink phase in which characters
// with the blink bit show only their background.
CellLook LookOf(std::uint8_t attr, bool monochrome, bool blinkOff);

struct BlinkPhases {
  bool textOff = false;   // blinking characters hidden
  bool cursorOn = false;  // cursor drawn
};

// The phases at emulated time micros, from the adapter's frame rate: the
// cursor toggles every 8 frames, blinking characters every 16.
BlinkPhases PhasesAt(pc::Adapter adapter, std::int64_t micros);

// The phases a screen shows: the cursor's only with a cursor, the text's
// only with blinking cells.
struct Blink {
  bool cursor = false, text = false;
  bool Same(const BlinkPhases& x, const BlinkPhases& y) const {
    return (!cursor || x.cursorOn == y.cursorOn) && (!text || x.textOff == y.textOff);
  }
};

// The first microsecond after now at which the screen's phases differ from
// phases (looked for 2 s ahead, else now + 2 s); never without any phase.
std::int64_t NextBlinkChange(pc::Adapter adapter, const Blink& blink, const BlinkPhases& phases,
                             std::int64_t now, std::int64_t never);

}  // namespace host::render
