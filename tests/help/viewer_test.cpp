// The help viewer: paging, links and their colors, the way back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/program.h"
#include "help/help.h"
#include "help_files.h"
#include "link_colors.h"
#include "tests/support/driver.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace {

using helptest::HelpLink;
using helptest::Page;
using helptest::Word;

// Screen positions of the viewer window (29, 2)-(76, 21).
constexpr int kTextColumn = 33;  // window column 5
constexpr int kTitleRow = 3;
constexpr int kFirstBodyRow = 5;
constexpr int kBottomRow = 20;
// The field help popup has its indicator one column further right, so the two tests cannot share
// this constant.
constexpr int kIndicatorColumn = 64;  // window column 36

// Pitch in Hz of the viewer's beep, the same for a missing neighbour page as for a key without
// use. The field help popup has a separate pitch for the first.
constexpr unsigned kRefused = 1000;

// column counts from 1, as the screen positions above do; substr counts from 0.
std::string Cut(const std::string& row, int column, int width) {
  return row.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width));
}

class HelpViewerTest : public qvtest::ScratchTest {
 protected:
  // Shows the viewer from page `start` of the file; afterwards `after` holds
  // HelpContext.
  qvtest::Run View(Word start, const std::string& keys) {
    return qvtest::Drive(
        [&, start] {
          ui::InitStrings();
          ui::InitScreen();
          ui::InitWindows();
          // ShowHelp takes its first page from HelpContext and not as an argument, so this must be
          // set before the call.
          help::helpState.HelpContext = start;
          // The tests write the file as QVANE.HXQ. The lower-case name has to find it all the
          // same, since DOS file names ignore case.
          help::ShowHelp("qvane.hxq");
          after = help::helpState.HelpContext;
        },
        keys);
  }
  std::string Title(const qvtest::Screen& s) const {
    return Cut(s.RowBytes(kTitleRow), kTextColumn, 40);
  }
  std::string Body(const qvtest::Screen& s, int line) const {
    return Cut(s.RowBytes(kFirstBodyRow + line - 1), kTextColumn, 40);
  }
  std::string Indicator(const qvtest::Screen& s) const {
    return Cut(s.RowBytes(kBottomRow), kIndicatorColumn, 10);
  }
  // No test starts from this value, so a run that never returns from ShowHelp shows up in the
  // check of after.
  Word after = 0xFFFF;
};

std::vector<unsigned> Hz(const std::vector<qvtest::Tone>& tones) {
  std::vector<unsigned> hz;
  for (const auto& t : tones) hz.push_back(t.hz);
  return hz;
}

TEST_F(HelpViewerTest, PagesAlongPreviousAndNextAndRestoresHelpContext) {
  // The two numbers after the lines are the previous and next page, 0 for none: the chain is 1, 2,
  // 3.
  WriteFile("QVANE.HXQ",
            helptest::File({{1, Page({"Contents", "A long first line of the first page"}, 0, 2)},
                            {2, Page({"Second", "Short"}, 1, 3)},
                            {3, Page({"Third"}, 2, 0)}}));
  // The screens show pages 1, 1, 2, 3, 3 and 2, then the screen after Esc. Sounds are taken at the
  // start, after the refused PgUp and after the three refused keys on page 3, each time only those
  // since the last taking.
  auto run = View(1,
                  "settle\nscreen\nsounds\n"
                  "key PgUp\nsettle\nscreen\nsounds\n"
                  "key PgDn\nsettle\nscreen\n"
                  "key PgDn\nsettle\nscreen\n"
                  "key PgDn Enter a\nsettle\nscreen\nsounds\n"
                  "key PgUp\nsettle\nscreen\n"
                  "key Esc\nsettle\nscreen\n");
  ASSERT_EQ(run.screens.size(), 7u) << run;
  const auto& s = run.screens;
  EXPECT_EQ(Title(s[0]), helptest::Shown("Contents")) << run;
  EXPECT_EQ(Cut(s[0].RowBytes(kBottomRow), kTextColumn, 8), "Esc=Exit");
  EXPECT_EQ(Indicator(s[0]), "      PgDn");
  // PgUp on the first page beeps and changes nothing.
  EXPECT_EQ(Title(s[1]), helptest::Shown("Contents"));
  EXPECT_EQ(Hz(run.sounds[1]), std::vector<unsigned>{kRefused});
  EXPECT_EQ(Title(s[2]), helptest::Shown("Second"));
  // The shorter line covers the longer one before it.
  EXPECT_EQ(Body(s[2], 1), helptest::Shown("Short"));
  EXPECT_EQ(Indicator(s[2]), "PgUp  PgDn");
  EXPECT_EQ(Title(s[3]), helptest::Shown("Third"));
  EXPECT_EQ(Indicator(s[3]), "PgUp      ");
  // No next page, Enter and a letter: three beeps on a page without links.
  EXPECT_EQ(Title(s[4]), helptest::Shown("Third"));
  EXPECT_EQ(Hz(run.sounds[2]), (std::vector<unsigned>{kRefused, kRefused, kRefused}));
  EXPECT_EQ(Title(s[5]), helptest::Shown("Second"));
  // Esc closed the window and gave back the page the caller set.
  EXPECT_FALSE(s[6].Shows("Esc=Exit")) << run;
  EXPECT_TRUE(run.exited);
  // The viewer was closed on page 2, yet HelpContext is back at 1. The field help popup differs
  // here and leaves the page read last.
  EXPECT_EQ(after, 1);
}

