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

using host::render::ScreenImage;
using host::sdl::BoardFace;
using host::sdl::BoardLayout;
using host::sdl::Box;
using host::sdl::FaceOf;
using host::sdl::LayOutBoard;

// The value the board holds under name, "" when it has none.
std::string Published(const pc::board::Board& board, std::string_view name) {
  for (const auto& f : board.fields) {
    if (f.name == name) return f.value;
  }
  return {};
}

std::uint32_t PixelAt(const ScreenImage& im, int x, int y) {
  return im.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(im.width) +
                   static_cast<std::size_t>(x)];
}

// The block digit drawn with its top left at (x, y), read back from the
// middle of each cell: a digit, ' ' for none lit, '?' for no digit's pattern.
char ReadDigit(const ScreenImage& im, int x, int y, int cellW, int cellH, std::uint32_t back) {
  static const char* const kPatterns[] = {"111101101101111", "001001001001001", "111001111100111",
                                          "111001011001111", "101101111001001", "111100111001111",
                                          "111100111101111", "111001001001001", "111101111101111",
                                          "111101111001111"};
  std::string lit;
  for (int r = 0; r < 5; ++r)
    for (int q = 0; q < 3; ++q)
      lit += PixelAt(im, x + q * cellW + cellW / 2, y + r * cellH + cellH / 2) != back ? '1' : '0';
  if (lit == "000000000000000") return ' ';
  for (int d = 0; d < 10; ++d)
    if (lit == kPatterns[d]) return static_cast<char>('0' + d);
  return '?';
}

// The clock's four places and tenths as drawn, "MM:SS" or "MM:SS.t".
std::string ReadClock(const ScreenImage& im, const BoardLayout& l, bool tenths,
                      std::uint32_t back) {
  const auto& c = tenths ? l.clockWithTenths : l.clock;
  std::string s;
  for (std::size_t i = 0; i < 4; ++i) {
    if (i == 2) s += ':';
    s += ReadDigit(im, c.places[i].x, c.places[i].y, c.cellW, c.cellH, back);
  }
  if (tenths)
    s += std::string(".") +
         ReadDigit(im, c.tenths.x, c.tenths.y, c.tenthsCellW, c.tenthsCellH, back);
  return s;
}

// The score's digits as drawn, centred as the board centres them.
std::string ReadScore(const ScreenImage& im, const host::sdl::DigitRow& row, int digits,
                      std::uint32_t back) {
  int x = row.box.x + (row.box.w - host::sdl::DigitRowWidth(row, digits)) / 2;
  int y = row.box.y + (row.box.h - 5 * row.cellH) / 2;
  std::string s;
  for (int i = 0; i < digits; ++i, x += 4 * row.cellW)
    s += ReadDigit(im, x, y, row.cellW, row.cellH, back);
  return s;
}

// The box round every pixel of box that is not back (empty when none).
Box Ink(const ScreenImage& im, const Box& box, std::uint32_t back) {
  int x0 = box.Right(), y0 = box.Bottom(), x1 = box.x, y1 = box.y;
  for (int y = box.y; y < box.Bottom(); ++y)
    for (int x = box.x; x < box.Right(); ++x)
      if (PixelAt(im, x, y) != back) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
      }
  return x1 > x0 ? Box{x0, y0, x1 - x0, y1 - y0} : Box{};
}

class AudienceTest : public qvtest::ScratchTest {};

