// Build-time tool: renders the code page 437 glyphs of TrueType bitmap-font
// outlines in monochrome at their native pixel size (FreeType) and writes
// them as a C++ source.
//
//   render-fonts OUTPUT.cpp HEADER NAMESPACE NAME=FONT.ttf:WIDTH:HEIGHT ...
//
// Each NAME becomes a std::array<std::uint8_t, 256 * HEIGHT>: per glyph its
// rows from the top, bit 7 the leftmost pixel. A font nine pixels wide keeps
// its eight leftmost columns; its ninth must follow the line-drawing rule
// (characters 0xC0-0xDF repeat column eight, all others blank).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/cp437.h"

namespace fonttool {
namespace {

constexpr int kGlyphs = 256;
constexpr int kByteColumns = 8;
constexpr int kNinthColumnWidth = 9;
constexpr std::uint8_t kFirstLineChar = 0xC0, kLastLineChar = 0xDF;
constexpr std::uint8_t kLeftmostBit = 0x80;
constexpr int kBitsPerByte = 8;

struct FontEntry {
  std::string name, path;
  int width = 0, height = 0;
};

struct LibraryCloser {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceCloser {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using Face = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// A glyph's pixels in its cell, row by row.
using CellPixels = std::vector<bool>;

bool ParseEntry(const std::string& arg, FontEntry& entry) {
  std::size_t eq = arg.find('='), c2 = arg.rfind(':');
  if (eq == std::string::npos || c2 == std::string::npos || c2 <= eq) return false;
  std::size_t c1 = arg.rfind(':', c2 - 1);
  if (c1 == std::string::npos || c1 <= eq) return false;
  entry.name = arg.substr(0, eq);
  entry.path = arg.substr(eq + 1, c1 - eq - 1);
  entry.width = std::atoi(arg.substr(c1 + 1, c2 - c1 - 1).c_str());
  entry.height = std::atoi(arg.substr(c2 + 1).c_str());
  return !entry.name.empty() && entry.width >= kByteColumns && entry.width <= kNinthColumnWidth &&
         entry.height > 0;
}

std::string CellError(const FontEntry& entry) {
  return entry.path + ": cell is not " + std::to_string(entry.width) + "x" +
         std::to_string(entry.height) + " pixels";
}

// Sets the face to the size at which one pixel of the cell is one pixel:
// the advance of 'A' spans the cell's width, ascender to descender its height.
bool SetNativeSize(FT_Face face, const FontEntry& entry, std::string& error) {
  if (FT_Load_Char(face, 'A', FT_LOAD_NO_SCALE) != 0) {
    error = entry.path + ": no glyph for 'A'";
    return false;
  }
  long advance = face->glyph->advance.x;
  long em = face->units_per_EM;
  long span = face->ascender - face->descender;
  if (advance <= 0 || em * entry.width % advance != 0 ||
      span * entry.width != entry.height * advance) {
    error = CellError(entry);
    return false;
  }
  auto pixels = static_cast<FT_UInt>(em * entry.width / advance);
  if (FT_Set_Pixel_Sizes(face, 0, pixels) != 0) {
    error = CellError(entry);
    return false;
  }
  return true;
}

// The monochrome bitmap of the glyph just rendered, placed in the cell
// whose top is the ascender (pixels outside the cell are dropped).
CellPixels PlaceInCell(FT_Face face, const FontEntry& entry) {
  CellPixels px(static_cast<std::size_t>(entry.width * entry.height), false);
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  int top = static_cast<int>(face->ascender * face->size->metrics.y_ppem / face->units_per_EM);
  for (unsigned r = 0; r < bm.rows; ++r) {
    int row = top - slot->bitmap_top + static_cast<int>(r);
    if (row < 0 || row >= entry.height) continue;
    const unsigned char* line = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
    for (unsigned c = 0; c < bm.width; ++c) {
      int col = slot->bitmap_left + static_cast<int>(c);
      if (col < 0 || col >= entry.width) continue;
      bool on = (line[c / kBitsPerByte] & (kLeftmostBit >> (c % kBitsPerByte))) != 0;
      px[static_cast<std::size_t>(row * entry.width + col)] = on;
    }
  }
  return px;
}

bool NinthColumnFollowsRule(int ch, const CellPixels& px, const FontEntry& entry) {
  bool repeats = ch >= kFirstLineChar && ch <= kLastLineChar;
  for (int row = 0; row < entry.height; ++row) {
    bool eighth = px[static_cast<std::size_t>(row * entry.width + kByteColumns - 1)];
    bool ninth = px[static_cast<std::size_t>(row * entry.width + kByteColumns)];
    if (ninth != (repeats && eighth)) return false;
  }
  return true;
}

bool GlyphRows(FT_Face face, const FontEntry& entry, int ch, std::vector<std::uint8_t>& rows,
               std::string& error) {
  char32_t cp = host::Cp437ToUnicode(static_cast<std::uint8_t>(ch));
  FT_UInt glyph = FT_Get_Char_Index(face, cp);
  if (glyph == 0 && cp != U' ') {
    error = entry.path + ": no glyph for code page 437 character " + std::to_string(ch);
    return false;
  }
  if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) != 0 ||
      face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
    error = entry.path + ": character " + std::to_string(ch) + " cannot be rendered";
    return false;
  }
  CellPixels px = PlaceInCell(face, entry);
  if (entry.width == kNinthColumnWidth && !NinthColumnFollowsRule(ch, px, entry)) {
    error = entry.path + ": ninth column of character " + std::to_string(ch) +
            " does not follow the line-drawing rule";
    return false;
  }
  for (int row = 0; row < entry.height; ++row) {
    std::uint8_t bits = 0;
    for (int col = 0; col < kByteColumns; ++col) {
      if (px[static_cast<std::size_t>(row * entry.width + col)]) bits |= kLeftmostBit >> col;
    }
    rows.push_back(bits);
  }
  return true;
}

void WriteTable(const FontEntry& entry, const std::vector<std::uint8_t>& rows, std::ostream& out) {
  auto height = static_cast<std::size_t>(entry.height);
  out << "const std::array<std::uint8_t, " << kGlyphs << " * " << entry.height << "> " << entry.name
      << " = {\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X,", rows[i]);
    out << (i % height == 0 ? "    " : " ") << hex << (i % height == height - 1 ? "\n" : "");
  }
  out << "};\n\n";
}

