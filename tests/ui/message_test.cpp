/*
 * Checks message boxes, notices, the title bar and the splash box by comparing copies of video
 * memory taken before, during and after each call. Calls that wait would not return to the test in
 * between, so the host's hooks do the work there: onBlock runs when a key is needed and none is
 * queued, onIdle at each timed wait that a key may end. They take the picture and, where needed,
 * press the key. Time is read from the emulated clock, so durations can be checked closely.
 */
#include "ui/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "tests/support/case_name.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/window.h"
#include "ui/window_palette.h"
#include "ui_fixture.h"

namespace {

using pc::Byte;
using uitest::AttrAt;
using uitest::CharAt;
using uitest::Snapshot;
using uitest::TextAt;

// Whole microseconds in one PC timer tick, about 1/18.2 second.
constexpr std::int64_t kTickMicros = 54925;

using MessageTest = uitest::WindowsTest;

// Gives a text of exact length whose neighbors differ, so a shifted or cut text shows. After z it
// starts over: 27 characters end in "za".
std::string Letters(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// ---- Message box ------------------------------------------------------------

struct BoxCase {
  std::string text;
  int x1, y1, x2, y2;
  std::size_t shown;  // characters of the text in the box
};

class MessageBoxTest : public MessageTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, BoxSizedToTheTextWaitsForAKeyAndCloses) {
  const BoxCase& c = GetParam();
  ui::messageState.MessageBoxAttr = 0x70;
  auto before = Snapshot();
  std::vector<Byte> shown;
  // Takes the picture while the box is open, then presses Enter. Without a key queued here the
  // host would throw StopSignal and the box would never close.
  scope.host.onBlock = [&] {
    shown = Snapshot();
    pc::PushKey(uitest::kEnter);
  };
  ui::MessageBox(c.text);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(CharAt(shown, c.x1, c.y1), 218);
  EXPECT_EQ(CharAt(shown, c.x2, c.y1), 191);
  EXPECT_EQ(CharAt(shown, c.x1, c.y2), 192);
  EXPECT_EQ(CharAt(shown, c.x2, c.y2), 217);
  // Column 0 does not exist: CharAt would read column 80 of the row above instead.
  if (c.x1 > 1) {
    EXPECT_EQ(CharAt(shown, c.x1 - 1, c.y1), CharAt(before, c.x1 - 1, c.y1));
  }
  EXPECT_EQ(CharAt(shown, c.x2 + 1, c.y1), CharAt(before, c.x2 + 1, c.y1));
  EXPECT_EQ(CharAt(shown, c.x1, c.y1 - 1), CharAt(before, c.x1, c.y1 - 1));
  // Reads one cell past the text and expects a blank, which proves that a longer text was really
  // cut at this length.
  EXPECT_EQ(TextAt(shown, c.x1 + 3, c.y1 + 1, static_cast<int>(c.shown) + 1),
            c.text.substr(0, c.shown) + " ");
  EXPECT_EQ(TextAt(shown, c.x1 + 3, c.y1 + 3, 28), "Press any key to continue...");
  EXPECT_EQ(AttrAt(shown, c.x1 + 3, c.y1 + 1), 0x70);
  EXPECT_EQ(scope.host.tones, std::vector<unsigned>{800});
  // Closing has to put back all that the box covered, frame and shadow included.
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(pc::QueuedKeys(), 0);
  EXPECT_EQ(ui::keyboardState.KeyCode, 13);
  EXPECT_EQ(ui::windowState.CurrentWindow, 0);
}

// The 28-character prompt sets the least width, 28 plus 8, so 14, 27 and 28 characters all get
// columns 22 to 57. With 29 the width goes to 38, not 37, as the box grows by one column on both
// sides. Texts shorter than the prompt open on row 5, the others on row 6.
INSTANTIATE_TEST_SUITE_P(
    Lengths, MessageBoxTest,
    ::testing::Values(BoxCase{"No option file", 22, 5, 57, 9, 14},
                      BoxCase{Letters(27), 22, 5, 57, 9, 27},
                      BoxCase{Letters(28), 22, 6, 57, 10, 28},
                      BoxCase{Letters(29), 21, 6, 58, 10, 29},
                      BoxCase{Letters(70), 1, 6, 78, 10, 70},
                      // Longer texts are cut so that the box stays on the screen.
                      BoxCase{Letters(80), 1, 6, 78, 10, 70}),
    qvtest::NamedBy([](const BoxCase& c) { return "Text" + std::to_string(c.text.size()); }));

// The sound switch must silence the tone only; the wait for a key has to stay, or the text would
// be gone before it was read.
TEST_F(MessageTest, MessageBoxIsSilentWithoutSoundButStillWaits) {
  ui::soundState.SoundOn = false;
  bool waited = false;
  scope.host.onBlock = [&] {
    waited = true;
    pc::PushKey(uitest::kEsc);
  };
  ui::MessageBox("No option file");
  EXPECT_TRUE(waited);
  EXPECT_TRUE(scope.host.tones.empty());
  EXPECT_TRUE(ui::keyboardState.EscPressed);
}

// ---- Notices -------------------------------------------------------------------

struct NoticeCase {
  std::string text;
  int x1, x2;
};

class ShowNoticeTest : public MessageTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(ShowNoticeTest, StaysOpenHalfASecondAroundRowThirteen) {
  const NoticeCase& c = GetParam();
  auto before = Snapshot();
  std::int64_t start = scope.host.now;
  ui::ShowNotice(c.text, 0x30);
  // Exact, because the emulated clock moves only when the program waits.
  EXPECT_EQ(scope.host.now - start, 500'000);
  EXPECT_EQ(ui::windowState.CurrentWindow, 1);
  EXPECT_FALSE(pc::CursorShown());
  auto s = Snapshot();
  EXPECT_EQ(CharAt(s, c.x1, 12), 218);
  EXPECT_EQ(CharAt(s, c.x2, 14), 217);
  if (c.x1 > 1) {
    EXPECT_EQ(AttrAt(s, c.x1 - 1, 13), AttrAt(before, c.x1 - 1, 13));
  }
  int n = static_cast<int>(c.text.size());
  // Two blanks left of the text, four right of it, inside the frame.
  EXPECT_EQ(TextAt(s, c.x1, 13, n + 8), "\xB3  " + c.text + "    \xB3");
  EXPECT_EQ(AttrAt(s, c.x1 + 3, 13), 0x30);
  // ShowNotice leaves its window open, so the caller has to close it; only then is the old screen
  // back.
  ui::CloseWindow();
  EXPECT_EQ(Snapshot(), before);
}

// The box is the text plus 8 columns: 23 characters make 31, centered on column 40 as 25 to 55. An
// even width has its extra column on the right, so 22 characters make 26 to 55. At 72 characters
// the box fills the row from 1 to 80.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShowNoticeTest,
    ::testing::Values(NoticeCase{"Saving Configuration...", 25, 55},
                      NoticeCase{Letters(22), 26, 55}, NoticeCase{Letters(1), 36, 44},
                      NoticeCase{Letters(72), 1, 80}),
    qvtest::NamedBy([](const NoticeCase& c) { return "Text" + std::to_string(c.text.size()); }));

TEST_F(MessageTest, NoticeBoxTakesRowAndStyle) {
  ui::consoleState.TextAttr = 0x1E;
  // The row given is that of the text, so the frame runs from row 4 to row 6. The 21 characters
  // plus 8 make 29 columns, 26 to 54, with the text starting in column 29.
  ui::NoticeBox(5, "Loading Help Table...", ui::Frame::kDouble);
  auto s = Snapshot();
  EXPECT_EQ(CharAt(s, 26, 4), 201);
  EXPECT_EQ(CharAt(s, 54, 6), 188);
  EXPECT_EQ(TextAt(s, 29, 5, 21), "Loading Help Table...");
  EXPECT_EQ(pc::QueuedKeys(), 0);
}

// ---- Title bar ------------------------------------------------------------------------

TEST_F(MessageTest, TitleBarOverTheBackdrop) {
  ui::paletteState.MainAttr = 0x1F;
  ui::DrawTitleBar("QVANE", "2.0");
  auto s = Snapshot();
  // The name starts in column 40, and the version, with a v put before it, ends in column 79 so
  // that one blank closes the row: 39 + 5 + 31 + 5 = 80.
  EXPECT_EQ(TextAt(s, 1, 1, 80), std::string(39, ' ') + "QVANE" + std::string(31, ' ') + "v2.0 ");
  for (int x = 1; x <= 80; ++x) ASSERT_EQ(AttrAt(s, x, 1), 0x1F) << x;
  for (int y = 2; y <= 25; ++y) {
    ASSERT_EQ(TextAt(s, 1, y, 80), std::string(80, '\xB0')) << y;
    ASSERT_EQ(AttrAt(s, 80, y), 0x1F);
  }
  // Bar and backdrop are drawn straight on the screen and take no window slot.
  EXPECT_EQ(ui::windowState.CurrentWindow, 0);
}

// ---- Splash -----------------------------------------------------------------------------

const std::string kName = "QVANE";
const std::string kCopyright = "Copyright (C) 1990 Example";  // 26: half 16, columns 24-56

struct SplashCase {
  std::string subtitle, version, label;
  int versionRow, height;  // window-relative row of the version line; box rows
};

class ShowSplashTest : public MessageTest, public ::testing::WithParamInterface<SplashCase> {};

// Turns a row of the box, counted from 1, into screen text: row 1 is screen row 8, and 33
// characters cover columns 24 to 56.
std::string BoxRow(const std::vector<Byte>& s, int windowRow) {
  return TextAt(s, 24, 8 + windowRow - 1, 33);
}
// An empty text counts as not found. find would report it at position 0 of any row, and the check
// for a missing subtitle would fail.
bool Contains(const std::string& row, const std::string& text) {
  return !text.empty() && row.find(text) != std::string::npos;
}

TEST_P(ShowSplashTest, BoxRowsAndWaitForAHundredChanges) {
  const SplashCase& c = GetParam();
  ui::paletteState.MainAttr = 0x1F;
  ui::paletteState.MenuAttr = 0x4F;
  std::vector<Byte> shown;
  // Keeps the first picture only, so the checks see the box as it stands when the wait begins.
  scope.host.onIdle = [&] {
    if (shown.empty()) shown = Snapshot();
  };
  std::int64_t start = scope.host.now;
  ui::ShowSplash(true, kName, c.subtitle, kCopyright, c.version);
  std::int64_t ticks = (scope.host.now - start) / kTickMicros;
  // One tick per change, and the key tests around the loop.
  EXPECT_GE(ticks, 99);
  EXPECT_LE(ticks, 102);
  ASSERT_FALSE(shown.empty());

  // The box: columns 24-56 from row 8 (mid 12 less 4), c.height rows.
  int bottom = 8 + c.height - 1;
  EXPECT_EQ(AttrAt(shown, 24, 8), 0x4F);
  EXPECT_EQ(AttrAt(shown, 56, bottom), 0x4F);
  EXPECT_EQ(AttrAt(shown, 23, 8), 0x1F);
  EXPECT_EQ(AttrAt(shown, 30, 7), 0x1F);
  // Only "not the box color" is asked for here, since the cell below the box may lie in its
  // shadow.
  EXPECT_NE(AttrAt(shown, 30, bottom + 1), 0x4F);
  // The shadow begins one row below the top, so column 57 is still backdrop on row 8 and dark on
  // row 9.
  EXPECT_EQ(AttrAt(shown, 57, 8), 0x1F);
  EXPECT_EQ(AttrAt(shown, 57, 9), 0x07);  // shadow

  EXPECT_TRUE(Contains(BoxRow(shown, 2), kName));
  EXPECT_EQ(Contains(BoxRow(shown, 3), c.subtitle), !c.subtitle.empty());
  EXPECT_TRUE(Contains(BoxRow(shown, c.versionRow), "Version " + c.version));
  EXPECT_TRUE(Contains(BoxRow(shown, c.height - 2), kCopyright));
  EXPECT_TRUE(Contains(BoxRow(shown, c.height - 1), "Reserved"));
  for (int row = 1; row <= c.height; ++row) {
    // The label belongs directly under the version line. Going through all the rows also proves
    // that it appears nowhere else, and not at all for a plain version.
    bool labelRow = !c.label.empty() && row == c.versionRow + 1;
    EXPECT_EQ(Contains(BoxRow(shown, row), "Release") || Contains(BoxRow(shown, row), "ALPHA"),
              labelRow)
        << row;
  }
  if (!c.label.empty()) {
    EXPECT_TRUE(Contains(BoxRow(shown, c.versionRow + 1), c.label));
  }

  // Closed, the backdrop stays.
  auto after = Snapshot();
  EXPECT_EQ(ui::windowState.CurrentWindow, 0);
  EXPECT_EQ(TextAt(after, 1, 10, 80), std::string(80, '\xB0'));
  EXPECT_EQ(AttrAt(after, 40, 10), 0x1F);
}

// The last byte picks the label: in code page 437, E1 stands for beta and E0 for alpha.
const std::string kBeta = "2.0\xE1";
const std::string kAlpha = "2.0\xE0";

// The plain box has 8 rows with the version on row 4. A subtitle adds a row above the version and
// a label one below it, so with both the version is on row 5 of 10.
INSTANTIATE_TEST_SUITE_P(
    Releases, ShowSplashTest,
    ::testing::Values(SplashCase{"Sports Scoreboard", kBeta, "Limited BETA Release", 5, 10},
                      SplashCase{"", kBeta, "Limited BETA Release", 4, 9},
                      SplashCase{"Sports Scoreboard", kAlpha, "ALPHA Development Version", 5, 10},
                      SplashCase{"Sports Scoreboard", "2.0", "", 5, 9},
                      SplashCase{"", "2.0", "", 4, 8}),
    qvtest::NamedBy([](const SplashCase& c) {
      // Test names must be unique within the suite; subtitle and label together tell the five
      // cases apart.
      return std::string(c.subtitle.empty() ? "NoSubtitle " : "Subtitle ") +
             (c.label.empty() ? "Release" : c.label);
    }));

// Without the wait the clock must not move at all, and the backdrop still stays after the box has
// closed.
TEST_F(MessageTest, SplashWithoutWaitClosesAtOnce) {
  bool idled = false;
  scope.host.onIdle = [&] { idled = true; };
  std::int64_t start = scope.host.now;
  ui::ShowSplash(false, kName, "", kCopyright, kBeta);
  EXPECT_FALSE(idled);
  EXPECT_EQ(scope.host.now, start);
  EXPECT_EQ(ui::windowState.CurrentWindow, 0);
  EXPECT_EQ(TextAt(Snapshot(), 1, 10, 80), std::string(80, '\xB0'));
}

TEST_F(MessageTest, KeyDuringSplashEndsItAndIsConsumed) {
  int idles = 0;
  scope.host.onIdle = [&] {
    // Equality makes this press one key only, at the tenth wait; a later wait would not queue
    // another that stays behind.
    if (++idles == 10) pc::PushKey(uitest::Char('x'));
  };
  std::int64_t start = scope.host.now;
  ui::ShowSplash(true, kName, "", kCopyright, kBeta);
  // Ten waits of about a tick each come well before 15, while an uninterrupted splash takes about
  // 100.
  EXPECT_LT((scope.host.now - start) / kTickMicros, 15);
  EXPECT_EQ(pc::QueuedKeys(), 0);
  EXPECT_EQ(ui::keyboardState.KeyCode, 'x');
  EXPECT_TRUE(pc::CursorShown());
}

}  // namespace
