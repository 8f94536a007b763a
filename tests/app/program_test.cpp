/*
 * Checks how ApplyOptions combines the option byte with the display adapter. Each case writes a
 * record, starts the program on the given adapter, and compares the attributes and line count that
 * StartAndApply copied out.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include "app/options.h"
#include "app/palette.h"
#include "shell_fixture.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace {

using pc::Adapter;
using pc::Byte;

struct Seen {
  Byte main = 0, menu = 0, messageBox = 0, lines = 0;
};
void StartAndApply(Seen& seen) {
  shelltest::StartModules();
  app::ApplyOptions();
  seen = {ui::paletteState.MainAttr, ui::paletteState.MenuAttr, ui::messageState.MessageBoxAttr,
          ui::screenState.ScreenLines};
}

class ApplyOptionsTest : public shelltest::ScratchFolder {};

constexpr Byte kMono = 1u << app::kOptMonochrome;
constexpr Byte kExtended = 1u << app::kOptExtendedLines;

TEST_F(ApplyOptionsTest, ChoosesTheSetMessageColorAndLineCount) {
  struct Case {
    Adapter adapter;
    Byte bits;
    // The menu value tells the monochrome set, 0x07, from palette 11, which has the same main
    // value but 0x70 here. The message box follows the option bit and not the adapter: kMda with
    // the bit clear still gets 0x4F.
    Byte main, menu, messageBox, lines;
  } cases[] = {
      // Ocean on a color display.
      {Adapter::kVgaColor, 0, 0x1B, 0x31, 0x4F, 25},
      // The monochrome option gives the monochrome set and a grey box.
      {Adapter::kVgaColor, kMono, 0x07, 0x07, 0x70, 25},
      // A monochrome adapter uses the monochrome set even with the option off.
      {Adapter::kMda, 0, 0x07, 0x07, 0x4F, 25},
      {Adapter::kVgaColor, kExtended, 0x1B, 0x31, 0x4F, 50},
      {Adapter::kEgaColor, kExtended, 0x1B, 0x31, 0x4F, 43},
      {Adapter::kCga, kExtended, 0x1B, 0x31, 0x4F, 25},
  };
  for (const Case& c : cases) {
    app::OptionBytes record{};
    record[app::kOptionBitsOffset] = c.bits;
    record[app::kPaletteOffset] = 2;
    record[app::kSensitivityOffset] = 3;
    WriteRecord(record);
    // Made anew for each case, so a run that stops early leaves zeros, which match no expected
    // value.
    Seen seen;
    qvtest::DriveOptions options;
    options.adapter = c.adapter;
    qvtest::Drive([&] { StartAndApply(seen); }, "settle\n", options);
    const int adapter = static_cast<int>(c.adapter);
    EXPECT_EQ(seen.main, c.main) << adapter << " bits " << int(c.bits);
    EXPECT_EQ(seen.menu, c.menu) << adapter << " bits " << int(c.bits);
    EXPECT_EQ(seen.messageBox, c.messageBox) << adapter << " bits " << int(c.bits);
    EXPECT_EQ(seen.lines, c.lines) << adapter << " bits " << int(c.bits);
  }
}

}  // namespace