// The board read back from its picture at three screens' shapes: what the
// program published, its leading minute blank where the page's is, the
// tenths, a monochrome display's digits.
TEST_F(AudienceTest, TheBoardShowsWhatTheProgramPublished) {
  constexpr pc::Byte kTenths = 1 << app::kOptTenths;
  constexpr pc::Byte kCountDown = 1 << app::kOptCountDown;
  struct Case {
    const char* what;
    pc::Byte bits;
    pc::Adapter adapter;
    const char* script;  // from the scoreboard on
    bool minuteBlank;    // the first place of the clock drawn blank
  } cases[] = {
      {"points and periods, tenths", kTenths, pc::Adapter::kVgaColor,
       "hold lshift\nwait 0.6\nrelease lshift\nwait 1\nhold rshift\nwait 0.3\nrelease rshift\n"
       "settle\nkey p\nsettle\nkey p\nsettle\n",
       false},
      {"the clock running, its leading zero blank", 0, pc::Adapter::kVgaColor,
       "key Enter\nwait 12.34\n", true},
      {"a clock set to 1:00, counting down", kCountDown, pc::Adapter::kEgaColor,
       "key F2\nsettle\nkey Left Left Up Esc\nsettle\n", true},
      {"monochrome, points for both", 0, pc::Adapter::kVgaMono,
       "hold lshift\nwait 0.4\nrelease lshift\nwait 1\nhold rshift\nwait 0.4\nrelease rshift\n"
       "settle\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("TOVIK.OPT", TeamOptionFile(c.bits));
    Heard heard;
    qvtest::DriveOptions options;
    options.adapter = c.adapter;
    qvtest::Run run = qvtest::Drive(
        &app::RunQvane, std::string("wait 7\nkey s\nsettle\n") + c.script + "screen\n", options);
    ASSERT_FALSE(heard.boards.empty()) << run;
    const pc::board::Board& board = heard.boards.back();
    EXPECT_TRUE(board.live);
    BoardFace face = FaceOf(board, c.adapter);
    std::string clock = Published(board, "clock");
    for (auto [w, h] : {std::pair{1920, 1080}, {1280, 720}, {1080, 1920}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      BoardLayout l = LayOutBoard(w, h, 5);
      ScreenImage im;
      host::sdl::DrawBoard(face, l, c.adapter, im);
      std::uint32_t back = PixelAt(im, 0, 0);
      std::string drawn = ReadClock(im, l, face.tenths != 0, back);
      EXPECT_EQ(drawn[0] == ' ', c.minuteBlank) << drawn;
      // The minute's tens blank only where the page leaves it blank.
      std::string published = clock.substr(0, 5);
      if (Published(board, "minute-tens-shown") == "false") published[0] = ' ';
      if (clock.size() > 5) published += clock.substr(5, 2);
      EXPECT_EQ(drawn, published);
      auto digits = [](int n) { return n >= 100 ? 3 : 2; };
      auto twoOrThree = [&](int n) {
        std::string s = std::to_string(n);
        return s.size() < 2 ? "0" + s : s;
      };
      EXPECT_EQ(ReadScore(im, l.homeScore, digits(face.home), back), twoOrThree(face.home));
      EXPECT_EQ(ReadScore(im, l.visitorsScore, digits(face.visitors), back),
                twoOrThree(face.visitors));
      EXPECT_EQ(Published(board, "home"), std::to_string(face.home));
      EXPECT_EQ(Published(board, "visitors"), std::to_string(face.visitors));
    }
    if (pc::IsMonochrome(c.adapter)) {
      EXPECT_EQ(face.homeAttr & 0x0F, 0x0F) << "a monochrome board's digits are bright";
    }
  }
}

// At 16:9, 4:3 and portrait, the parts fill the screen inside the margin:
// names at least 7% of the screen's height (in portrait of its width),
// scores 22%, the clock 35%; the period in words; nothing in the margin.
TEST_F(AudienceTest, TheBoardFillsItsScreenInsideTheMargin) {
  pc::board::Board b;
  b.fields = {{"home-name", "EAGLES", pc::board::Kind::kText},
              {"visitors-name", "MOUNTAINEERS", pc::board::Kind::kText},
              {"home", "107", pc::board::Kind::kNumber},
              {"visitors", "88", pc::board::Kind::kNumber},
              {"clock", "12:34.5", pc::board::Kind::kText},
              {"period", "2", pc::board::Kind::kNumber}};
  BoardFace face = FaceOf(b, pc::Adapter::kVgaColor);
  ASSERT_EQ(face.tenths, '5');
  struct Size {
    int w, h, margin;
  } sizes[] = {{1920, 1080, 5}, {1280, 720, 5}, {1024, 768, 5}, {1080, 1920, 5}, {1920, 1080, 10}};
  for (const Size& z : sizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h) + " margin " +
                 std::to_string(z.margin));
    BoardLayout l = LayOutBoard(z.w, z.h, z.margin);
    ScreenImage im;
    host::sdl::DrawBoard(face, l, pc::Adapter::kVgaColor, im);
    std::uint32_t back = PixelAt(im, 0, 0);
    Box all = Ink(im, {0, 0, z.w, z.h}, back);
    EXPECT_GE(all.x, z.w * z.margin / 100);
    EXPECT_GE(all.y, z.h * z.margin / 100);
    EXPECT_LE(all.Right(), z.w - z.w * z.margin / 100);
    EXPECT_LE(all.Bottom(), z.h - z.h * z.margin / 100);
    if (z.margin != 5) continue;
    double screen =
        std::min(z.w, z.h) / 100.0;  // a percent of the height, or in portrait the width
    for (const Box& name : {l.homeName, l.visitorsName})
      EXPECT_GE(Ink(im, name, back).h, 7 * screen) << "a name";
    EXPECT_GE(Ink(im, l.homeScore.box, back).h, 22 * screen) << "home's score";
    EXPECT_GE(Ink(im, l.visitorsScore.box, back).h, 22 * screen) << "visitors' score";
    EXPECT_GE(Ink(im, l.clockRoom, back).h, 35 * screen);
    // Centred, tenths and all.
    const auto& places = l.clockWithTenths;
    EXPECT_LE(std::abs(places.places[0].x + places.tenths.Right() - (l.safe.x + l.safe.Right())),
              4);
    EXPECT_GT(Ink(im, l.period, back).h, 4 * screen) << "the period";
    EXPECT_EQ(host::sdl::PeriodText(face.period), "PERIOD 2");
    EXPECT_EQ(ReadScore(im, l.homeScore, 3, back), "107");
    EXPECT_EQ(ReadScore(im, l.visitorsScore, 2, back), "88");
    EXPECT_EQ(ReadClock(im, l, true, back), "12:34.5");
  }
}