TEST_F(HelpViewerTest, APageWithoutNeighboursShowsNoIndicator) {
  WriteFile("QVANE.HXQ", helptest::File({{7, Page({"Alone"})}}));
  // With no neighbours and no links, PgUp, PgDn and F1 are refused one by one, which gives three
  // tones.
  auto run = View(7, "settle\nkey PgUp PgDn F1\nsettle\nscreen\nsounds\nkey Esc\nsettle\n");
  EXPECT_EQ(Indicator(run.Last()), std::string(10, ' ')) << run;
  EXPECT_EQ(Hz(run.sounds.at(0)), (std::vector<unsigned>{kRefused, kRefused, kRefused}));
  EXPECT_EQ(after, 7);
}

// Page 1: three links on body lines 1 and 3; pages 2 to 4 their targets.
std::map<int, Page> LinkedPages() {
  // A link is given as column, body line, length, a 0 and the target page. "one" starts at column
  // 5 of "See one and two here" and "two" at 13, both 3 long. The titles follow the link texts and
  // not the page numbers: link "two" leads to page 3, titled "Page two".
  return {{1, Page({"Links", "See one and two here", "", "Or three"}, 0, 0,
                   {{5, 1, 3, 0, 2}, {13, 1, 3, 0, 3}, {4, 3, 5, 0, 4}})},
          {2, Page({"Page one"}, 0, 3)},
          {3, Page({"Page two"}, 2, 0, {{1, 1, 4, 0, 1}})},
          {4, Page({"Page three"})}};
}

struct LinkCase {
  const char* keys;  // after the page is shown
  int selected;      // link drawn in the status color
};

TEST_F(HelpViewerTest, LinkSelectionMovesAndWraps) {
  WriteFile("QVANE.HXQ", helptest::File(LinkedPages()));
  // Link screen cells: (column, row) of each link's first character.
  const int at[3][2] = {{kTextColumn + 4, kFirstBodyRow},
                        {kTextColumn + 12, kFirstBodyRow},
                        {kTextColumn + 3, kFirstBodyRow + 2}};
  // Each case starts on link 1 of three. Three Space go 2, 3 and round to 1; two Left go round to
  // 3 and on to 2. F1 takes the selection back to link 1, while x and F5 leave it where it is.
  const LinkCase cases[] = {
      {"", 1},        {"Down", 2},      {"Right Right", 3}, {"Space Space Space", 1},
      {"Up", 3},      {"Left Left", 2}, {"End", 3},         {"End Home", 1},
      {"Down F1", 1}, {"Down x", 2},    {"Down F5", 2},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string script = "settle\n";
    // Without keys the line is left out, so the first case checks the page as it opens.
    if (*c.keys) script += std::string("key ") + c.keys + "\nsettle\n";
    script += "attrs\nscreen\nkey Esc\nsettle\n";
    auto run = View(1, script);
    ASSERT_EQ(run.attrs.size(), 1u) << run;
    // n counts from 0 and links from 1. The table holds column then row, and At wants the row
    // first.
    for (int n = 0; n < 3; ++n) {
      const auto attr = run.attrs[0].At(at[n][1], at[n][0]);
      // The selected link in the status color (0x30), the others blue on grey.
      EXPECT_EQ(attr, n + 1 == c.selected ? 0x30 : 0x71) << "link " << n + 1 << run;
    }
    // The text after a link stays in the help color.
    EXPECT_EQ(run.attrs[0].At(kFirstBodyRow, kTextColumn + 7), ui::paletteState.HelpAttr);
    // None of these keys follows a link, so the page must still be the first one.
    EXPECT_EQ(Title(run.Last()), helptest::Shown("Links"));
  }
}

