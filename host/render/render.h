// The displayed text screen drawn to pixels, as the window front end shows
// it, and PNG files of such pictures.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/render/look.h"
#include "pc/types.h"
#include "pc/video.h"

namespace host::render {

inline constexpr int kMaxScreenRows = 50;
inline constexpr std::size_t kCellBytes = pc::kCellBytes;  // character, attribute
inline constexpr std::size_t kScreenBytes =
    static_cast<std::size_t>(pc::kColumns) * kMaxScreenRows * kCellBytes;

// Pixels row by row from the top left, each 0xRRGGBB.
struct ScreenImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// What the display shows: the first 80 x rows cells of the displayed memory.
struct ScreenState {
  pc::Adapter adapter = pc::Adapter::kVgaColor;
  int rows = 25;
  std::array<pc::Byte, kScreenBytes> cells{};  // (character, attribute) pairs
  pc::CursorState cursor;
  bool cursorShown = false;
};

// The emulated PC's screen now.
ScreenState CaptureScreen();

// Whether two captures show the same: rows, cells and, where shown, the
// cursor's place and shape.
bool SameScreen(const ScreenState& a, const ScreenState& b);

// Some cell of the screen has the blink bit in its attribute.
bool HasBlinkingCells(const ScreenState& screen);

// Draws the screen as the adapter would at emulated time micros: the font of
// the adapter and row count (MDA 9x14, EGA 8x14, VGA and MCGA 8x16, CGA and
// 43/50 rows 8x8), the 16 colors or the monochrome attribute rules, the
// attribute blink and the cursor at the adapter's frame rate. The same state
// and time always give the same picture. Rows outside 1-50 are clamped.
void RenderScreen(const ScreenState& screen, std::int64_t micros, ScreenImage& out);
// The same at the phases given.
void RenderScreen(const ScreenState& screen, const BlinkPhases& phases, ScreenImage& out);

// Draws one cell into out, a picture of the screen's adapter and row count,
// as RenderScreen draws it at the phases given, with the cursor where it is
// on that cell. A cell outside the screen or a picture of another size is
// left alone.
void RenderCell(const ScreenState& screen, const BlinkPhases& phases, int row, int column,
                ScreenImage& out);

// Writes the picture as an RGB PNG file; false with a message on failure.
bool WritePng(const std::string& path, const ScreenImage& image, std::string& error);

}  // namespace host::render
