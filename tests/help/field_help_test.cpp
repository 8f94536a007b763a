// The field help popup: numbering across the fields of a form page,
// continued pages, fields without help, inline links.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "forms/field_help.h"
#include "forms/form.h"
#include "help/help.h"
#include "help_files.h"
#include "link_colors.h"
#include "tests/support/driver.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace {

using forms::FieldDef;
using forms::InlineLink;
using helptest::Page;
using helptest::Word;

// ---- Inline links -----------------------------------------------------------

TEST(InlineLinkTest, MarksBecomeTheirTextAndTheLinksAreListed) {
  // The first number of an expected link is the column of its text in the shown line, counted from
  // 1, plus 4, which makes it a window column. "the clock" starts at column 5 of "See the clock
  // now" and is listed at 9; the marks of "[a|1][b|22]" come out at 5 and 6. The second number is
  // the line passed to TakeInlineLinks, here 7. A target that is no number, or is 99999, is listed
  // as 0, and a mark that is never closed stays in the line as typed.
  struct Case {
    std::string line, shown;
    std::vector<InlineLink> links;
  } cases[] = {
      {"See [the clock|5] now", "See the clock now", {{9, 7, "the clock", 5}}},
      {"[a|1][b|22]", "ab", {{5, 7, "a", 1}, {6, 7, "b", 22}}},
      // Longer than 20: shown whole, listed with its first 20 characters.
      {"x [twenty-one characters|3]",
       "x twenty-one characters",
       {{7, 7, "twenty-one character", 3}}},
      {"no links | here ]", "no links | here ]", {}},
      {"[open only", "[open only", {}},
      {"[open|no close", "[open|no close", {}},
      {"[x|page]", "x", {{5, 7, "x", 0}}},
      {"[x|99999]", "x", {{5, 7, "x", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // TakeInlineLinks adds to the vector it is given, so each case needs an empty one.
    std::vector<InlineLink> links;
    EXPECT_EQ(forms::TakeInlineLinks(c.line, 7, links), c.shown);
    EXPECT_EQ(links, c.links);
  }
}

TEST(InlineLinkTest, TheTableHoldsThirtyLinks) {
  // One vector goes through all eight calls: the limit is on the whole table, not on a line.
  std::vector<InlineLink> links;
  std::string shown;
  for (int line = 0; line < 8; ++line)
    shown += forms::TakeInlineLinks("[a|1][b|2][c|3][d|4]", 4, links);
  // Links past the thirtieth are shown, but not listed.
  EXPECT_EQ(shown, "abcdabcdabcdabcdabcdabcdabcdabcd");
  // Eight lines of four marks make 32 links. Seven lines give 28, so the thirtieth is the second
  // mark of the eighth line, b with target 2; c and d of that line find no room.
  ASSERT_EQ(links.size(), 30u);
  EXPECT_EQ(links.back().Target, 2);
}

// ---- The popup --------------------------------------------------------------

// Screen positions of the popup window (29, 2)-(76, 21).
constexpr int kTextColumn = 33;
constexpr int kHeadingRow = 3;
constexpr int kFirstBodyRow = 5;
constexpr int kBottomRow = 20;
// Ten cells from here, 65 to 74, hold PgUp and PgDn with two blanks between them. A direction with
// no page leaves its four cells blank.
constexpr int kIndicatorColumn = 65;

// Pitch in Hz when PgUp or PgDn finds no further page. A key the popup has no use for sounds
// kRefused instead, so the tests can tell the two apart.
constexpr unsigned kNoFurther = 800;
constexpr unsigned kRefused = 1000;

// A HelpTopic of 0 makes a field without help. The ItemNumber is 1 in each record, so the tests
// tell fields apart by label and by place in the vector.
FieldDef Field(const std::string& label, std::int16_t topic, std::int16_t page = 1,
               std::int16_t type = 8) {
  FieldDef f;
  f.ItemNumber = 1;
  f.Label = label;
  f.FieldType = type;
  f.Page = page;
  f.HelpTopic = topic;
  return f;
}

// The configuration form's seven fields and help topics, and a zero record.
std::vector<FieldDef> ConfigurationFields() {
  // The topics are out of order on purpose of the numbering tests: paging by topic number instead
  // of by field would show the wrong labels. The empty record ends the list and is not counted:
  // Popup sets FieldCount to the size less one, 7 here.
  return {Field("Scoring Sensitivity", 43),    Field("Decrement Clock", 44),
          Field("Use Monochrome Display", 45), Field("Use 43/50 Line Display", 47),
          Field("Use Millisecond", 42),        Field("Visitor Team Name", 46),
          Field("Home Team Name", 48),         FieldDef{}};
}

// One page of help for each topic 42 to 48.
std::map<int, Page> OnePageEach() {
  std::map<int, Page> pages;
  for (int topic = 42; topic <= 48; ++topic) {
    pages[topic] = Page({"Topic " + std::to_string(topic), "replaced by the label",
                         "Help of topic " + std::to_string(topic)});
  }
  return pages;
}

// Columns count from 1, substr from 0. A row that ends within the width gives a shorter string,
// which then differs from a padded text; a row that ends before the column makes substr throw.
std::string Cut(const std::string& row, int column, int width) {
  return row.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width));
}

// Keeps the pitches in the order recorded, so a comparison checks which beeps came and how many.
std::vector<unsigned> Hz(const std::vector<qvtest::Tone>& tones) {
  std::vector<unsigned> hz;
  for (const auto& t : tones) hz.push_back(t.hz);
  return hz;
}

// Popup runs the program side inside Drive and stores context and windowAfter once ShowFieldHelp
// has returned. Because windowAfter starts at -1, a first run that never comes back cannot pass
// for one that left window 0 current. A test that needs its own colors or adapter sets colors and
// options before it calls Popup.
class FieldHelpTest : public qvtest::ScratchTest {
 protected:
  // F1 on record `current` (1-based) of the fields, all on form page 1.
  qvtest::Run Popup(std::vector<FieldDef> fields, Word current, const std::string& script) {
    return qvtest::Drive(
        [&, fields, current] {
          ui::InitStrings();
          ui::InitScreen();
          ui::InitWindows();
          // The color set has to wait until here: UseColorSet looks at ColorDisplay, which needs
          // the screen set up, and the popup must open after the change to be drawn in the new
          // colors.
          if (colors) colors();
          help::helpState.HelpFileName = "QVANE.HXQ";
          forms::formState.FieldCount = static_cast<Word>(fields.size() - 1);
          forms::formState.CurrentPage = 1;
          forms::formState.TopRecord = 1;
          // The current record is TopRecord plus FieldOffset: with TopRecord at 1, record 3 needs
          // an offset of 2.
          forms::formState.FieldOffset = static_cast<Word>(current - 1);
          forms::ShowFieldHelp(fields);
          context = help::helpState.HelpContext;
          windowAfter = ui::windowState.CurrentWindow;
        },
        script, options);
  }
  static std::string Heading(const qvtest::Screen& s) {
    return Cut(s.RowBytes(kHeadingRow), kTextColumn, 40);
  }
  static std::string Body(const qvtest::Screen& s, int line) {
    return Cut(s.RowBytes(kFirstBodyRow + line - 1), kTextColumn, 40);
  }
  static std::string Indicator(const qvtest::Screen& s) {
    return Cut(s.RowBytes(kBottomRow), kIndicatorColumn, 10);
  }
  Word context = 0;
  int windowAfter = -1;
  std::function<void()> colors;  // sets the colors after start-up
  qvtest::DriveOptions options;
};

// Fills the gap to the 40 columns of the heading: "Help " and "Page 3 of 7" take 5 and 11
// characters and leave 24 blanks. The two parts together must not exceed 40, or the unsigned
// subtraction wraps to a huge count.
std::string HeadingOf(const std::string& left, const std::string& right) {
  return left + std::string(40 - left.size() - right.size(), ' ') + right;
}

TEST_F(FieldHelpTest, NumbersThePagesOfTheWholeFormPage) {
  WriteFile("QVANE.HXQ", helptest::File(OnePageEach()));
  // Seven fields with one page each make seven pages, and the popup opens on record 3's. The
  // script goes to 4, on by three to 7 and tries one more, then back by six to 1 and tries one
  // more again. Keys on one line are not captured in between, only the page they end on.
  auto run = Popup(ConfigurationFields(), 3,
                   "settle\nscreen\n"
                   "key PgDn\nsettle\nscreen\n"
                   "key PgDn PgDn PgDn\nsettle\nscreen\nsounds\n"
                   "key PgDn\nsettle\nsounds\n"
                   "key PgUp PgUp PgUp PgUp PgUp PgUp\nsettle\nscreen\nsounds\n"
                   "key PgUp\nsettle\nsounds\n"
                   "key Esc\nsettle\nscreen\n");
  ASSERT_EQ(run.screens.size(), 5u) << run;
  const auto& s = run.screens;
  EXPECT_EQ(Heading(s[0]), HeadingOf("Help ", "Page 3 of 7")) << run;
  EXPECT_EQ(Body(s[0], 1), helptest::Shown("Use Monochrome Display"));
  EXPECT_EQ(Body(s[0], 2), helptest::Shown("Help of topic 45"));
  EXPECT_EQ(Cut(s[0].RowBytes(kBottomRow), kTextColumn, 8), "Esc=Exit");
  EXPECT_EQ(Indicator(s[0]), "PgUp  PgDn");
  EXPECT_EQ(Heading(s[1]), HeadingOf("Help ", "Page 4 of 7"));
  EXPECT_EQ(Body(s[1], 1), helptest::Shown("Use 43/50 Line Display"));
  EXPECT_EQ(Body(s[1], 2), helptest::Shown("Help of topic 47"));
  EXPECT_EQ(Heading(s[2]), HeadingOf("Help ", "Page 7 of 7"));
  EXPECT_EQ(Body(s[2], 1), helptest::Shown("Home Team Name"));
  EXPECT_EQ(Indicator(s[2]), "PgUp      ");
  // Each "sounds" in the script gives the tones since the one before it. Entry 0 covers the silent
  // moves up to page 7 and entry 1 the PgDn past it; entry 3 therefore holds one tone and not two.
  EXPECT_TRUE(run.sounds.at(0).empty());
  EXPECT_EQ(Hz(run.sounds.at(1)), std::vector<unsigned>{kNoFurther});
  EXPECT_EQ(Heading(s[3]), HeadingOf("Help ", "Page 1 of 7"));
  EXPECT_EQ(Body(s[3], 1), helptest::Shown("Scoring Sensitivity"));
  EXPECT_EQ(Indicator(s[3]), "      PgDn");
  EXPECT_EQ(Hz(run.sounds.at(3)), std::vector<unsigned>{kNoFurther});
  // Esc closed the popup; HelpContext holds the page read last.
  EXPECT_FALSE(s[4].Shows("Esc=Exit")) << run;
  // 43 is the topic of the first field, where paging ended. The popup opened on topic 45 and does
  // not put that back.
  EXPECT_EQ(context, 43);
  EXPECT_EQ(windowAfter, 0);
}

TEST_F(FieldHelpTest, AContinuedFieldShowsMoreAndContinued) {
  auto pages = OnePageEach();
  pages[44].next = 45;  // Decrement Clock goes on at 45...
  pages[45] = Page({"More", "", "Second page of 44"}, 44, 0);
  pages[46].next = 47;  // ...and so does the visitor name, past 47.
  pages[47] = Page({"More", "", "Second page of 46"}, 46, 0);
  WriteFile("QVANE.HXQ", helptest::File(pages));
  // Only the first, second and sixth fields have help here.
  auto fields = ConfigurationFields();
  // Records 45 and 47 are second pages now, so the third and fourth fields, whose topics they
  // were, give them up. What is left is one page for the first field and two each for the second
  // and sixth: page 1, pages 2 and 3, pages 4 and 5.
  fields[2].HelpTopic = 0;
  fields[3].HelpTopic = 0;
  fields[4].HelpTopic = 0;
  fields[6].HelpTopic = 0;
  // Opens on page 2, the first of the second field, then stops at 3, 2, 5 and 3. The step from 3
  // to 4 passes over three fields without help.
  auto run = Popup(fields, 2,
                   "settle\nscreen\n"
                   "key PgDn\nsettle\nscreen\n"
                   "key PgUp\nsettle\nscreen\n"
                   "key PgDn PgDn PgDn\nsettle\nscreen\n"
                   "key PgUp PgUp\nsettle\nscreen\nkey Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 5u) << run;
  const auto& s = run.screens;
  // \x19 is the down arrow of the PC character set. A hex escape takes in every hex digit that
  // follows it, and ends here because the parenthesis is not one.
  EXPECT_EQ(Heading(s[0]), HeadingOf("Help   (more \x19)", "Page 2 of 5")) << run;
  EXPECT_EQ(Body(s[0], 1), helptest::Shown("Decrement Clock"));
  EXPECT_EQ(Heading(s[1]), HeadingOf("Help   (continued)", "Page 3 of 5"));
  // The label replaces the first body line on every page of the field.
  EXPECT_EQ(Body(s[1], 1), helptest::Shown("Decrement Clock"));
  EXPECT_EQ(Body(s[1], 2), helptest::Shown("Second page of 44"));
  // PgUp on the second page stays with the field.
  EXPECT_EQ(Heading(s[2]), HeadingOf("Help   (more \x19)", "Page 2 of 5"));
  // On to the sixth field's second page, the last.
  EXPECT_EQ(Heading(s[3]), HeadingOf("Help   (continued)", "Page 5 of 5"));
  EXPECT_EQ(Body(s[3], 1), helptest::Shown("Visitor Team Name"));
  EXPECT_EQ(Indicator(s[3]), "PgUp      ");
  // Back over it to the end of the second field's help.
  EXPECT_EQ(Heading(s[4]), HeadingOf("Help   (continued)", "Page 3 of 5"));
  EXPECT_EQ(Body(s[4], 2), helptest::Shown("Second page of 44"));
}

TEST_F(FieldHelpTest, AFieldWithoutHelpShowsTheNearestEarlierFieldsHelp) {
  WriteFile("QVANE.HXQ", helptest::File(OnePageEach()));
  auto fields = ConfigurationFields();
  // The fields with help are now 1, 2, 3, 6 and 7. Record 5 falls back past 4 to record 3, which
  // is the third page of five.
  fields[3].HelpTopic = 0;
  fields[4].HelpTopic = 0;
  auto none = fields;
  for (auto& f : none) f.HelpTopic = 0;
  struct Case {
    std::vector<FieldDef> fields;
    Word current;
    std::string heading, label;  // empty: a message box instead
  } cases[] = {
      {fields, 5, HeadingOf("Help ", "Page 3 of 5"), "Use Monochrome Display"},
      // Before every field with help: the first of them.
      {[&] {
         // Changes a copy, so that only 3, 6 and 7 keep their help. Record 1 has no field before
         // it, and the popup goes forward to record 3, page 1 of 3.
         auto f = fields;
         f[0].HelpTopic = 0;
         f[1].HelpTopic = 0;
         return f;
       }(),
       1, HeadingOf("Help ", "Page 1 of 3"), "Use Monochrome Display"},
      {none, 3, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    // Esc closes the popup and the message box alike, so one script serves all the cases.
    auto run = Popup(c.fields, c.current, "settle\nscreen\nkey Esc\nsettle\nscreen\n");
    ASSERT_EQ(run.screens.size(), 2u) << run;
    if (c.heading.empty()) {
      EXPECT_TRUE(run.screens[0].Shows("No help for this page")) << run;
    } else {
      EXPECT_EQ(Heading(run.screens[0]), c.heading) << run;
      EXPECT_EQ(Body(run.screens[0], 1), helptest::Shown(c.label));
    }
    EXPECT_FALSE(run.screens[1].Shows("Esc=Exit")) << run;
    EXPECT_EQ(windowAfter, 0);
  }
}

// Where the status color is the popup's own (the monochrome set, Ocean,
// Black & White), the selected link is shown reversed instead.
TEST_F(FieldHelpTest, TheSelectedLinkShowsInEveryColorSet) {
  auto pages = OnePageEach();
  pages[43] = Page({"Sensitivity", "", "See [Scoring|7] and", "[the clock|5]."});
  WriteFile("QVANE.HXQ", helptest::File(pages));
  // In an attribute the high hex digit is the background and the low one the text: 0x30 is black
  // on cyan, 0x3F bright white on cyan, 0x17 light grey on blue, 0x07 light grey on black.
  const helptest::LinkColorCase cases[] = {
      {"Default", pc::Adapter::kVgaColor, 1, 0x30, 0x3F},
      {"Ocean", pc::Adapter::kVgaColor, 2, 0x17, 0x3F},
      {"Black & White", pc::Adapter::kVgaColor, 11, 0x07, 0x3F},
      {"monochrome option", pc::Adapter::kVgaColor, 0, 0x07, 0x0F},
      {"monochrome adapter", pc::Adapter::kMda, 0, 0x07, 0x0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    options.adapter = c.adapter;
    std::uint8_t window = 0;
    // Popup calls this after start-up. It writes to this pass's window variable, so it must be
    // replaced, as the next pass does, before Popup runs again.
    colors = [&] { window = helptest::UseColorSet(c); };
    auto run = Popup(ConfigurationFields(), 1, "settle\nattrs\nkey Esc\nsettle\n");
    const auto& a = run.attrs.at(0);
    // "See " puts the S of Scoring at offset 4. Its seven letters end at offset 10, and offset 11
    // is the blank after it, which must keep the popup's own color.
    EXPECT_EQ(a.At(kFirstBodyRow + 1, kTextColumn + 4), c.selected) << run;
    EXPECT_EQ(a.At(kFirstBodyRow + 2, kTextColumn), c.others);
    EXPECT_EQ(a.At(kFirstBodyRow + 1, kTextColumn + 11), window);
  }
}

TEST_F(FieldHelpTest, InlineLinksAreShownSelectedAndFollowed) {
  auto pages = OnePageEach();
  pages[43] = Page({"Sensitivity", "", "See [Scoring|7] and", "[the clock|5]."});
  // Pages 4, 5 and 6 are a chain that no field points to. Once a link has led to page 5, PgUp and
  // PgDn have to follow this chain and not the fields of the form.
  pages[5] = Page({"The Clock", "Clock page", "Back to [the index|1]"}, 4, 6);
  pages[6] = Page({"Setting", "Setting page"}, 5, 0);
  pages[4] = Page({"Before", "Page four"}, 0, 5);
  pages[7] = Page({"Scoring", "Scoring page"});
  WriteFile("QVANE.HXQ", helptest::File(pages));
  // Down selects link 2 and the next Down link 1 again, where F1 finds it. Down and Enter then
  // follow link 2 to page 5, PgDn goes to 6 and two PgUp to 4, where the last PgUp has no previous
  // page to go to.
  auto run = Popup(ConfigurationFields(), 1,
                   "settle\nscreen\nattrs\n"
                   "key Down\nsettle\nattrs\n"
                   "key Down x\nsettle\nattrs\nsounds\n"
                   "key F1\nsettle\nsounds\n"
                   "key Down Enter\nsettle\nscreen\n"
                   "key PgDn\nsettle\nscreen\n"
                   "key PgUp PgUp\nsettle\nscreen\n"
                   "key PgUp\nsettle\nsounds\n"
                   "key Esc\nsettle\nscreen\n");
  ASSERT_EQ(run.screens.size(), 5u) << run;
  const auto& s = run.screens;
  // The marks are gone and the rest of the line closes up.
  EXPECT_EQ(Body(s[0], 2), helptest::Shown("See Scoring and")) << run;
  EXPECT_EQ(Body(s[0], 3), helptest::Shown("the clock."));
  // Column first, then row; At takes the row first, hence the swapped indexes below.
  const int first[2] = {kTextColumn + 4, kFirstBodyRow + 1};
  const int second[2] = {kTextColumn, kFirstBodyRow + 2};
  // Selected in the status color, the other bright white on cyan.
  EXPECT_EQ(run.attrs[0].At(first[1], first[0]), 0x30);
  EXPECT_EQ(run.attrs[0].At(second[1], second[0]), 0x3F);
  EXPECT_EQ(run.attrs[0].At(first[1], first[0] + 7), ui::paletteState.HelpAttr);
  EXPECT_EQ(run.attrs[1].At(first[1], first[0]), 0x3F);
  EXPECT_EQ(run.attrs[1].At(second[1], second[0]), 0x30);
  // Down wraps to link 1; a letter does nothing in the link loop.
  EXPECT_EQ(run.attrs[2].At(first[1], first[0]), 0x30);
  EXPECT_TRUE(run.sounds.at(0).empty());
  // F1 leaves the links and beeps.
  EXPECT_EQ(Hz(run.sounds.at(1)), std::vector<unsigned>{kRefused});
  // Enter on the second link shows page 5 under the heading "Help".
  EXPECT_EQ(Heading(s[1]), helptest::Shown("Help"));
  // The page's own first line is shown, not the label: a page reached by a link belongs to no
  // field.
  EXPECT_EQ(Body(s[1], 1), helptest::Shown("Clock page"));
  EXPECT_EQ(Body(s[1], 2), helptest::Shown("Back to the index"));
  EXPECT_EQ(Indicator(s[1]), "PgUp  PgDn");
  // Its own neighbours: on to 6, back to 5 and 4, then no further.
  EXPECT_EQ(Body(s[2], 1), helptest::Shown("Setting page"));
  EXPECT_EQ(Indicator(s[2]), "PgUp      ");
  EXPECT_EQ(Body(s[3], 1), helptest::Shown("Page four"));
  // A single tone since F1's, so following the link and paging to 6, 5 and 4 made no sound.
  EXPECT_EQ(Hz(run.sounds.at(2)), std::vector<unsigned>{kNoFurther});
  EXPECT_FALSE(s[4].Shows("Esc=Exit")) << run;
  EXPECT_EQ(context, 4);
}

TEST_F(FieldHelpTest, FieldsFarApartOnOnePageAreCounted) {
  // 150 fields on one form page; the first and the last have help.
  std::vector<FieldDef> fields;
  // Topic 0 leaves all 150 without help at first. With the first and last given a topic there are
  // two pages, and one PgDn or PgUp has to cross the 148 fields between them.
  for (int i = 1; i <= 150; ++i) fields.push_back(Field("Field " + std::to_string(i), 0));
  fields.front().HelpTopic = 42;
  fields.back().HelpTopic = 43;
  fields.push_back(FieldDef{});
  WriteFile("QVANE.HXQ", helptest::File(OnePageEach()));
  auto run = Popup(fields, 1,
                   "settle\nkey PgDn\nsettle\nscreen\nkey PgUp\nsettle\nscreen\nkey Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 2u) << run;
  EXPECT_EQ(Heading(run.screens[0]), HeadingOf("Help ", "Page 2 of 2")) << run;
  EXPECT_EQ(Body(run.screens[0], 1), helptest::Shown("Field 150"));
  EXPECT_EQ(Heading(run.screens[1]), HeadingOf("Help ", "Page 1 of 2"));
}

TEST_F(FieldHelpTest, OtherKeysBeepAndAFailedReadEndsThePopup) {
  WriteFile("QVANE.HXQ", helptest::File(OnePageEach()));
  auto keys =
      Popup(ConfigurationFields(), 2, "settle\nkey Enter F1 a\nsettle\nsounds\nkey Esc\nsettle\n");
  // One beep for each key on a page without links, where the x among links was silent. The outer
  // parentheses keep the commas of the list from splitting the macro's arguments.
  EXPECT_EQ(Hz(keys.sounds.at(0)), (std::vector<unsigned>{kRefused, kRefused, kRefused})) << keys;
  // Without the file: the open's messages, then the read's, then back.
  std::filesystem::remove(Path("QVANE.HXQ"));
  // A and Enter get past the open's messages, and the second A answers for the read. The first
  // screen is taken then, and the last Enter closes what it shows.
  auto missing = Popup(ConfigurationFields(), 2,
                       "settle\nkey A\nsettle\nkey Enter\nsettle\nkey A\nsettle\nscreen\n"
                       "key Enter\nsettle\nscreen\n");
  ASSERT_EQ(missing.screens.size(), 2u) << missing;
  EXPECT_TRUE(missing.screens[0].Shows("Help file not found")) << missing;
  EXPECT_FALSE(missing.screens[1].Shows("Reading help")) << missing;
  // The script has no Esc: the popup came back by itself after the failed read.
  EXPECT_TRUE(missing.exited);
  EXPECT_EQ(windowAfter, 0);
}

}  // namespace