// Drawn part by part, the board is what it is drawn whole; the parts
// redrawn are no more than those that changed.
TEST_F(AudienceTest, AChangeRedrawsOnlyItsPart) {
  pc::board::Board b;
  b.fields = {{"home-name", "LIONS", pc::board::Kind::kText},
              {"clock", "09:59", pc::board::Kind::kText}};
  BoardLayout l = LayOutBoard(1280, 720, 5);
  BoardFace before = FaceOf(b, pc::Adapter::kVgaColor);
  ScreenImage im;
  host::sdl::DrawBoard(before, l, pc::Adapter::kVgaColor, im);
  struct Step {
    const char* field;
    const char* value;
    bool small;  // one clock place
  } steps[] = {{"clock", "09:58", true},   {"home", "3", false},      {"clock", "00:59.9", false},
               {"clock", "00:59.8", true}, {"clock", "01:00", false}, {"main-attr", "31", false},
               {"period", "3", false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.field) + "=" + s.value);
    bool found = false;
    for (auto& f : b.fields)
      if (f.name == s.field) found = (f.value = s.value, true);
    if (!found) b.fields.push_back({s.field, s.value, pc::board::Kind::kText});
    BoardFace after = FaceOf(b, pc::Adapter::kVgaColor);
    host::render::PixelBox box =
        host::sdl::UpdateBoard(before, after, l, pc::Adapter::kVgaColor, im);
    ScreenImage whole;
    host::sdl::DrawBoard(after, l, pc::Adapter::kVgaColor, whole);
    ASSERT_EQ(im.pixels, whole.pixels);
    EXPECT_GT(box.x1, box.x0);
    if (s.small) {
      EXPECT_LE((box.x1 - box.x0) * (box.y1 - box.y0), 1280 * 720 / 20);
    }
    before = after;
  }
}

// Before the first game the board has the scoreboard page's colors, not
// the menus' palette, and the option file's names at 0 to 0; after the
// game the last board stays.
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
  EXPECT_EQ(Published(first, "home-name"), "LIONS");
  EXPECT_EQ(Published(first, "home"), "0");
  EXPECT_EQ(Published(first, "visitors"), "0");
  BoardFace firstFace = FaceOf(first, pc::Adapter::kVgaColor);
  EXPECT_EQ(firstFace.homeName, "LIONS");

  // The configuration's new visitors' name, before the scoreboard opened.
  bool renamed = false;
  const pc::board::Board* live = nullptr;
  for (std::size_t i = 0; i < heard.boards.size(); ++i) {
    if (heard.boards[i].live && !live) live = &heard.boards[i];
    if (live) continue;
    renamed = renamed || Published(heard.boards[i], "visitors-name").rfind("HAWKS", 0) == 0;
  }
  EXPECT_TRUE(renamed) << run;
  ASSERT_NE(live, nullptr) << run;
  // The same colors before the game as in it, and as a board without
  // fields (the window's first picture) has them.
  BoardFace game = FaceOf(*live, pc::Adapter::kVgaColor);
  BoardFace none = FaceOf({}, pc::Adapter::kVgaColor);
  for (const BoardFace* f : {&firstFace, &none}) {
    EXPECT_EQ(f->mainAttr, game.mainAttr);
    EXPECT_EQ(f->homeAttr, game.homeAttr);
    EXPECT_EQ(f->visitorsAttr, game.visitorsAttr);
    EXPECT_EQ(f->lineAttr, game.lineAttr);
    EXPECT_EQ(f->periodAttr, game.periodAttr);
  }

  // Nothing after the scoreboard closed: the last board, with its score.
  ASSERT_GT(heard.atClose, 0u) << run;
  EXPECT_EQ(heard.boards.size(), heard.atClose) << run;
  const pc::board::Board& last = heard.boards.back();
  EXPECT_FALSE(last.live);
  EXPECT_NE(Published(last, "home"), "0");
  EXPECT_EQ(pc::board::Current(), last);
}

TEST_F(AudienceTest, TheBuzzerFlashesTheWholeBoardInNegative) {
  pc::board::Board b;
  b.fields = {{"main-attr", "15", pc::board::Kind::kNumber},
              {"home-attr", "10", pc::board::Kind::kNumber},
              {"home", "7", pc::board::Kind::kNumber}};
  BoardLayout l = LayOutBoard(640, 480, 5);
  ScreenImage plain, negative;
  host::sdl::DrawBoard(FaceOf(b, pc::Adapter::kVgaColor), l, pc::Adapter::kVgaColor, plain);
  negative = plain;
  host::render::Invert(negative);
  std::uint32_t back = PixelAt(plain, 0, 0);
  EXPECT_EQ(ReadScore(negative, l.homeScore, 2, PixelAt(negative, 0, 0)), "07")
      << "the digits are lost in the flash";
  EXPECT_NE(PixelAt(negative, 0, 0), back);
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
