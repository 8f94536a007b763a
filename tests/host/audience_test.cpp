// The audience's board: laid out from the board channel alone, it shows what
// the operator's scoreboard page shows (less its key hints), keeps the last
// board while the operator is elsewhere, and flashes with the buzzer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "host/sdl/audience.h"
#include "host/sdl/audience_board.h"
#include "pc/board.h"
#include "tests/host/team_options.h"
#include "tests/support/driver.h"

namespace {

using host::sdl::BoardScreen;

using qvtest::TeamOptionFile;

// Every board the program published, and the number heard when the
// scoreboard closed.
struct Heard {
  std::vector<pc::board::Board> boards;
  std::size_t atClose = 0;
  int id = 0;
  Heard() {
    id = pc::board::Listen([this](const pc::board::Board& b) { boards.push_back(b); },
                           [this](const pc::board::Board&, std::string_view text) {
                             if (text.ends_with("  scoreboard closed")) atClose = boards.size();
                           });
  }
  ~Heard() { pc::board::Unlisten(id); }
  Heard(const Heard&) = delete;
  Heard& operator=(const Heard&) = delete;
};

std::uint8_t CharAt(const host::render::ScreenState& s, int row, int column) {
  return s.cells[pc::CellAt(column - 1, row - 1)];
}
std::uint8_t AttrAt(const host::render::ScreenState& s, int row, int column) {
  return s.cells[pc::CellAt(column - 1, row - 1) + 1];
}

class AudienceTest : public qvtest::ScratchTest {};

// Between the key hints of the last row: where the period marks are.
constexpr int kPeriodFrom = 19, kPeriodTo = 68;

TEST_F(AudienceTest, TheBoardShowsWhatThePageShows) {
  constexpr pc::Byte kTenths = 1 << app::kOptTenths;
  constexpr pc::Byte kCountDown = 1 << app::kOptCountDown;
  struct Case {
    const char* what;
    pc::Byte bits;
    pc::Adapter adapter;
    const char* script;  // from the scoreboard on
  } cases[] = {
      {"points and periods, tenths", kTenths, pc::Adapter::kVgaColor,
       "hold lshift\nwait 0.6\nrelease lshift\nwait 1\nhold rshift\nwait 0.3\nrelease rshift\n"
       "settle\nkey p\nsettle\nkey p\nsettle\n"},
      {"the clock running, its leading zero blank", 0, pc::Adapter::kVgaColor,
       "key Enter\nwait 12.34\n"},
      {"a clock set to 1:00, counting down", kCountDown, pc::Adapter::kEgaColor,
       "key F2\nsettle\nkey Left Left Up Esc\nsettle\n"},
      {"monochrome, points for both", 0, pc::Adapter::kVgaMono,
       "hold lshift\nwait 0.4\nrelease lshift\nwait 1\nhold rshift\nwait 0.4\nrelease rshift\n"
       "settle\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("TOVIK.OPT", TeamOptionFile(c.bits));
    Heard heard;
    qvtest::DriveOptions options;
    options.adapter = c.adapter;
    qvtest::Run run = qvtest::Drive(
        &app::RunQvane, std::string("wait 7\nkey s\nsettle\n") + c.script + "screen\nattrs\n",
        options);
    ASSERT_FALSE(heard.boards.empty()) << run;
    ASSERT_FALSE(run.screens.empty() || run.attrs.empty()) << run;
    const pc::board::Board& board = heard.boards.back();
    EXPECT_TRUE(board.live);
    host::render::ScreenState s = BoardScreen(board, c.adapter);
    EXPECT_EQ(s.adapter, c.adapter);
    const qvtest::Screen& page = run.screens.back();
    const qvtest::Attrs& attrs = run.attrs.back();
    for (int row = 1; row <= host::sdl::kBoardRows; ++row) {
      std::string chars = page.RowBytes(row);
      for (int column = 1; column <= pc::kColumns; ++column) {
        if (row == host::sdl::kBoardRows && (column < kPeriodFrom || column > kPeriodTo)) continue;
        ASSERT_EQ(CharAt(s, row, column), static_cast<std::uint8_t>(chars[column - 1]))
            << "row " << row << " column " << column << "\n"
            << run;
        ASSERT_EQ(AttrAt(s, row, column), attrs.At(row, column))
            << "row " << row << " column " << column << "\n"
            << run;
      }
    }
  }
}

TEST_F(AudienceTest, BeforeTheGameTheNamesAt0To0AndAfterItTheLastBoardStays) {
  WriteFile("TOVIK.OPT", TeamOptionFile(0));
  Heard heard;
  // New names in the configuration show before the first game.
  qvtest::Run run = qvtest::Drive(
      &app::RunQvane,
      "wait 7\nsettle\nkey c\nsettle\nkey Down Down Down Down Down\ntype HAWKS\nkey Esc\nsettle\n"
      "key s\nsettle\nhold lshift\nwait 0.4\nrelease lshift\nsettle\nkey Alt-X\nsettle\n"
      // The menus, the configuration form, the help, the palettes, the about box.
      "key c\nsettle\nkey Down Space\nkey Esc\nsettle\nkey F1\nsettle\nkey Esc\nsettle\n"
      "key a\nsettle\nkey Esc\nsettle\nscreen\n");
  ASSERT_GE(heard.boards.size(), 2u) << run;
  const pc::board::Board& first = heard.boards.front();
  EXPECT_FALSE(first.live);
  EXPECT_EQ(host::sdl::FieldValue(first, "home-name"), "LIONS");
  EXPECT_EQ(host::sdl::FieldValue(first, "home"), "0");
  EXPECT_EQ(host::sdl::FieldValue(first, "visitors"), "0");
  auto s = BoardScreen(first, pc::Adapter::kVgaColor);
  EXPECT_EQ(CharAt(s, 5, 2), 'L');
  EXPECT_EQ(CharAt(s, 5, 42), 'T');

  // The configuration's new visitors' name, before the scoreboard opened.
  bool renamed = false;
  for (std::size_t i = 0; i + 1 < heard.boards.size() && !heard.boards[i].live; ++i) {
    renamed =
        renamed || host::sdl::FieldValue(heard.boards[i], "visitors-name").rfind("HAWKS", 0) == 0;
  }
  EXPECT_TRUE(renamed) << run;

  // Nothing after the scoreboard closed: the last board, with its score.
  ASSERT_GT(heard.atClose, 0u) << run;
  EXPECT_EQ(heard.boards.size(), heard.atClose) << run;
  const pc::board::Board& last = heard.boards.back();
  EXPECT_FALSE(last.live);
  EXPECT_NE(host::sdl::FieldValue(last, "home"), "0");
  EXPECT_EQ(pc::board::Current(), last);
}

TEST_F(AudienceTest, TheBuzzerFlashesTheWholeBoardInNegative) {
  pc::board::Board b;
  b.fields = {{"main-attr", "15", pc::board::Kind::kNumber},
              {"home-attr", "10", pc::board::Kind::kNumber},
              {"home", "7", pc::board::Kind::kNumber}};
  host::render::ScreenImage plain, negative;
  host::render::RenderScreen(BoardScreen(b, pc::Adapter::kVgaColor), 0, plain);
  negative = plain;
  host::sdl::Invert(negative);
  // The 7's top left cell (lit) and the cell below it (unlit), the units
  // place at column 30: 2 x 1 characters a cell from column 32, rows 1 and 2.
  auto pixel = [](const host::render::ScreenImage& im, int column, int row) {
    return im
        .pixels[static_cast<std::size_t>((row - 1) * 16 + 8) * im.width + (column - 1) * 8 + 4];
  };
  ASSERT_NE(pixel(plain, 32, 1), pixel(plain, 32, 2));
  EXPECT_NE(pixel(negative, 32, 1), pixel(negative, 32, 2)) << "the digit is lost in the flash";
  for (std::size_t i = 0; i < plain.pixels.size(); ++i)
    ASSERT_NE(plain.pixels[i], negative.pixels[i]) << "pixel " << i << " does not flash";
  // Negative first, then plain, a quarter of a second each.
  EXPECT_TRUE(host::sdl::FlashNegative(0));
  EXPECT_TRUE(host::sdl::FlashNegative(249999));
  EXPECT_FALSE(host::sdl::FlashNegative(250000));
  EXPECT_TRUE(host::sdl::FlashNegative(500000));
  EXPECT_FALSE(host::sdl::FlashNegative(-1));
}

TEST_F(AudienceTest, ADisplayOfItsOwnOrAWindow) {
  struct Case {
    int displays, operatorDisplay, asked;
    bool fullScreen;
    int display;
    bool notice;
  } cases[] = {
      {1, 0, 0, false, 0, false}, {1, 0, 1, false, 0, false}, {1, 0, 2, false, 0, true},
      {2, 0, 0, true, 1, false},  {2, 1, 0, true, 0, false},  {3, 0, 3, true, 2, false},
      {2, 0, 1, true, 0, false},  {2, 0, 5, true, 1, true},
  };
  for (const Case& c : cases) {
    std::string notice;
    auto place = host::sdl::ChooseAudiencePlace(c.displays, c.operatorDisplay, c.asked, notice);
    SCOPED_TRACE(std::to_string(c.displays) + " displays, asked " + std::to_string(c.asked));
    EXPECT_EQ(place.fullScreen, c.fullScreen);
    EXPECT_EQ(place.display, c.display);
    EXPECT_EQ(!notice.empty(), c.notice) << notice;
  }
}

}  // namespace
