// The code page 437 PC fonts, generated at build time from the system's PC
// font files, and the choice of font per adapter and row count.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "pc/types.h"

namespace host::render {

inline constexpr int kGlyphCount = 256;

// Per glyph its rows from the top, bit 7 the leftmost pixel.
extern const std::array<std::uint8_t, kGlyphCount * 16> kFontVga8x16;
extern const std::array<std::uint8_t, kGlyphCount * 14> kFontEga8x14;
extern const std::array<std::uint8_t, kGlyphCount * 8> kFontCga8x8;
extern const std::array<std::uint8_t, kGlyphCount * 14> kFontMda8x14;  // plus a ninth column

struct Font {
  int width = 0, height = 0;
  bool ninthColumn = false;  // 9 pixels wide: line-drawing characters repeat column 8
  std::span<const std::uint8_t> rows;
};

const Font& FontFor(pc::Adapter adapter, int rows);

// The ninth column repeats the eighth for the line-drawing characters only.
inline constexpr std::uint8_t kFirstLineDrawing = 0xC0;
inline constexpr std::uint8_t kLastLineDrawing = 0xDF;
inline bool RepeatsEighthColumn(std::uint8_t ch) {
  return ch >= kFirstLineDrawing && ch <= kLastLineDrawing;
}

}  // namespace host::render
