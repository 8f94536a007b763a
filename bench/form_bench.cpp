// Drawing one full form screen: the bars and 19 labelled fields with their
// dot leaders and values (numbers, switches and texts) on a VGA.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "forms/form.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/video.h"
#include "ui/screen.h"

namespace {

// Builds the field definitions and a matching value buffer once, then times only DrawFormScreen.
// The two must agree on layout, since each definition's ValueOffset points into the buffer the
// benchmark fills. A look at video memory after the loop reports whether a value was really drawn.
constexpr int kFields = 19;
constexpr std::int16_t kRange1 = 34;
constexpr std::int16_t kSwitch = 8;
constexpr std::int16_t kText = 22;
constexpr pc::Word kTextSize = 12;

std::vector<forms::FieldDef> ScreenOfFields() {
  // Fields fill indexes 0 to 18; the extra last element keeps its default values.
  std::vector<forms::FieldDef> fields(kFields + 1);
  for (int i = 0; i < kFields; ++i) {
    forms::FieldDef& f = fields[static_cast<std::size_t>(i)];
    f.ItemNumber = static_cast<pc::Word>(i + 1);
    f.Label = "Setting number " + std::to_string(i + 1);
    f.Page = 1;
    f.Row = static_cast<std::int16_t>(i + 1);
    // Cycling through three types gives 7 number, 6 switch and 6 text fields.
    switch (i % 3) {
      case 0:
        f.FieldType = kRange1;
        f.Size = 10;
        f.ValueOffset = static_cast<pc::Word>(i);
        break;
      case 1:
        f.FieldType = kSwitch;
        f.Size = 5;
        f.ValueOffset = static_cast<pc::Word>(i);
        break;
      default:
        f.FieldType = kText;
        f.Size = kTextSize;
        // Each slot is 13 bytes, a length byte plus 12 characters. Starting at 32 keeps texts
        // clear of the other fields' offsets, 0 to 18; the last text, i = 17, starts at 253, well
        // inside the 512 bytes.
        f.ValueOffset = static_cast<pc::Word>(32 + i * (kTextSize + 1));
        break;
    }
  }
  return fields;
}

void BM_DrawFormScreen(benchmark::State& state) {
  pc::PowerOn({pc::Adapter::kVgaColor});
  pc::RunProgram(+[] {}, {});
  ui::DetectDisplay();
  std::vector<forms::FieldDef> fields = ScreenOfFields();
  std::vector<pc::Byte> values(512, 3);
  // Visits the same indexes as the default case above, with the same offset formula; change both
  // together.
  for (int i = 2; i < kFields; i += 3) {
    pc::Byte* name = &values[static_cast<std::size_t>(32 + i * (kTextSize + 1))];
    name[0] = 8;
    std::copy_n("HOMETEAM", 8, name + 1);
  }
  std::array<forms::PageDef, forms::kMaxPages + 1> pages{};
  pages[1] = {"SETTINGS", 1, 1, 0, 0};
  forms::formState.FieldCount = kFields;
  forms::formState.PageCount = 1;
  forms::formState.PageTitles[1] = "Settings";
  forms::formState.CurrentPage = 1;
  forms::formState.ScreenTotal = 1;
  forms::formState.TopRecord = 1;
  forms::formState.ValueColumn = 38;
  for (auto _ : state) forms::DrawFormScreen(values, fields, pages);
  // The third field's name where its value belongs: the screen was drawn.
  auto video = pc::VideoMemory(pc::kColorSegment);
  // Column 38 is the ValueColumn set above.
  state.counters["value_drawn"] = video[ui::CellOffset(38, 6)] == 'H' ? 1 : 0;
}
BENCHMARK(BM_DrawFormScreen);

}  // namespace
