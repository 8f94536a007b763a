// Window stack and menu drawing costs.
#include <benchmark/benchmark.h>

#include "pc/machine.h"
#include "pc/program.h"
#include "pc/video.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace {

// Times opening and closing a full-screen window, and redrawing a menu page. Each benchmark calls
// StartWindows before its loop, so powering on the machine, detecting the display and setting up
// the windows stay out of the measured time.
void StartWindows() {
  pc::PowerOn({});
  pc::RunProgram(+[] {}, {});
  ui::DetectDisplay();
  ui::InitWindows();
}

void BM_OpenCloseFullScreenWindow(benchmark::State& state) {
  StartWindows();
  for (auto _ : state) {
    ui::OpenWindow({1, 1, 80, 25}, ui::Frame::kDouble);
    // Closing in the same pass brings the window stack back to its starting depth, so later passes
    // do not run with more windows open.
    ui::CloseWindow();
  }
  benchmark::DoNotOptimize(pc::VideoMemory(pc::kColorSegment).data());
}
BENCHMARK(BM_OpenCloseFullScreenWindow);

void BM_DrawMenuPage(benchmark::State& state) {
  StartWindows();
  ui::MenuRecord menu{4,
                      4,
                      0,
                      0,
                      "COLOR PALETTES",
                      "Enter  Esc=Exit",
                      11,
                      {"Default", "Ocean", "Red Alert", "Plum", "Arizona", "Purple Haze", "USA",
                       "Midnight Blue", "Emerald", "Planet Earth", "Black & White"}};
  // The menu is set once, outside the loop, so that only DrawMenuPage is timed.
  ui::SetMenu(menu, ui::paletteState.MenuAttr, ui::Frame::kDoubleSingle);
  for (auto _ : state) ui::DrawMenuPage();
  benchmark::DoNotOptimize(ui::menuState.HotKeys.data());
  ui::CloseWindow();
}
BENCHMARK(BM_DrawMenuPage);

}  // namespace