TEST_F(HelpViewerTest, EnterFollowsALinkAndF1Beeps) {
  WriteFile("QVANE.HXQ", helptest::File(LinkedPages()));
  // Down and Enter follow link 2 to page 3, and PgUp goes to page 2, the previous page named in
  // record 3, not back to page 1 where the link was. Page 2 has no links, so the keys after that
  // change nothing.
  auto run = View(1,
                  "settle\nkey F1\nsettle\nsounds\n"
                  "key Down Enter\nsettle\nscreen\n"
                  "key PgUp\nsettle\nscreen\n"
                  "key Enter\nsettle\nscreen\n"
                  "key End Enter\nsettle\nscreen\nsounds\n"
                  "key Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 4u) << run;
  EXPECT_EQ(Hz(run.sounds.at(0)), std::vector<unsigned>{kRefused});
  EXPECT_EQ(Title(run.screens[0]), helptest::Shown("Page two")) << run;
  EXPECT_EQ(Title(run.screens[1]), helptest::Shown("Page one"));
  // Page one has no links: Enter (and End) beep.
  EXPECT_EQ(Title(run.screens[2]), helptest::Shown("Page one"));
  EXPECT_EQ(Title(run.screens[3]), helptest::Shown("Page one"));
  // Enter, then End and Enter: the second taking covers both of the last two key lines.
  EXPECT_EQ(Hz(run.sounds.at(1)), (std::vector<unsigned>{kRefused, kRefused, kRefused}));
  EXPECT_EQ(after, 1);
}

TEST_F(HelpViewerTest, ALinkToPageZeroLeadsNowhere) {
  // The link covers the word "go" and its target is 0. Enter must beep and stay instead of asking
  // for page 0, which as a start page brings up an error message.
  WriteFile("QVANE.HXQ", helptest::File({{1, Page({"Zero", "go"}, 0, 0, {{1, 1, 2, 0, 0}})}}));
  auto run = View(1, "settle\nkey Enter\nsettle\nscreen\nsounds\nkey Esc\nsettle\n");
  EXPECT_EQ(Title(run.Last()), helptest::Shown("Zero")) << run;
  EXPECT_EQ(Hz(run.sounds.at(0)), std::vector<unsigned>{kRefused});
}

// Color sets whose status color is the help window's own: the selected
// link stands out from the window and from the other links all the same.

TEST_F(HelpViewerTest, TheSelectedLinkShowsInEveryColorSet) {
  WriteFile("QVANE.HXQ", helptest::File(LinkedPages()));
  const helptest::LinkColorCase cases[] = {
      {"Default", pc::Adapter::kVgaColor, 1, 0x30, 0x71},
      {"Ocean", pc::Adapter::kVgaColor, 2, 0x17, 0x71},
      {"Black & White", pc::Adapter::kVgaColor, 11, 0x07, 0x71},
      {"monochrome option", pc::Adapter::kVgaColor, 0, 0x07, 0x0F},
      {"monochrome adapter", pc::Adapter::kMda, 0, 0x07, 0x0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t window = 0;
    // View takes no options, so this test calls Drive itself to choose the adapter.
    qvtest::DriveOptions options;
    options.adapter = c.adapter;
    auto run = qvtest::Drive(
        [&] {
          ui::InitStrings();
          ui::InitScreen();
          ui::InitWindows();
          // Comes after InitScreen, because UseColorSet depends on the display found there, and
          // before ShowHelp, which draws in the colors set here.
          window = helptest::UseColorSet(c);
          help::helpState.HelpContext = 1;
          help::ShowHelp("qvane.hxq");
        },
        "settle\nattrs\nkey Esc\nsettle\n", options);
    const auto& a = run.attrs.at(0);
    // Offset 4 is the first letter of link 1, selected on opening, and offset 12 that of link 2.
    // Offset 7 is the blank after "one", which has to keep the window's color.
    EXPECT_EQ(a.At(kFirstBodyRow, kTextColumn + 4), c.selected) << run;
    EXPECT_EQ(a.At(kFirstBodyRow, kTextColumn + 12), c.others);
    EXPECT_EQ(a.At(kFirstBodyRow, kTextColumn + 7), window);
  }
}

TEST_F(HelpViewerTest, ALinkPastItsLineIsDrawnWithinTheWindow) {
  WriteFile(
      "QVANE.HXQ",
      helptest::File({{1, Page({"Wide", "end"}, 0, 0, {{38, 1, 200, 0, 1}, {1, 99, 5, 0, 1}})}}));
  auto run = View(1, "settle\nattrs\nscreen\nkey Esc\nsettle\n");
  const auto& a = run.attrs.at(0);
  EXPECT_EQ(a.At(kFirstBodyRow, kTextColumn + 39), 0x30) << run;
  // The frame after the 40 columns keeps the help color.
  EXPECT_EQ(a.At(kFirstBodyRow, kTextColumn + 40), ui::paletteState.HelpAttr);
  // Offset 43 is screen column 76, the window's right edge.
  EXPECT_EQ(a.At(kFirstBodyRow, kTextColumn + 43), ui::paletteState.HelpAttr);
}

TEST_F(HelpViewerTest, RefusesPageZeroAndAMissingFile) {
  WriteFile("QVANE.HXQ", helptest::File(LinkedPages()));
  // Enter closes the message, and the second screen shows that no viewer window opened behind it.
  auto zero = View(0, "settle\nscreen\nkey Enter\nsettle\nscreen\n");
  EXPECT_TRUE(zero.screens.at(0).Shows("Invalid help page 0")) << zero;
  EXPECT_FALSE(zero.screens.at(1).Shows("Esc=Exit")) << zero;
  EXPECT_EQ(after, 0);
  std::filesystem::remove(Path("QVANE.HXQ"));
  auto missing = View(1, "settle\nscreen\nkey Enter\nsettle\nscreen\n");
  EXPECT_TRUE(missing.screens.at(0).Shows("Help file not found")) << missing;
  // The notice for loading the index must not be on the screen along with the message that the
  // file is missing.
  EXPECT_FALSE(missing.screens.at(0).Shows("Loading Help Table")) << missing;
  EXPECT_FALSE(missing.screens.at(1).Shows("Esc=Exit")) << missing;
  EXPECT_TRUE(missing.exited);
}

TEST_F(HelpViewerTest, APageThatCannotBeReadShowsEmptyAndEscStillLeaves) {
  std::string bytes = helptest::File({{1, Page({"Fine", "text"}, 0, 2)}});
  // Page 2's entry in the index is the four bytes at 4, low byte first: 5000 is written as 88 13
  // 00 00 in hex. Page 1's entry is left as it was, so the viewer opens normally and fails only at
  // PgDn.
  helptest::PutLong(bytes, 4, 5000);  // page 2 lies past the end
  WriteFile("QVANE.HXQ", bytes);
  // PgDn brings the message, Enter closes it, and the second screen is the page that could not be
  // read.
  auto run =
      View(1, "settle\nkey PgDn\nsettle\nscreen\nkey Enter\nsettle\nscreen\nkey Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 2u) << run;
  EXPECT_TRUE(run.screens[0].Shows("Help File Damaged")) << run;
  EXPECT_EQ(Title(run.screens[1]), std::string(40, ' ')) << run;
  EXPECT_EQ(Body(run.screens[1], 1), std::string(40, ' '));
  // The empty page has no neighbours either, so Esc is the way out.
  EXPECT_EQ(Indicator(run.screens[1]), std::string(10, ' '));
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(after, 1);
}

TEST_F(HelpViewerTest, APageAbove100EndsTheProgram) {
  WriteFile("QVANE.HXQ", helptest::File({{1, Page({"Far", "away"}, 0, 0, {{1, 1, 4, 0, 101}})}}));
  // The first Enter follows the link to 101 and brings the message; the second one closes it, and
  // the program ends with exit code 0. Other bad pages only bring a message and leave the caller
  // running.
  auto run = View(1, "settle\nkey Enter\nsettle\nscreen\nkey Enter\nsettle\n");
  EXPECT_TRUE(run.Last().Shows("Invalid help request")) << run;
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0);
}

// The main menu's F1 opens the viewer on page 1 of QVANE.HXQ.
TEST_F(HelpViewerTest, F1InTheMainMenuOpensPageOne) {
  // An option file of 256 bytes, zero but for the three set below. The sound bit is 1 << 4, which
  // is 16.
  std::string options(256, '\0');
  options[3] = 1 << 4;  // sound on
  options[4] = 3;
  options[14] = 1;
  WriteFile("TOVIK.OPT", options);
  WriteFile("QVANE.HXQ", helptest::File({{1, Page({"Help Index"})}, {2, Page({"Other"})}}));
  // This runs the whole program and not just ShowHelp, so the start page comes from the menu. Page
  // 2 is in the file with another title, to show that page 1 was the one chosen.
  auto run = qvtest::Drive(&app::RunQvane,
                           "settle\nkey Enter\nsettle\nkey F1\nsettle\nscreen\n"
                           "key Esc\nsettle\nscreen\n");
  ASSERT_EQ(run.screens.size(), 2u) << run;
  EXPECT_EQ(Title(run.screens[0]), helptest::Shown("Help Index")) << run;
  EXPECT_TRUE(run.screens[1].Shows("MAIN MENU")) << run;
  EXPECT_FALSE(run.screens[1].Shows("Help Index")) << run;
}

}  // namespace
