// Text video memory, the BIOS video services, port 3DAh.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/regs.h"
#include "pc/types.h"

namespace pc {

inline constexpr Word kMonoSegment = 0xB000;
inline constexpr Word kColorSegment = 0xB800;
inline constexpr std::size_t kVideoBytes = 0x8000;  // 32 KiB each
inline constexpr int kColumns = 80;
inline constexpr std::size_t kCellBytes = 2;  // character, then attribute

// Byte offset of a cell (0-based column and row) in text video memory.
inline constexpr std::size_t CellAt(int column, int row) {
  return (static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column)) * kCellBytes;
}

inline constexpr Word kModeText80Gray = 2;
inline constexpr Word kModeText80Color = 3;
inline constexpr Word kModeText80Mono = 7;
inline constexpr Word kEightLineFont = 0x100;    // flag in the console's mode word
inline constexpr Word kModeNumberBits = 0x00FF;  // the mode number in a mode word
inline constexpr int kStandardRows = 25;
// Rows of the 8x8-font modes.
inline constexpr int kRowsEga8x8 = 43;
inline constexpr int kRowsVga8x8 = 50;
inline constexpr int kMaxRows = kRowsVga8x8;

inline constexpr Byte kNormalAttr = 0x07;  // light grey on black

inline constexpr Byte kCursorHidden = 0x20;  // start-line bit that hides it
// Underline cursor of the color modes (8-line cells) and of mode 7.
inline constexpr Byte kColorCursorStart = 6;
inline constexpr Byte kColorCursorEnd = 7;
inline constexpr Byte kMonoCursorStart = 11;
inline constexpr Byte kMonoCursorEnd = 12;

// The memory of segment 0xB000 or 0xB800 (any other segment: empty span),
// to write: the displayed segment counts as changed (VideoStamp), so write
// through the span before the next call to the host.
std::span<Byte> VideoMemory(Word segment);
// The same memory to read; nothing counts as changed.
std::span<const Byte> ReadVideoMemory(Word segment);
// Counts changes of what the display shows: the displayed memory handed out
// to write, the mode, the cursor's place and shape. Equal stamps promise the
// same screen; a new stamp may still show the same.
std::uint64_t VideoStamp();
// Segment the display shows: 0xB000 on monochrome kinds, else 0xB800.
Word DisplayedSegment();

// Current mode word (mode number, plus kEightLineFont in the 8x8 font modes), rows.
Word CurrentMode();
int ScreenRows();
// BIOS mode set: clears the displayed memory, cursor to 0,0. Modes a kind
// cannot show are ignored. kEightLineFont gives 43 rows on EGA, 50 on VGA.
void SetMode(Word modeWord);

struct CursorState {
  Byte row = 0, column = 0;            // 0-based, page 0
  Byte startLine = kColorCursorStart;  // scan lines; startLine bit 5 hides
  Byte endLine = kColorCursorEnd;
};
CursorState Cursor();
// Scan lines of a character cell in the current mode (8, 14 or 16).
int CharacterHeight();
// The cursor shows: not switched off, on the screen, lighting a scan line.
bool CursorShown();

namespace bios {
inline constexpr Byte kSetCursorShape = 0x01;
inline constexpr Byte kSetCursorPos = 0x02;
inline constexpr Byte kGetCursorPos = 0x03;
inline constexpr Byte kReadCell = 0x08;
inline constexpr Byte kSetMode = 0x00;
inline constexpr Byte kGetMode = 0x0F;
inline constexpr Byte kAlternateSelect = 0x12;  // BL = kEgaInfo
inline constexpr Byte kEgaInfo = 0x10;
inline constexpr Byte kDisplayCombination = 0x1A;  // AL = 0: read
// Display combination codes (service 1Ah, BL).
inline constexpr Byte kDccNone = 0x00;
inline constexpr Byte kDccMda = 0x01;
inline constexpr Byte kDccCga = 0x02;
inline constexpr Byte kDccEgaColor = 0x04;
inline constexpr Byte kDccEgaMono = 0x05;
inline constexpr Byte kDccVgaMono = 0x07;
inline constexpr Byte kDccVgaColor = 0x08;
inline constexpr Byte kDccMcgaColorDigital = 0x0A;
inline constexpr Byte kDccMcgaMono = 0x0B;
inline constexpr Byte kDccMcgaColor = 0x0C;
}  // namespace bios

void Int10(Regs& r);  // video services
Word Int11();         // equipment list
// Equipment list: the initial video mode in bits 4-5.
inline constexpr int kEquipVideoShift = 4;
inline constexpr Word kEquipVideoMask = 0x3;
inline constexpr Word kEquipVideoColor80 = 0x2;
inline constexpr Word kEquipVideoMono80 = 0x3;

// Port 3DAh: simulated retrace. Bit 0 display disabled (retrace), bit 3
// vertical retrace. Counts waits: each change from "no retrace" to retrace.
inline constexpr Word kStatusPort = 0x3DA;
inline constexpr Byte kStatusRetrace = 0x01;
inline constexpr Byte kStatusVertical = 0x08;
Byte InPort(Word port);
unsigned long RetraceWaits();
void ResetRetraceWaits();

}  // namespace pc
