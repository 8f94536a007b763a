/*
 * Checks that redrawing only what changed between two screens gives the same pixels as drawing the
 * second one from scratch. Screens come from a generator with a fixed seed, so each run sees the
 * same ones. One picture is drawn from the old state and updated in place, another is drawn whole
 * from the new state, and the two are compared. Between screens with different row counts the
 * update must decline.
 */
#include "host/render/cells.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using host::render::ScreenImage;
using host::render::ScreenState;

// Only the cells of the displayed rows are filled. The cursor's start line may come out greater
// than its end line, so reversed shapes are tried too. rows must not be 0, as it is a divisor.
ScreenState RandomScreen(std::mt19937& rng, pc::Adapter adapter, int rows) {
  ScreenState s;
  s.adapter = adapter;
  s.rows = rows;
  std::size_t bytes = static_cast<std::size_t>(rows) * pc::kColumns * host::render::kCellBytes;
  for (std::size_t i = 0; i < bytes; ++i) s.cells[i] = static_cast<pc::Byte>(rng());
  s.cursorShown = rng() % 4 != 0;
  s.cursor.row = static_cast<pc::Byte>(rng() % rows);
  s.cursor.column = static_cast<pc::Byte>(rng() % pc::kColumns);
  s.cursor.startLine = static_cast<pc::Byte>(rng() % 16);
  s.cursor.endLine = static_cast<pc::Byte>(rng() % 16);
  return s;
}

// A few cells and the cursor changed: the updated picture equals the full one.
TEST(RenderCells, UpdatedPictureEqualsTheWholeDrawing) {
  std::mt19937 rng(7);
  struct Case {
    pc::Adapter adapter;
    int rows;
  };
  for (Case c :
       {Case{pc::Adapter::kVgaColor, 25}, Case{pc::Adapter::kMda, 25}, Case{pc::Adapter::kCga, 25},
        Case{pc::Adapter::kEgaMono, 43}, Case{pc::Adapter::kVgaColor, 50}}) {
    // In VGA frames of about 14.27 ms these times fall in frames 0, 9, 18 and 28, so the cursor
    // and blinking text are each met both shown and hidden.
    for (std::int64_t micros : {0LL, 130000LL, 270000LL, 400000LL}) {
      SCOPED_TRACE(static_cast<int>(c.adapter));
      SCOPED_TRACE(micros);
      ScreenState before = RandomScreen(rng, c.adapter, c.rows);
      ScreenState after = before;
      for (int k = 0; k < 30; ++k)
        after.cells[rng() % (c.rows * pc::kColumns * 2)] = static_cast<pc::Byte>(rng());
      after.cursorShown = rng() % 2;
      after.cursor.row = static_cast<pc::Byte>(rng() % c.rows);
      after.cursor.column = static_cast<pc::Byte>(rng() % pc::kColumns);
      auto phases = host::render::PhasesAt(c.adapter, micros);
      ScreenImage updated, whole;
      // The update needs a picture that already shows before at the same moment, since it is given
      // one set of phases.
      host::render::RenderScreen(before, micros, updated);
      // Kept because the update overwrites the picture, and the box is judged against the pixels
      // as they were.
      ScreenImage old = updated;
      auto box = host::render::UpdatePicture(before, after, phases, updated);
      ASSERT_TRUE(box);
      host::render::RenderScreen(after, micros, whole);
      EXPECT_TRUE(updated.pixels == whole.pixels);
      // Every pixel that changed lies in the box returned.
      for (int y = 0; y < whole.height; ++y) {
        for (int x = 0; x < whole.width; ++x) {
          std::size_t i = static_cast<std::size_t>(y) * whole.width + x;
          // x0 and y0 belong to the box, x1 and y1 lie just past it.
          bool inside = x >= box->x0 && x < box->x1 && y >= box->y0 && y < box->y1;
          if (!inside) {
            ASSERT_EQ(old.pixels[i], whole.pixels[i]) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(RenderCells, AnotherModeNeedsTheWholeDrawing) {
  std::mt19937 rng(3);
  ScreenState before = RandomScreen(rng, pc::Adapter::kVgaColor, 25);
  ScreenState after = RandomScreen(rng, pc::Adapter::kVgaColor, 50);
  ScreenImage image;
  host::render::RenderScreen(before, 0, image);
  EXPECT_FALSE(host::render::UpdatePicture(before, after, {}, image));
}

}  // namespace
