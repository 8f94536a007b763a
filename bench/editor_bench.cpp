// One keystroke in the line editor: a 40-place field on a VGA, typed in
// overwrite mode with cursor keys between, each key read, acted on and the
// field drawn again.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "forms/editor.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "ui/screen.h"
#include "ui/window_palette.h"

namespace {

constexpr pc::KeyStroke kEnter{13, 28};
constexpr pc::KeyStroke kHome{0, 71};
constexpr pc::KeyStroke kRight{0, 77};
constexpr pc::KeyStroke kEnd{0, 79};

// Fourteen keys and Enter: what the BIOS buffer holds at most.
// clang-format off
constexpr std::array<pc::KeyStroke, 15> kKeys = {{
    {'a', 30}, {'b', 48}, {'c', 46}, kHome, kRight, {'d', 32}, {'e', 18}, kEnd,
    {'f', 33}, {'g', 34}, {'h', 35}, kHome, {'i', 23}, {'j', 36}, kEnter,
}};
// clang-format on

constexpr pc::Byte kPanelAttr = 0x70;
constexpr pc::Byte kFieldX = 10, kFieldY = 5;
constexpr std::size_t kFieldWidth = 40;

void BM_EditorKeystroke(benchmark::State& state) {
  pc::PowerOn({pc::Adapter::kVgaColor});
  pc::RunProgram(+[] {}, {});
  ui::DetectDisplay();
  ui::paletteState.PanelAttr = kPanelAttr;
  forms::InitEditor();
  const std::string picture(kFieldWidth, '*');
  const std::string initial = "the quick brown fox";
  for (auto _ : state) {
    for (pc::KeyStroke k : kKeys) pc::PushKey(k);
    std::string r = forms::EditPicture(initial, picture, kFieldX, kFieldY, 0, false).Text;
    benchmark::DoNotOptimize(r);
  }
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kKeys.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EditorKeystroke);

}  // namespace