bool EmitFont(FT_Library library, const FontEntry& entry, std::ostream& out, std::string& error) {
  FT_Face raw = nullptr;
  if (FT_New_Face(library, entry.path.c_str(), 0, &raw) != 0) {
    error = entry.path + ": not a readable font file";
    return false;
  }
  Face face(raw);
  if (!SetNativeSize(face.get(), entry, error)) return false;
  std::vector<std::uint8_t> rows;
  for (int ch = 0; ch < kGlyphs; ++ch) {
    if (!GlyphRows(face.get(), entry, ch, rows, error)) return false;
  }
  WriteTable(entry, rows, out);
  return true;
}

int Run(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: render-fonts OUTPUT.cpp HEADER NAMESPACE NAME=FONT.ttf:W:H ...\n");
    return 2;
  }
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) {
    std::fprintf(stderr, "render-fonts: FreeType did not start\n");
    return 1;
  }
  Library library(raw);
  std::ostringstream out;
  out << "// Generated by render-fonts at build time. Do not edit.\n#include \"" << argv[2]
      << "\"\n\nnamespace " << argv[3] << " {\n\n";
  for (int i = 4; i < argc; ++i) {
    FontEntry entry;
    std::string error;
    if (!ParseEntry(argv[i], entry)) {
      std::fprintf(stderr, "render-fonts: bad font argument '%s'\n", argv[i]);
      return 2;
    }
    if (!EmitFont(library.get(), entry, out, error)) {
      std::fprintf(stderr, "render-fonts: %s\n", error.c_str());
      return 1;
    }
  }
  out << "}  // namespace " << argv[3] << "\n";
  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  if (!file.flush()) {
    std::fprintf(stderr, "render-fonts: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace fonttool

int main(int argc, char** argv) { return fonttool::Run(argc, argv); }
