// Full-screen backdrop fill and a 4000-byte video copy on an EGA/VGA, where
// copies are plain block moves.
#include <benchmark/benchmark.h>

#include <array>

#include "pc/machine.h"
#include "pc/program.h"
#include "ui/screen.h"

namespace {

void StartVga() {
  pc::PowerOn({pc::Adapter::kVgaColor});
  pc::RunProgram(+[] {}, {});
  ui::DetectDisplay();
}

void BM_PaintBackdrop(benchmark::State& state) {
  StartVga();
  for (auto _ : state) {
    ui::PaintBackdrop(0x17, 0xB0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintBackdrop);

void BM_MoveVideo4000(benchmark::State& state) {
  StartVga();
  std::array<ui::Byte, 4000> buffer{};
  for (auto _ : state) {
    ui::MoveVideo(ui::MemoryAddr(buffer), ui::VideoAddr(ui::screenState.VideoSegment, 0), 4000);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MoveVideo4000);

}  // namespace
