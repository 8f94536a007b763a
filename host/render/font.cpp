/*
 * Picks one of four fixed fonts: MDA and CGA keep theirs at any row count, the other adapters
 * change with the rows.
 */
#include "host/render/font.h"

namespace host::render {
namespace {

constexpr int kNarrow = 8, kWide = 9;
constexpr int kRows25 = 25;

const Font kVga{kNarrow, 16, false, kFontVga8x16};
const Font kEga{kNarrow, 14, false, kFontEga8x14};
const Font kCga{kNarrow, 8, false, kFontCga8x8};
const Font kMda{kWide, 14, true, kFontMda8x14};

}  // namespace

const Font& FontFor(pc::Adapter adapter, int rows) {
  switch (adapter) {
    case pc::Adapter::kMda: return kMda;
    case pc::Adapter::kCga: return kCga;
    default: break;
  }
  // At 8 lines a glyph, 43 rows need 344 lines and 50 need 400.
  if (rows > kRows25) return kCga;
  if (adapter == pc::Adapter::kEgaMono || adapter == pc::Adapter::kEgaColor) return kEga;
  return kVga;
}

}  // namespace host::render
