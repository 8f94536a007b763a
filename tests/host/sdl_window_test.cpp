#include <gtest/gtest.h>

#include <algorithm>

#include "host/sdl/window.h"

namespace {

using host::sdl::Fit;
using host::sdl::PlaceScreen;

// Where the 640x400 picture goes: by whole pixels across, or filling the
// window's 4:3 area; every picture column is shown, left to right.
TEST(SdlWindow, ThePictureTakesTheLargestAreaItsFitAllows) {
  struct Case {
    int windowWidth, windowHeight;
    Fit fit;
    SDL_Rect target;
  };
  const Case cases[] = {
      {1920, 1080, Fit::kWholePixels, {320, 60, 1280, 960}},
      {1920, 1080, Fit::kFill, {240, 0, 1440, 1080}},
      {1024, 768, Fit::kWholePixels, {192, 144, 640, 480}},
      {1024, 768, Fit::kFill, {0, 0, 1024, 768}},
      // A whole scale that fills: both the same.
      {3200, 2400, Fit::kWholePixels, {0, 0, 3200, 2400}},
      {3200, 2400, Fit::kFill, {0, 0, 3200, 2400}},
      // Too narrow for scale 1: shrunk either way.
      {400, 600, Fit::kWholePixels, {0, 150, 400, 300}},
      {400, 600, Fit::kFill, {0, 150, 400, 300}},
  };
  for (const auto& c : cases) {
    auto p = PlaceScreen(c.windowWidth, c.windowHeight, 640, 400, c.fit);
    SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
    EXPECT_EQ(p.target.x, c.target.x);
    EXPECT_EQ(p.target.y, c.target.y);
    EXPECT_EQ(p.target.w, c.target.w);
    EXPECT_EQ(p.target.h, c.target.h);
    ASSERT_EQ(p.columns.size(), static_cast<std::size_t>(c.target.w));
    ASSERT_EQ(p.rows.size(), static_cast<std::size_t>(c.target.h));
    EXPECT_TRUE(std::is_sorted(p.columns.begin(), p.columns.end()));
    EXPECT_EQ(p.columns.front(), 0);
    if (c.target.w >= 640) {
      EXPECT_EQ(p.columns.back(), 639);
      // Every picture column at least once, none more than a pixel wider
      // than another.
      std::vector<int> widths(640);
      for (int x : p.columns) ++widths[static_cast<std::size_t>(x)];
      auto [narrowest, widest] = std::minmax_element(widths.begin(), widths.end());
      EXPECT_GE(*narrowest, 1);
      EXPECT_LE(*widest - *narrowest, 1);
    }
    EXPECT_EQ(p.rows.front().first, 0);
    EXPECT_EQ(p.rows.back().second, 399);
  }
}

}  // namespace
