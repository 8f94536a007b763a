/*
 * Checks the color sets and the menu that picks one. Each set is applied to the global attributes,
 * which Current gathers into one array to compare with a table or with an earlier set. The menu
 * test drives ChoosePalette with keys over an open window, then looks at the selection, the number
 * of the current window and the main attribute to see whether the choice took effect.
 */
#include "app/palette.h"

#include <gtest/gtest.h>

#include <array>

#include "app/program.h"
#include "shell_fixture.h"
#include "ui/window.h"

namespace {

using pc::Byte;
using Attrs = std::array<Byte, 10>;

// The order here is the column order of the table in the first test: main, visitor score, home
// score, menu and so on. Change both together or the values are compared with the wrong attribute.
Attrs Current() {
  return {ui::paletteState.MainAttr,          app::scoreColorState.VisitorScoreAttr,
          app::scoreColorState.HomeScoreAttr, ui::paletteState.MenuAttr,
          ui::paletteState.SelectedAttr,      ui::paletteState.HotKeyAttr,
          ui::paletteState.StatusAttr,        ui::paletteState.HelpAttr,
          ui::paletteState.PanelAttr,         ui::paletteState.PanelAccentAttr};
}

TEST(PaletteTest, SetsFillAllTenAttributes) {
  struct Case {
    void (*apply)();
    Attrs attrs;
  } cases[] = {
      {+[] { app::SetPalette(1); }, {0x1F, 0x1E, 0x1B, 0x4F, 0x0E, 0xBB, 0x30, 0x70, 0x70, 0x74}},
      {+[] { app::SetPalette(2); }, {0x1B, 0x13, 0x17, 0x31, 0x0F, 0xBB, 0x71, 0x71, 0x71, 0x70}},
      {+[] { app::SetPalette(3); }, {0x4F, 0x47, 0x4E, 0x74, 0x0C, 0xFF, 0x6F, 0x70, 0x74, 0x70}},
      {+[] { app::SetPalette(4); }, {0x0D, 0x07, 0x09, 0x5F, 0x0D, 0xEE, 0x1D, 0x75, 0x70, 0x75}},
      {+[] { app::SetPalette(5); }, {0x4E, 0x47, 0x4F, 0x6F, 0x76, 0xEE, 0x76, 0x74, 0x70, 0x74}},
      {+[] { app::SetPalette(6); }, {0x5F, 0x5B, 0x5E, 0x75, 0x0D, 0xFF, 0x0D, 0x70, 0x70, 0x75}},
      {+[] { app::SetPalette(7); }, {0x4F, 0x4B, 0x4E, 0x71, 0x17, 0xFF, 0x1F, 0x70, 0x71, 0x74}},
      {+[] { app::SetPalette(8); }, {0x09, 0x0B, 0x03, 0x1F, 0x0F, 0xBB, 0x1B, 0x71, 0x70, 0x71}},
      {+[] { app::SetPalette(9); }, {0x0A, 0x0E, 0x02, 0x20, 0x02, 0xFF, 0x1A, 0x70, 0x70, 0x78}},
      {+[] { app::SetPalette(10); }, {0x60, 0x6F, 0x6E, 0x1F, 0x0A, 0xBB, 0x20, 0x70, 0x70, 0x71}},
      {+[] { app::SetPalette(11); }, {0x07, 0x0F, 0x07, 0x70, 0x07, 0xFF, 0x70, 0x70, 0x70, 0x70}},
      {&app::SetMonoPalette, {0x07, 0x0F, 0x07, 0x07, 0x70, 0x0F, 0x70, 0x70, 0x70, 0x70}},
      {&app::SetScoreboardColors, {0x0F, 0x0C, 0x0A, 0x30, 0x0E, 0xBB, 0x07, 0x1F, 0x70, 0x74}},
      {&app::SetScoreboardMono, {0x0F, 0x07, 0x07, 0x70, 0x07, 0x77, 0x07, 0x70, 0x07, 0x70}},
  };
  for (const Case& c : cases) {
    // Without this overwrite a set that skipped an attribute could pass on what the case before
    // left: HotKeyAttr is 0xBB in both set 1 and set 2.
    for (Byte* attr : {&ui::paletteState.MainAttr, &app::scoreColorState.VisitorScoreAttr,
                       &app::scoreColorState.HomeScoreAttr, &ui::paletteState.MenuAttr,
                       &ui::paletteState.SelectedAttr, &ui::paletteState.HotKeyAttr,
                       &ui::paletteState.StatusAttr, &ui::paletteState.HelpAttr,
                       &ui::paletteState.PanelAttr, &ui::paletteState.PanelAccentAttr}) {
      *attr = 0xA5;  // a value no set holds
    }
    c.apply();
    EXPECT_EQ(Current(), c.attrs);
  }
}

TEST(PaletteTest, EveryPaletteIsItsOwnAndOutOfRangeNumbersChangeNothing) {
  // Compares each set with the one numbered just below it, so the loop starts at 2, with set 1 as
  // its first neighbor.
  for (Byte n = 2; n <= app::kPaletteCount; ++n) {
    app::SetPalette(static_cast<Byte>(n - 1));
    const Attrs before = Current();
    app::SetPalette(n);
    EXPECT_NE(Current(), before) << int(n);
  }
  // SetPalette ignores a bad number and leaves the current set, here 4, in place; it does not fall
  // back to set 1 as ApplyOptions does.
  app::SetPalette(4);
  const Attrs plum = Current();
  for (Byte n : {Byte{0}, Byte{12}, Byte{255}}) {
    app::SetPalette(n);
    EXPECT_EQ(Current(), plum) << int(n);
  }
}

struct MenuSeen {
  // The 0xEE values match no expected selection or window, so a run that ends before the results
  // are stored fails the checks.
  Byte selection = 0xEE, window = 0xEE, main = 0;
};
// The palette menu over a window that stands for the main menu.
void PaletteMenuOverWindow(MenuSeen& menuSeen) {
  shelltest::StartModules();
  app::SetPalette(1);
  ui::OpenWindow({3, 3, 32, 12}, ui::Frame::kDoubleSingle);
  app::ChoosePalette(1);
  menuSeen = {app::programState.MenuSelection, ui::windowState.CurrentWindow,
              ui::paletteState.MainAttr};
}

TEST(PaletteTest, MenuChoiceAppliesAndClosesTheWindowsBelow) {
  struct Case {
    const char* keys;
    // Esc leaves selection 0, the window below still open as number 1 and set 1's 0x1F. A choice
    // closes both windows, giving 0, and applies its set: Ocean is 2, so main becomes 0x1B. PgDn
    // lands on 10, and Down then moves to 11.
    Byte selection, window, main;
  } cases[] = {
      {"key Esc", 0, 1, 0x1F},             // only the palette menu closes
      {"key F1\nkey Esc", 0, 1, 0x1F},     // F1 is ignored
      {"key O", 2, 0, 0x1B},               // Ocean by its hot key
      {"key End\nkey Enter", 9, 0, 0x0A},  // Emerald, the last of page one
      {"key PgDn\nkey Down\nkey Enter", 11, 0, 0x07},
  };
  for (const Case& c : cases) {
    MenuSeen menuSeen;
    auto run = qvtest::Drive([&] { PaletteMenuOverWindow(menuSeen); },
                             std::string("settle\nscreen\n") + c.keys + "\nsettle\n");
    EXPECT_TRUE(shelltest::Shows(run, 0, "COLOR PALETTES")) << c.keys;
    EXPECT_TRUE(shelltest::Shows(run, 0, "Midnight Blue")) << c.keys;
    EXPECT_EQ(menuSeen.selection, c.selection) << c.keys;
    EXPECT_EQ(menuSeen.window, c.window) << c.keys;
    EXPECT_EQ(menuSeen.main, c.main) << c.keys;
  }
}

}  // namespace
