/*
 * Runs the text viewer on files each test writes and checks the screens it shows. View passes
 * viewer::RunViewer a script of keys and screen captures, and the returned Run holds the captured
 * screens and the exit state. TextRow strips the frame from a captured row, so that tests can
 * compare plain file text. SplitLines is tested directly, without a screen.
 */
#include "viewer/viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/driver.h"

namespace {

class ViewerTest : public qvtest::ScratchTest {
 protected:
  // A file of n numbered lines; line 7 is long.
  void WriteNumbered(int n) {
    // The last line ends in CR LF too, and must not count as one line more.
    std::string text;
    for (int i = 1; i <= n; ++i) {
      text += "Line " + std::to_string(i);
      if (i == 7) text += std::string(80, '-') + "END";
      text += "\r\n";
    }
    WriteFile("TEXT.DOC", text);
  }
  qvtest::Run View(const std::string& script, std::vector<std::string> params = {"TEXT.DOC"}) {
    qvtest::DriveOptions options;
    options.params = std::move(params);
    return qvtest::Drive(&viewer::RunViewer, script, options);
  }
  // Text row r of a screen (inside the frame, right blanks cut).
  static std::string TextRow(const qvtest::Screen& s, int r) {
    // Screen row 1 is the frame, hence r + 1, and the substring drops its two sides. On a blank
    // row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
    std::string row = s.RowBytes(r + 1).substr(1, 78);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
};

TEST(ViewerText, SplitsLinesExpandsTabsAndStopsAtCtrlZ) {
  // A tab fills up to the next multiple of 8, so after "ab" it adds 6 blanks. A bare LF ends a
  // line just as CR LF does.
  EXPECT_EQ(viewer::SplitLines("a\r\nb\n\tc\r\nab\td\x1Aignored"),
            (std::vector<std::string>{"a", "b", "        c", "ab      d"}));
  EXPECT_EQ(viewer::SplitLines("last line without end"),
            (std::vector<std::string>{"last line without end"}));
  EXPECT_TRUE(viewer::SplitLines("").empty());
}

TEST_F(ViewerTest, KeysMoveThroughTheFile) {
  WriteNumbered(60);
  struct Case {
    std::string keys;
    std::string firstRow;  // text on the first row inside the frame
  } cases[] = {
      {"", "Line 1"},
      {"Down Down", "Line 3"},
      {"Down Up Up", "Line 1"},
      {"PgDn", "Line 24"},
      {"PgDn PgDn PgDn", "Line 38"},  // the last page: lines 38-60
      {"PgDn PgDn PgUp", "Line 15"},  // from the last page
      {"End", "Line 38"},
      {"End Down", "Line 38"},
      {"End Home", "Line 1"},
  };
  for (const Case& c : cases) {
    std::string script = "settle\n";
    if (!c.keys.empty()) script += "key " + c.keys + "\nsettle\n";
    auto run = View(script + "screen\n");
    ASSERT_FALSE(run.exited) << run;
    EXPECT_EQ(TextRow(run.Last(), 1), c.firstRow) << c.keys << run;
  }
  auto run = View("settle\nkey End\nsettle\nscreen\n");
  EXPECT_TRUE(run.Last().Shows("Line 38-60 of 60")) << run;
  EXPECT_TRUE(run.Last().Row(1).find("TEXT.DOC") != std::string::npos) << run;
}

TEST_F(ViewerTest, ArrowsScrollSidewaysAsFarAsTheLongestLine) {
  WriteNumbered(10);
  auto run = View(
      "settle\nkey Right Right Right\nsettle\nscreen\nkey Right Right Right Right Right "
      "Right Right Right Right Right Right Right Right Right Right Right Right "
      "Right\nsettle\nscreen\nkey Left Home\nsettle\nscreen\n");
  ASSERT_EQ(run.screens.size(), 3u) << run;
  EXPECT_EQ(TextRow(run.screens[0], 1), "e 1");
  // Line 7 is 89 characters: the view stops where its end shows.
  EXPECT_EQ(TextRow(run.screens[1], 7).substr(75), "END") << run;
  // The furthest shift is 89 - 78 = 11 columns. One Left would leave 10, so Home must reset the
  // sideways position too.
  EXPECT_EQ(TextRow(run.screens[2], 1), "Line 1");
}

TEST_F(ViewerTest, EscLeavesAndRestoresTheScreen) {
  WriteNumbered(3);
  auto run = View("settle\nkey x F1 Esc\nsettle\nscreen\n");
  ASSERT_TRUE(run.exited) << run;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.Last().Shows("Line 1")) << run;
  EXPECT_TRUE(run.Last().cursorShown) << "the prompt after the viewer has its cursor";
}

TEST_F(ViewerTest, ALongFileNameIsCutToTheFrame) {
  const std::string name(79, 'N');
  WriteFile(name, "text\r\n");
  auto run = View("settle\nscreen\n", {name});
  const std::string top = run.Last().RowBytes(1);
  // Two corners and a blank beside each leave 76 of the 80 columns for the name.
  EXPECT_EQ(top.substr(0, 3), "\xC9 N") << run;
  EXPECT_EQ(top.substr(77), "N \xBB") << run;
}

TEST_F(ViewerTest, CodePage437TextIsShownAsIs) {
  WriteFile("BOX.DOC", "\xC9\xCD\xBB \xB0\xB1\xB2 \x82t\x82\r\n");
  auto run = View("settle\nscreen\n", {"box.doc"});
  // Row returns UTF-8, where a box character takes several bytes, so the length comes from the
  // expected text itself.
  EXPECT_EQ(run.Last().Row(2).substr(0, std::string("║╔═╗ ░▒▓ été").size()), "║╔═╗ ░▒▓ été") << run;
}

TEST_F(ViewerTest, AMissingFileAsksAndEndsWithItsCode) {
  auto run = View("settle\nscreen\nkey a\nsettle\n", {"NONE.DOC"});
  EXPECT_TRUE(run.screens.at(0).Shows("Error 2, File not found:  (A)bort, (R)etry?")) << run;
  ASSERT_TRUE(run.exited) << run;
  EXPECT_EQ(run.exitCode, 2);
}

TEST_F(ViewerTest, NoFileNamedShowsHowToUseIt) {
  auto run = View("settle\nscreen\nkey Enter\nsettle\n", {});
  EXPECT_TRUE(run.screens.at(0).Shows("TORVELIN QVANE.DOC")) << run;
  ASSERT_TRUE(run.exited) << run;
  EXPECT_EQ(run.exitCode, 1);
}

}  // namespace
