/*
 * Checks menus against emulated video memory and a host whose clock jumps to each deadline. A menu
 * record is fitted and drawn by SetMenu, which makes it the current window; MenuChoice then eats
 * the keys queued by Push, and the outcome is read back from Snapshot, the window slot, the key
 * state and the recorded tones. Keys have to be queued before MenuChoice runs, because with an
 * empty queue and no onBlock hook the host throws StopSignal.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/machine.h"
#include "tests/support/case_name.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/window_palette.h"
#include "ui_fixture.h"

namespace {

using pc::Byte;
using pc::KeyStroke;
using uitest::AttrAt;
using uitest::CharAt;
using uitest::Snapshot;
using uitest::TextAt;

// The right and bottom corners are left 0 for fitting to fill in. The 24-character footer plus 6
// columns makes 30, so columns 3 to 32; 4 items plus 6 rows make rows 3 to 12.
ui::MenuRecord MainMenu() {
  return {3,           3,
          0,           0,
          "MAIN MENU", "Enter  Esc=Exit  F1=Help",
          4,           {"Scoreboard", "Configuration", "Change Colors", "About..."}};
}

// Fitting overwrites the corners given here: X2 stays 36, but Y2 goes from 15 to 18. Eleven items
// are more than the nine a page holds, so items 10 and 11 are on a second page.
ui::MenuRecord PaletteMenu() {
  return {4,
          4,
          36,
          15,
          "COLOR PALETTES",
          "Enter  Esc=Exit",
          11,
          {"Default", "Ocean", "Red Alert", "Plum", "Arizona", "Purple Haze", "USA",
           "Midnight Blue", "Emerald", "Planet Earth", "Black & White"}};
}

class MenuTest : public uitest::WindowsTest {
 protected:
  // ASSERT_TRUE returns from Push only, so after a refused key the test itself runs on with the
  // keys queued so far.
  static void Push(const std::vector<KeyStroke>& keys) {
    for (KeyStroke k : keys) ASSERT_TRUE(pc::PushKey(k));
  }
};

// ---- Fitting ---------------------------------------------------------------

struct FitCase {
  const char* name;
  ui::MenuRecord menu;
  Byte lines;
  Byte x1, y1, x2, y2;
};

class FitMenuTest : public MenuTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitMenuTest, SizesToTheTextsAndMovesOntoTheScreen) {
  ui::MenuRecord m = GetParam().menu;
  // Set before fitting because the lowest row depends on it: 15 rows from Y1 40 would end at 54,
  // so on 50 lines the menu moves up to row 36.
  ui::screenState.ScreenLines = GetParam().lines;
  ui::FitMenu(m);
  EXPECT_EQ(m.X1, GetParam().x1);
  EXPECT_EQ(m.Y1, GetParam().y1);
  EXPECT_EQ(m.X2, GetParam().x2);
  EXPECT_EQ(m.Y2, GetParam().y2);
}

// Braces evaluate left to right, so size() is read before items is moved from. The empty title and
// footer leave the width to the items.
ui::MenuRecord Items(Byte x1, Byte y1, std::vector<std::string> items) {
  return {x1, y1, 0, 0, "", "", static_cast<Byte>(items.size()), std::move(items)};
}

// Where the items decide, the width is the longest one plus 9: "Configuration" needs 22 columns,
// and 22 columns ending at 80 start at 59. The height is one page of items plus 6: four items need
// 10 rows, which end at 25 when they start at 16. In the last case columns 10 to 75 are 66 wide,
// narrower than the 70-character title, so the title must have been cut.
INSTANTIATE_TEST_SUITE_P(
    Menus, FitMenuTest,
    ::testing::Values(
        FitCase{"MainMenu", MainMenu(), 25, 3, 3, 32, 12},
        // Eleven items: 15 rows, footer plus 18 columns for the page marks.
        FitCase{"PaletteMenuWithPageMarks", PaletteMenu(), 25, 4, 4, 36, 18},
        FitCase{"MovedLeftOffTheRightEdge", Items(75, 3, {"Configuration"}), 25, 59, 3, 80, 9},
        FitCase{"MovedUpOffTheBottom", Items(3, 20, {"a", "b", "c", "d"}), 25, 3, 16, 12, 25},
        FitCase{"NineItems", Items(3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}), 25, 3, 3,
                12, 17},
        FitCase{"FiftyLines",
                [] {
                  auto m = PaletteMenu();
                  m.Y1 = 40;
                  return m;
                }(),
                50, 4, 36, 36, 50},
        // Title longer than the items; texts past their capacity are cut.
        FitCase{"LongTitleAndFooterAreCut",
                {10, 2, 0, 0, std::string(70, 'T'), std::string(30, 'F'), 1, {"x"}},
                25,
                10,
                2,
                75,
                8}),
    qvtest::kByName);

TEST_F(MenuTest, SubmenuCascadesFromTheCurrentWindow) {
  ui::MenuRecord main = MainMenu();
  // Has to come first, since the submenu is placed from the window this opens. From (3,3) it goes
  // 9 columns right and 1 row down to (12,4), and its fitted size of 33 by 15 ends at (44,18).
  ui::SetMenu(main, ui::paletteState.MenuAttr, ui::Frame::kDoubleSingle);
  ui::MenuRecord palettes = PaletteMenu();
  ui::PlaceSubmenu(palettes);
  EXPECT_EQ(palettes.X1, 12);
  EXPECT_EQ(palettes.Y1, 4);
  EXPECT_EQ(palettes.X2, 44);
  EXPECT_EQ(palettes.Y2, 18);
}

// ---- Drawing ------------------------------------------------------------------

TEST_F(MenuTest, SetMenuDrawsTitleFooterItemsAndHotKeys) {
  ui::MenuRecord m = MainMenu();
  m.X1 = 30;  // fitting writes the corners back
  ui::SetMenu(m, 0x4F, ui::Frame::kDoubleSingle);
  EXPECT_EQ(m.X1, 30);
  EXPECT_EQ(m.X2, 59);
  EXPECT_EQ(ui::windowState.CurrentWindow, 1);
  EXPECT_FALSE(pc::CursorShown());
  auto s = Snapshot();
  EXPECT_EQ(TextAt(s, 33, 4, 9), "MAIN MENU");
  // 199 is the left end of a divider, a single line joined to the double frame. The dividers on
  // rows 5 and 10 enclose the four items on rows 6 to 9.
  EXPECT_EQ(CharAt(s, 30, 5), 199);
  EXPECT_EQ(CharAt(s, 30, 10), 199);
  EXPECT_EQ(TextAt(s, 33, 11, 24), "Enter  Esc=Exit  F1=Help");
  EXPECT_EQ(TextAt(s, 31, 8, 28), "  Change Colors             ");
  EXPECT_EQ(TextAt(s, 31, 10 - 1, 28), "  About...                  ");
  EXPECT_EQ(AttrAt(s, 33, 8), 0x4F);
  EXPECT_EQ(AttrAt(s, 34, 8), 0x4B);  // the "h", foreground from HotKeyAttr
  EXPECT_EQ(AttrAt(s, 33, 6), 0x4B);  // item 1: its first character
  // HotKeys is indexed by item number from 1. "Change Colors" finds its C taken by "Configuration"
  // and falls back to its next letter, H.
  EXPECT_EQ(std::string(ui::menuState.HotKeys.begin() + 1, ui::menuState.HotKeys.begin() + 5),
            "SCHA");
  EXPECT_EQ(ui::menuState.HotKeys[5], 0);
}

TEST_F(MenuTest, HotKeysAreUniqueWithinAPage) {
  ui::MenuRecord m = PaletteMenu();
  ui::SetMenu(m, ui::paletteState.MenuAttr, ui::Frame::kDoubleSingle);
  // Purple Haze loses P to Plum and takes U, which in turn pushes USA on to S.
  EXPECT_EQ(std::string(ui::menuState.HotKeys.begin() + 1, ui::menuState.HotKeys.begin() + 10),
            "DORPAUSME");
  Push({uitest::kPgDn, uitest::kEsc});
  ui::MenuChoice();
  // Turning the page clears the entries of page one, so Planet Earth can have the P that Plum held
  // there.
  EXPECT_EQ(ui::menuState.HotKeys[1], 0);
  EXPECT_EQ(std::string(ui::menuState.HotKeys.begin() + 10, ui::menuState.HotKeys.begin() + 12),
            "PB");
}

TEST_F(MenuTest, PagesShowMarksAndEmptyRows) {
  ui::MenuRecord m = PaletteMenu();  // (4,4)-(36,18): w 33, h 15
  ui::SetMenu(m, ui::paletteState.MenuAttr, ui::Frame::kDoubleSingle);
  // The marks share 10 columns of the footer row: PgUp in 24 to 27, PgDn in 30 to 33. A mark shows
  // only when there is a page in that direction.
  EXPECT_EQ(TextAt(Snapshot(), 24, 17, 10), "      PgDn");
  Push({uitest::kPgDn, uitest::kPgDn, uitest::kEsc});
  EXPECT_EQ(ui::MenuChoice(), ui::kMenuEscape);
  auto s = Snapshot();
  EXPECT_EQ(TextAt(s, 24, 17, 10), "PgUp      ");
  EXPECT_EQ(TextAt(s, 5, 7, 31), "  Planet Earth" + std::string(17, ' '));
  EXPECT_EQ(TextAt(s, 5, 8, 31), "  Black & White" + std::string(16, ' '));
  // Page two fills two of the nine item rows; the other seven must be blanked, or items of page
  // one would remain there.
  for (int row = 9; row <= 15; ++row) {
    EXPECT_EQ(TextAt(s, 5, row, 31), std::string(31, ' ')) << row;
  }
  EXPECT_EQ(scope.host.tones, std::vector<unsigned>{1000});  // the second PgDn
}

TEST_F(MenuTest, SelectionBarCoversTheInsideWidth) {
  ui::MenuRecord m = MainMenu();
  ui::SetMenu(m, ui::paletteState.MenuAttr, ui::Frame::kDoubleSingle);
  // A hot key ends the choice without Enter, and KeyCode holds it in upper case.
  Push({uitest::Char('h')});
  EXPECT_EQ(ui::MenuChoice(), 3);
  EXPECT_EQ(ui::keyboardState.KeyCode, 'H');
  auto s = Snapshot();
  for (int x = 4; x <= 31; ++x) {
    // Item texts start in column 6, so the h of "Change Colors" is in column 7 and keeps a color
    // of its own inside the bar.
    EXPECT_EQ(AttrAt(s, x, 8), x == 7 ? 0x0B : ui::paletteState.SelectedAttr) << x;
  }
  EXPECT_EQ(AttrAt(s, 4, 6), ui::paletteState.MenuAttr);
  EXPECT_EQ(CharAt(s, 32, 8), 186);
  EXPECT_TRUE(pc::CursorShown());
  // The next call starts on the item chosen last.
  Push({uitest::kEnter});
  EXPECT_EQ(ui::MenuChoice(), 3);
}

// ---- Keys -----------------------------------------------------------------------

struct KeyCase {
  std::string name;
  bool paged;  // the 11-item palette menu, else the 4-item main menu
  std::vector<KeyStroke> keys;
  // The two differ when Esc (0) or F1 (99) ends the choice: selection is then still the item under
  // the bar.
  Byte result, selection;
  std::vector<unsigned> tones;
};

class MenuKeyTest : public MenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeyTest, KeysMoveTheBarAndEndTheChoice) {
  const KeyCase& c = GetParam();
  ui::MenuRecord m = c.paged ? PaletteMenu() : MainMenu();
  ui::SetMenu(m, ui::paletteState.MenuAttr, ui::Frame::kDoubleSingle);
  Push(c.keys);
  EXPECT_EQ(ui::MenuChoice(), c.result);
  EXPECT_EQ(ui::CurrentSlot().Selection, c.selection);
  // A key left over would mean that the choice ended too early.
  EXPECT_EQ(pc::QueuedKeys(), 0);
  EXPECT_EQ(scope.host.tones, c.tones);
}

using namespace uitest;
// The 1000 Hz tone answers PgUp or PgDn when there is no such page; arrow keys stop at the ends in
// silence.
const std::vector<unsigned> kNone, kRefused{1000};

// Arrows stay within the page: of nine Downs from item 1 the eighth reaches 9 and the ninth does
// nothing, and Up on page two stops at 10. Hot keys belong to the page shown: p on page two gives
// 10, Planet Earth, not 4, Plum, while d is ignored there and b decides with 11.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeyTest,
    ::testing::Values(
        KeyCase{"EnterOnFirst", false, {kEnter}, 1, 1, kNone},
        KeyCase{"EndOfFullPage", true, {kEnd, kEnter}, 9, 9, kNone},
        KeyCase{"EndOfShortMenu", false, {kEnd, kEnter}, 4, 4, kNone},
        KeyCase{"UpOnFirstItem", true, {kUp, kEnter}, 1, 1, kNone},
        KeyCase{"DownStopsAtPageEnd",
                true,
                {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kEnter},
                9,
                9,
                kNone},
        KeyCase{"DownStopsAtLastItem", false, {kDown, kDown, kDown, kDown, kEnter}, 4, 4, kNone},
        KeyCase{"Home", true, {kDown, kDown, kHome, kEnter}, 1, 1, kNone},
        KeyCase{"EscKeepsSelection", true, {kDown, kEsc}, 0, 2, kNone},
        KeyCase{"F1", true, {kDown, kF1}, 99, 2, kNone},
        KeyCase{"UnknownKeysIgnored", true, {Char('x'), Char('!'), kDown, kEnter}, 2, 2, kNone},
        KeyCase{"UpperCaseHotKey", false, {Char('A')}, 4, 4, kNone},
        KeyCase{"PgUpOnFirstPageBeeps", true, {kPgUp, kEnter}, 1, 1, kRefused},
        KeyCase{"PgDnOnOnlyPageBeeps", false, {kPgDn, kEnter}, 1, 1, kRefused},
        KeyCase{"HotKeyOnPageTwo", true, {kPgDn, Char('p')}, 10, 10, kNone},
        KeyCase{"HotKeyOfOtherPageIgnored", true, {kPgDn, Char('d'), Char('b')}, 11, 11, kNone},
        KeyCase{"UpOnPageTwoTop", true, {kPgDn, kUp, kEnter}, 10, 10, kNone},
        KeyCase{"DownToLastItem", true, {kPgDn, kDown, kDown, kEnter}, 11, 11, kNone},
        KeyCase{"EndOnShortPage", true, {kPgDn, kEnd, kEnter}, 11, 11, kNone},
        KeyCase{"PgUpBack", true, {kPgDn, kPgUp, kEnd, kEnter}, 9, 9, kNone}),
    qvtest::kByName);

// ---- No slot for a menu --------------------------------------------------------------

void MenuWithoutSlot() {
  ui::InitWindows();
  ui::OpenWindow({1, 1, 70, 20}, ui::Frame::kSingle);
  // Together with the window above, these eight take nine slots and leave none for the menu.
  for (int i = 1; i < 9; ++i) {
    ui::OpenWindow({static_cast<Byte>(2 + i), static_cast<Byte>(2 + i), static_cast<Byte>(30 + i),
                    static_cast<Byte>(10 + i)},
                   ui::Frame::kSingle);
  }
  ui::MenuRecord m = MainMenu();
  ui::SetMenu(m, ui::paletteState.MenuAttr, ui::Frame::kDoubleSingle);
}

TEST_F(MenuTest, NoFreeSlotEndsWithCodeOne) {
  auto before = Snapshot();
  std::int64_t start = scope.host.now;
  // Run as a program so that its early end comes back as an exit code and the test can go on.
  EXPECT_EQ(pc::RunProgram(&MenuWithoutSlot, {}), 1);
  // Three emulated seconds pass with the message up; the host jumps to the deadline, so the test
  // itself does not wait.
  EXPECT_EQ(scope.host.now - start, 3'000'000);
  const std::string expected = "SetMenu - All Windows used up, can't draw Menu\r\n";
  const std::string& out = scope.host.output;
  // Must stop the test here: with a shorter output the subtraction below would wrap around and
  // substr would throw.
  ASSERT_GE(out.size(), expected.size());
  EXPECT_EQ(out.substr(out.size() - expected.size()), expected);
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
