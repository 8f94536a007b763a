// The form engine on the test fixture: layout, the page indicator, moving
// between fields, screens and pages, and the Insert key of the form loop.
#include <gtest/gtest.h>

#include <string>

#include "forms/editor.h"
#include "forms/form.h"
#include "tests/forms/form_fixture.h"
#include "tests/support/driver.h"
#include "ui/window_palette.h"

namespace {

using formtest::Form;
using formtest::SampleForm;
using qvtest::Drive;
using qvtest::Screen;

constexpr qvtest::Tone kEndBeep{800, 50};

std::string At(const Screen& s, int row, int column, int n) {
  std::string bytes = s.RowBytes(row);
  if (static_cast<std::size_t>(column - 1) >= bytes.size()) return {};
  return bytes.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(n));
}

// Text of a row before the value column (the value starts at column 36).
std::string Head(const Screen& s, int row) { return At(s, row, 1, formtest::kValueColumn - 1); }

qvtest::Run EditSample(Form& form, const std::string& script,
                       const qvtest::DriveOptions& options = {}, bool extendedLines = false) {
  return Drive(
      [&] {
        formtest::StartModules(extendedLines);
        form.Edit();
      },
      script, options);
}

TEST(FormLayout, BarsPrefixesLeadersAndValues) {
  Form form = SampleForm();
  qvtest::Run run = EditSample(form, "settle\nscreen\nkey Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 1u) << run;
  const Screen& s = run.screens[0];
  EXPECT_EQ(At(s, 1, 1, 21), "    Station Settings ") << run;
  EXPECT_EQ(At(s, 1, 57, 6), "      ") << run;
  EXPECT_EQ(At(s, 1, 65, 13), "Page  1 of  4") << run;
  // A text row: its label alone, no leader.
  EXPECT_EQ(Head(s, 4), "Station" + std::string(28, ' ')) << run;
  EXPECT_EQ(Head(s, 5), "    Station Name  . . . . . . . .  ") << run;
  EXPECT_EQ(At(s, 5, 36, 7), "Main St") << run;
  EXPECT_EQ(Head(s, 6), "    Line Count  . . . . . . . . .  ") << run;
  EXPECT_EQ(At(s, 6, 36, 3), "12 ") << run;
  EXPECT_EQ(Head(s, 7), "   *Night Service . . . . . . . .  ") << run;
  EXPECT_EQ(At(s, 7, 36, 3), "YES") << run;
  EXPECT_EQ(Head(s, 8), "    Site Code . . . . . . . . . .  ") << run;
  EXPECT_EQ(At(s, 8, 36, 4), "AB12") << run;
  EXPECT_EQ(Head(s, 9), "     Trunk Limit  . . . . . . . .  ") << run;
  EXPECT_EQ(At(s, 9, 36, 3), "300") << run;
  // Row 7 of the page is empty; row 8 lands on screen row 11.
  EXPECT_EQ(s.Row(10), std::string(80, ' ')) << run;
  EXPECT_EQ(Head(s, 11), "Opening Hour  . . . . . . . . . .  ") << run;
  EXPECT_EQ(At(s, 11, 36, 5), "07:00") << run;
  EXPECT_EQ(At(s, 25, 1, 22), "    Esc=Exit  F1=Help ") << run;
  EXPECT_EQ(At(s, 25, 68, 4), "    ") << run;
  EXPECT_EQ(At(s, 25, 74, 4), "PgDn") << run;
  // The text row is never current: editing starts on the station name.
  EXPECT_EQ(s.row, 5) << run;
  EXPECT_EQ(s.column, 36) << run;
}

TEST(FormLayout, PageIndicatorRoundsAndAligns) {
  struct Case {
    int firstScreen, screens, topOffset, total;
    const char* indicator;
    bool pgUp, pgDn;
  } cases[] = {
      {1, 1, 0, 1, "Page  1 of  1", false, false},
      {1, 3, 8, 3, "Page  1 of  3", true, true},    // 8/18 rounds down
      {1, 3, 9, 3, "Page  2 of  3", true, true},    // 9/18 = 0.5 rounds up
      {1, 3, 36, 3, "Page  3 of  3", true, false},  // the page's last screen
      {12, 1, 0, 15, "Page 12 of 15", false, false},
      {200, 3, 18, 250, "Page 201 of 250", true, true},
  };
  for (const Case& c : cases) {
    Form form;
    for (int r = 1; r <= 54; ++r) {
      form.fields.push_back(formtest::Field(1, "Row " + std::to_string(r), 0, formtest::kNumber, 9,
                                            1, static_cast<std::int16_t>(r)));
    }
    form.fields.push_back({});
    form.pageCount = 1;
    form.screenTotal = static_cast<pc::Byte>(c.total);
    form.pages[1] = {"ROWS", static_cast<pc::Byte>(c.firstScreen), static_cast<pc::Byte>(c.screens),
                     0, 0};
    qvtest::Run run = Drive(
        [&] {
          formtest::StartModules();
          form.Install();
          forms::formState.TopOffset = static_cast<pc::Word>(c.topOffset);
          forms::formState.TopRecord = static_cast<pc::Word>(1 + c.topOffset);
          forms::DrawFormScreen(form.values, form.Records(), form.pages);
        },
        "settle\nscreen\n");
    const Screen& s = run.Last();
    std::string text = c.indicator;
    EXPECT_EQ(At(s, 1, 65, static_cast<int>(text.size()) + 1), text + " ") << text << run;
    EXPECT_EQ(At(s, 25, 68, 4), c.pgUp ? "PgUp" : "    ") << text << run;
    EXPECT_EQ(At(s, 25, 74, 4), c.pgDn ? "PgDn" : "    ") << text << run;
    // The screen starts at the record scrolled to, on the row its own row
    // maps to.
    std::string first = "    Row " + std::to_string(c.topOffset + 1) + " ";
    int row = c.topOffset % 19 + 4;
    EXPECT_EQ(At(s, row, 1, static_cast<int>(first.size())), first) << text << run;
  }
}

TEST(FormNavigation, PgUpAndPgDnAcrossScreensAndPages) {
  Form form = SampleForm();
  qvtest::Run run = EditSample(form,
                               "settle\n"
                               "key PgDn\nsettle\nscreen\n"  // page 2, first screen
                               "key PgDn\nsettle\nscreen\n"  // page 2, second screen
                               "key PgDn\nsettle\nscreen\n"  // page 3
                               "sounds\nkey PgDn\nsettle\nsounds\n"
                               "key PgUp\nsettle\nscreen\n"  // back to page 2's last screen
                               "key PgUp\nsettle\nscreen\n"
                               "key PgUp\nsettle\nscreen\n"  // page 1
                               "sounds\nkey PgUp\nsettle\nsounds\n"
                               "key Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 6u) << run;
  struct Expect {
    const char* title;
    const char* indicator;
    const char* pgUp;
    const char* pgDn;
    const char* firstRow;  // screen row 4
    int cursorRow;
  } expect[] = {
      {"Extensions", "Page  2 of  4", "PgUp", "PgDn", "    Extension 1 ", 4},
      {"Extensions", "Page  3 of  4", "PgUp", "PgDn", "    Extension 20", 4},
      {"Schedule", "Page  4 of  4", "PgUp", "    ", "    Open Time . ", 4},
      {"Extensions", "Page  3 of  4", "PgUp", "PgDn", "    Extension 20", 4},
      {"Extensions", "Page  2 of  4", "PgUp", "PgDn", "    Extension 1 ", 4},
      {"Station Settings", "Page  1 of  4", "    ", "PgDn", "Station         ", 5},
  };
  for (std::size_t i = 0; i < std::size(expect); ++i) {
    const Screen& s = run.screens[i];
    const Expect& e = expect[i];
    std::string title = e.title;
    EXPECT_EQ(At(s, 1, 5, static_cast<int>(title.size())), title) << i << run;
    EXPECT_EQ(At(s, 1, 65, 13), e.indicator) << i << run;
    EXPECT_EQ(At(s, 25, 68, 4), e.pgUp) << i << run;
    EXPECT_EQ(At(s, 25, 74, 4), e.pgDn) << i << run;
    EXPECT_EQ(At(s, 4, 1, 16), e.firstRow) << i << run;
    EXPECT_EQ(s.row, e.cursorRow) << i << run;
  }
  // The first screen of page 2 ends with its 19th row; the second screen
  // holds rows 20 to 25 and nothing below them.
  EXPECT_EQ(At(run.screens[0], 22, 1, 16), "    Extension 19") << run;
  EXPECT_EQ(At(run.screens[0], 23, 1, 16), std::string(16, ' ')) << run;
  EXPECT_EQ(At(run.screens[1], 9, 1, 16), "    Extension 25") << run;
  EXPECT_EQ(At(run.screens[1], 10, 1, 16), std::string(16, ' ')) << run;
  // PgDn on the last screen and PgUp on the first one beep.
  ASSERT_EQ(run.sounds.size(), 4u) << run;
  EXPECT_TRUE(run.sounds[1].size() == 1 && run.sounds[1][0] == kEndBeep) << run;
  EXPECT_TRUE(run.sounds[3].size() == 1 && run.sounds[3][0] == kEndBeep) << run;
}

TEST(FormNavigation, DownAndUpWrapWithinTheScreen) {
  Form form = SampleForm();
  std::string downs;
  for (int i = 0; i < 18; ++i) downs += "key Down\n";
  qvtest::Run run = EditSample(form,
                               "settle\nkey PgDn\n" + downs +
                                   "settle\nscreen\n"            // the 19th row of the screen
                                   "key Down\nsettle\nscreen\n"  // back to the first
                                   "key Up\nsettle\nscreen\n"    // and up to the last
                                   "key PgDn\nkey Up\nsettle\nscreen\n"  // second screen: last row
                                   "key Down\nsettle\nscreen\n"
                                   "key Enter\nkey Enter\nsettle\nscreen\n"
                                   "key Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 6u) << run;
  const int rows[] = {22, 4, 22, 9, 4, 6};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(run.screens[i].row, rows[i]) << i << run;
    EXPECT_EQ(run.screens[i].column, formtest::kValueColumn) << i << run;
  }
}

TEST(FormNavigation, EnterWrapsToTheFirstFieldPastTheTextRow) {
  Form form = SampleForm();
  // Station name, line count, night service, site code (read-only: its one
  // key is the Enter), trunk limit, opening hour; then back to the top.
  qvtest::Run run = EditSample(form,
                               "settle\nkey Enter Enter Enter Enter Enter\nsettle\nscreen\n"
                               "key Enter\nsettle\nscreen\nkey Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 2u) << run;
  EXPECT_EQ(run.screens[0].row, 11) << run;
  EXPECT_EQ(run.screens[1].row, 5) << run;
}

TEST(FormNavigation, ReadOnlyFieldHandsItsKeyToTheForm) {
  Form form = SampleForm();
  qvtest::Run run = EditSample(form,
                               "settle\nkey Down Down Down\nsettle\nscreen\n"
                               "key Ins\nsettle\nscreen\n"
                               "key Down\nsettle\nscreen\n"
                               "key PgDn\nsettle\nscreen\n"
                               "key Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 4u) << run;
  const Screen& readOnly = run.screens[0];
  EXPECT_EQ(readOnly.row, 8) << run;
  EXPECT_NE(readOnly.RowBytes(25).find("Read-Only Field"), std::string::npos) << run;
  // Ins read by the read-only field toggles the mode in the form loop.
  EXPECT_EQ(At(run.screens[1], 1, 57, 6), "Insert") << run;
  EXPECT_EQ(run.screens[1].row, 8) << run;
  EXPECT_EQ(run.screens[2].row, 9) << run;
  // The mark stays on the next page's bar.
  EXPECT_EQ(At(run.screens[3], 1, 57, 6), "Insert") << run;
}

// Ins inside a text field's editor writes its mark at column 48 of the top
// bar; a number field's editor writes none, and the form's own mark at 57
// follows when the form draws its bar again.
TEST(FormNavigation, InsInAFieldEditorWritesTheEditorsOwnMark) {
  Form form = SampleForm();
  qvtest::Run run = EditSample(form,
                               "settle\nkey Ins\nsettle\nscreen\nattrs\n"  // station name (text)
                               "key Down Ins\nsettle\nscreen\nkey Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 2u) << run;
  EXPECT_EQ(At(run.screens[0], 1, 48, 6), "Insert") << run;
  EXPECT_EQ(run.screens[1].row, 6) << run;
}

TEST(FormNavigation, TheBarsMarkFollowsInsInAFieldOnceTheFieldIsLeft) {
  Form form = SampleForm();
  qvtest::Run run = EditSample(form,
                               "settle\nkey Ins Down\nsettle\nscreen\n"
                               "key Ins Down\nsettle\nscreen\nkey Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 2u) << run;
  EXPECT_EQ(At(run.screens[0], 1, 57, 6), "Insert") << run;
  EXPECT_EQ(At(run.screens[1], 1, 57, 6), "      ") << run;
}

TEST(FormNavigation, EscStoresTheFieldBeingEdited) {
  Form form = SampleForm();
  // Other keys that end the editor leave the same field current.
  qvtest::Run run = EditSample(form,
                               "settle\ntype X\nkey Tab F5 ShiftTab\nsettle\nscreen\n"
                               "key Esc\nsettle\n");
  EXPECT_EQ(run.Last().row, 5) << run;
  EXPECT_TRUE(run.exited) << run;
  EXPECT_EQ(form.values[0], 7) << run;
  EXPECT_EQ(form.values[1], 'X') << run;
  EXPECT_EQ(form.values[2], 'a') << run;
}

// Page 3 ends in a text row: Up from its first field lands there, the
// skip over text rows leaves the page and the form ends.
TEST(FormNavigation, UpOntoATrailingTextRowEndsTheForm) {
  Form form = SampleForm();
  bool returned = false;
  qvtest::Run run = Drive(
      [&] {
        formtest::StartModules();
        form.Edit();
        returned = true;
      },
      "settle\nkey PgDn PgDn PgDn\nsettle\nkey Up\nsettle\nscreen\nkey Enter\nsettle\n");
  EXPECT_TRUE(run.screens.at(0).Shows("Only Text Found on Page")) << run;
  EXPECT_TRUE(returned) << run;
}

// Rows that skip past the screen: Down makes such a record current, and it
// is drawn and edited on the row its own row maps to.
TEST(FormNavigation, RowBeyondTheScreenIsEditedWhereItsRowMaps) {
  Form form;
  form.fields = {formtest::Field(1, "First", 0, formtest::kNumber, 9, 1, 1),
                 formtest::Field(2, "Second", 1, formtest::kNumber, 9, 1, 2),
                 formtest::Field(3, "Thirtieth", 2, formtest::kNumber, 9, 1, 30),
                 {}};
  form.values[2] = 5;
  form.pageCount = 1;
  form.screenTotal = 1;
  form.pages[1] = {"ONE", 1, 1, 0, 0};
  qvtest::Run run = EditSample(form,
                               "settle\nscreen\nkey Down Down\nsettle\nscreen\n"
                               "key Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 2u) << run;
  EXPECT_FALSE(run.screens[0].Shows("Thirtieth")) << run;
  // (30 - 1) mod 19 + 4 = 14.
  EXPECT_EQ(run.screens[1].row, 14) << run;
  EXPECT_EQ(At(run.screens[1], 14, 36, 1), "5") << run;
}

// Labels without a prefix start in column 1 and values may reach the last
// column: a new screen leaves nothing of the old one in its rows.
TEST(FormLayout, ANewScreenClearsTheWholeWidthOfTheFieldRows) {
  Form form;
  form.fields = {formtest::Field(0, "Heading", 0, formtest::kTextRow, 0, 1, 1),
                 formtest::Field(1, "Wide", 0, formtest::kText, 5, 1, 2),
                 formtest::Field(1, "Other", 8, formtest::kNumber, 9, 2, 3),
                 {}};
  const std::string wide = "WXYZQ";
  form.values[0] = static_cast<pc::Byte>(wide.size());
  std::copy(wide.begin(), wide.end(), form.values.begin() + 1);
  form.valueColumn = 76;
  form.pageCount = 2;
  form.screenTotal = 2;
  form.pages[1] = {"ONE", 1, 1, 0, 0};
  form.pages[2] = {"TWO", 2, 1, 0, 0};
  qvtest::Run run = EditSample(form, "settle\nscreen\nkey PgDn\nsettle\nscreen\nkey Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 2u) << run;
  EXPECT_EQ(At(run.screens[0], 4, 1, 7), "Heading") << run;
  EXPECT_EQ(At(run.screens[0], 5, 76, 5), wide) << run;
  EXPECT_EQ(run.screens[1].Row(4), std::string(80, ' ')) << run;
  EXPECT_EQ(run.screens[1].Row(5), std::string(80, ' ')) << run;
}

TEST(FormLayout, TallScreensHoldMoreRows) {
  struct Case {
    pc::Adapter adapter;
    int lines, rows;
  } cases[] = {{pc::Adapter::kEgaColor, 43, 37}, {pc::Adapter::kVgaColor, 50, 44}};
  for (const Case& c : cases) {
    // A page of 50 rows: the first screen holds as many as the screen has.
    Form tall;
    for (int r = 1; r <= 50; ++r) {
      tall.fields.push_back(formtest::Field(1, "Row " + std::to_string(r), 0, formtest::kNumber, 9,
                                            1, static_cast<std::int16_t>(r)));
    }
    tall.fields.push_back({});
    tall.pageCount = 1;
    tall.screenTotal = 2;
    tall.pages[1] = {"ROWS", 1, 2, 0, 0};
    qvtest::DriveOptions tallOptions;
    tallOptions.adapter = c.adapter;
    qvtest::Run first = EditSample(tall, "settle\nscreen\nkey Esc\nsettle\n", tallOptions, true);
    std::string last = "    Row " + std::to_string(c.rows) + " ";
    EXPECT_EQ(At(first.Last(), c.rows + 3, 1, static_cast<int>(last.size())), last) << first;
    EXPECT_FALSE(first.Last().Shows("Row " + std::to_string(c.rows + 1) + " ")) << first;

    Form form = SampleForm();
    qvtest::DriveOptions options;
    options.adapter = c.adapter;
    qvtest::Run run =
        EditSample(form, "settle\nkey PgDn\nsettle\nscreen\nkey Esc\nsettle\n", options, true);
    const Screen& s = run.Last();
    ASSERT_EQ(static_cast<int>(s.rows.size()), c.lines) << run;
    // All 25 rows of page 2 on one screen, the bottom bar on the last row.
    EXPECT_EQ(At(s, 28, 1, 16), "    Extension 25") << run;
    EXPECT_EQ(At(s, c.lines, 5, 17), "Esc=Exit  F1=Help") << run;
    EXPECT_EQ(At(s, c.lines, 74, 4), "PgDn") << run;
  }
}

}  // namespace
