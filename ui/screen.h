// Screen output and video set-up: display detection, line modes, cursor
// shapes, direct video writes and thin wrappers over the console layer.
#pragma once
#include <cstddef>
#include <span>
#include <string_view>

#include "pc/console.h"
#include "pc/types.h"
#include "pc/video.h"

namespace ui {

using pc::Byte;
using pc::Word;

// Display kinds as returned by VideoKind: the adapters' own numbers, and 0
// when there is no display.
inline constexpr Byte kVideoNone = 0;
inline constexpr Byte kVideoMda = static_cast<Byte>(pc::Adapter::kMda);
inline constexpr Byte kVideoCga = static_cast<Byte>(pc::Adapter::kCga);
inline constexpr Byte kVideoEgaMono = static_cast<Byte>(pc::Adapter::kEgaMono);
inline constexpr Byte kVideoEgaColor = static_cast<Byte>(pc::Adapter::kEgaColor);
inline constexpr Byte kVideoVgaMono = static_cast<Byte>(pc::Adapter::kVgaMono);
inline constexpr Byte kVideoVgaColor = static_cast<Byte>(pc::Adapter::kVgaColor);
inline constexpr Byte kVideoMcgaMono = static_cast<Byte>(pc::Adapter::kMcgaMono);
inline constexpr Byte kVideoMcgaColor = static_cast<Byte>(pc::Adapter::kMcgaColor);

inline constexpr Byte kScreenColumns = pc::kColumns;
inline constexpr Byte kMaxScreenLines = pc::kMaxRows;
inline constexpr Word kBytesPerCell = pc::kCellBytes;
inline constexpr Word kBytesPerRow = kScreenColumns * kBytesPerCell;  // 160

struct ScreenState {
  // Paragraph of the text video memory in use (0xB800 color, 0xB000 mono).
  Word VideoSegment = pc::kColorSegment;
  // The display is color (kind 2, 4, 6 or 8).
  bool ColorDisplay = true;
  // Text rows in use: 25, 43 or 50.
  Byte ScreenLines = pc::kStandardRows;
  // Video mode number in force at start (without the 8x8-font flag).
  Byte StartupMode = pc::kModeText80Color;
  // Option flags shared with the option module (set there from the option
  // file, and here at start-up): a 43/50-line display is wanted; color
  // palettes are in force. Both start false.
  bool UseExtendedLines = false;
  bool ColorPalettesInUse = false;
  bool operator==(const ScreenState&) const = default;
};
extern ScreenState screenState;
// Current attribute of every write: the console layer's own.
using pc::con::consoleState;

// A far address: segment 0xB000 or 0xB800 with a byte offset into that
// video memory, or segment 0 with an offset into `memory` (ordinary memory).
// Any other segment addresses nothing. Copies are clipped to what exists.
struct FarAddr {
  Word segment = 0;
  std::size_t offset = 0;
  std::span<Byte> memory{};
};
inline FarAddr VideoAddr(Word segment, std::size_t offset) { return FarAddr{segment, offset, {}}; }
inline FarAddr MemoryAddr(std::span<Byte> memory, std::size_t offset = 0) {
  return FarAddr{0, offset, memory};
}
// Byte offset of absolute column x, row y (1-based) in video memory.
inline constexpr std::size_t CellOffset(Byte x, Byte y) {
  return static_cast<std::size_t>(y - 1) * kBytesPerRow +
         static_cast<std::size_t>(x - 1) * kBytesPerCell;
}

// Display kind from the BIOS probes (never cached).
Byte VideoKind();
// Sets ColorDisplay and VideoSegment from VideoKind.
void DetectDisplay();
// 43 (EGA) or 50 (VGA) lines when UseExtendedLines, else 25.
void SetScreenLines();

void NormalCursor();
void InsertCursor();
void HideCursor();

// Fills the first 80 x 50 cells of video memory with Ch in Attr
// (0xB1 in 0x0F on a monochrome display).
void PaintBackdrop(Byte attr, Byte ch);
// Clears the absolute rectangle in TextAttr; leaves the full screen as
// viewport.
void ClearArea(Byte x1, Byte y1, Byte x2, Byte y2);
// Sets TextAttr from a color pair, or a fixed mono pair.
void SetColors(Byte fg, Byte bg);
// Writes at most 80 characters straight into video memory at absolute
// (x, y) in TextAttr; no cursor move, wrap or scroll.
void PokeText(Byte x, Byte y, std::string_view s);
// Writes at window-relative (x, y) through the console layer.
void WriteAt(Byte x, Byte y, std::string_view s);
// Writes centred in the current viewport on window-relative row y.
void WriteCentered(Byte y, std::string_view s);
// Copies count bytes, with retrace waits on color memory of a pre-EGA
// adapter.
void MoveVideo(FarAddr source, FarAddr dest, Word count);

// Start-up and exit steps. The 43/50-line parameter ("A" as the first or
// second parameter) is the scoreboard's: other programs take "A" as their
// own parameter.
enum class LinesParam : unsigned char { kTaken, kIgnored };
void InitScreen(LinesParam lines = LinesParam::kTaken);
void ExitScreen();

}  // namespace ui
