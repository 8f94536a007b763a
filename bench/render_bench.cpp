// Drawing a full 80x50 text screen to pixels.
#include <benchmark/benchmark.h>

#include "host/render/render.h"

namespace {

// Fills the screen once, then renders it repeatedly into one reused image. Only the time passed in
// changes, advancing 16,667 microseconds a pass, about one frame at 60 Hz.
void BM_RenderFullScreen50Rows(benchmark::State& state) {
  host::render::ScreenState s;
  s.adapter = pc::Adapter::kVgaColor;
  s.rows = 50;
  for (std::size_t i = 0; i < s.cells.size(); i += 2) {
    s.cells[i] = static_cast<pc::Byte>(i * 7 + 33);
    // The cast wraps modulo 256: i = 40 gives 260, stored as 4.
    s.cells[i + 1] = static_cast<pc::Byte>(i / 2 * 13);
  }
  s.cursor = {10, 10, 6, 7};
  s.cursorShown = true;
  host::render::ScreenImage image;
  std::int64_t micros = 0;
  for (auto _ : state) {
    host::render::RenderScreen(s, micros, image);
    benchmark::DoNotOptimize(image.pixels.data());
    micros += 16'667;
  }
}
BENCHMARK(BM_RenderFullScreen50Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
