// Reading glyph outlines from a TrueType font file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fonttool {

struct Point {
  double x = 0, y = 0;
};
// Closed polygons in font units (curves flattened), y growing upwards.
using Contour = std::vector<Point>;
using Outline = std::vector<Contour>;

struct TtfFont {
  std::vector<std::uint8_t> data;
  std::uint32_t glyf = 0, glyfLength = 0, loca = 0, cmap = 0, hmtx = 0;
  int unitsPerEm = 0, ascender = 0, descender = 0;
  int glyphCount = 0, metricsCount = 0;
  bool longLoca = false;
  std::uint32_t unicodeMap = 0;  // offset of the format 4 or 12 cmap subtable
};

// Loads a font file; false with a message on any fault.
bool LoadTtf(const std::string& path, TtfFont& font, std::string& error);
// Glyph index of a Unicode code point; 0 (the missing glyph) when absent.
int GlyphIndex(const TtfFont& font, char32_t cp);
int AdvanceWidth(const TtfFont& font, int glyph);
// The outline of a glyph, composites resolved; false on a malformed glyph.
bool GlyphOutline(const TtfFont& font, int glyph, Outline& out, std::string& error);

}  // namespace fonttool
