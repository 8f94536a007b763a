// The terminal's frame for a change: the screen's cells as the terminal
// shows them, and the output for the cells that changed.
#include <benchmark/benchmark.h>

#include <string>

#include "host/render/render.h"
#include "host/term/screen.h"

namespace {

// A full screen of varied cells, then a tenth digit changing at each pass.
void BM_TermFrameOneCellChanged(benchmark::State& state) {
  host::render::ScreenState s;
  s.adapter = pc::Adapter::kVgaColor;
  for (std::size_t i = 0; i < s.cells.size(); i += 2) {
    s.cells[i] = static_cast<pc::Byte>(i * 7 + 33);
    s.cells[i + 1] = static_cast<pc::Byte>(i / 2 % 7 + 0x10);
  }
  host::term::Painter painter;
  std::string out;
  const std::size_t tenth = 2 * (21 * pc::kColumns + 76);
  int digit = 0;
  for (auto _ : state) {
    s.cells[tenth] = static_cast<pc::Byte>('0' + digit);
    digit = (digit + 1) % 10;
    host::term::Frame f = host::term::MakeFrame(s, false, 25, pc::kColumns);
    out.clear();
    host::term::Paint(painter, f, host::term::ColorMode::kAnsi16, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TermFrameOneCellChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
