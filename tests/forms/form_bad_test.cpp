// The form engine on forms it cannot show as described: missing pages,
// pages of text rows only, page tables that do not match the rows, records
// beyond the array, rows without a place on the screen, long labels and a
// value column off the screen. Nothing is read or drawn outside what was
// handed over; the form ends with its message, or the program ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/form.h"
#include "tests/forms/form_fixture.h"
#include "tests/support/driver.h"

namespace {

using formtest::Field;
using formtest::Form;
using formtest::kNumber;
using formtest::kTextRow;
using qvtest::Drive;

// A one-page form of n number fields on rows 1 to n.
Form Rows(int n) {
  Form form;
  for (int r = 1; r <= n; ++r) {
    form.fields.push_back(
        Field(1, "Field " + std::to_string(r), 0, kNumber, 9, 1, static_cast<std::int16_t>(r)));
  }
  form.fields.push_back({});
  form.pageCount = 1;
  form.screenTotal = 1;
  form.pages[1] = {"ONE", 1, 1, 0, 0};
  return form;
}

struct Case {
  const char* name;
  std::function<void(Form&)> change;
  const char* keys;                   // after the form is drawn
  std::vector<std::string> messages;  // shown one after another
  bool returned;                      // EditForm came back (else the program was ended)
  const char* alsoShown = "";         // with the first message
};

TEST(FormBadInput, EndsWithTheMessageItsTroubleCalls) {
  const Case cases[] = {
      {"page without records",
       [](Form& f) { f.startPage = 2; },
       "",
       {"Page 2 not found", "Only Text Found on Page"},
       true},
      {"page beyond every table",
       [](Form& f) { f.startPage = 30; },
       "",
       {"Page 30 not found", "Only Text Found on Page"},
       true},
      {"page 0",
       [](Form& f) { f.startPage = 0; },
       "",
       {"Page 0 not found", "Only Text Found on Page"},
       true},
      {"text rows only",
       [](Form& f) {
         for (auto& r : f.fields) {
           if (r.Page) r.FieldType = kTextRow;
         }
       },
       "",
       {"Only Text Found on Page"},
       true},
      {"more screens than rows",
       [](Form& f) { f.pages[1].ScreenCount = 2; },
       "key PgDn\n",
       {"Error locating next page"},
       false,
       "CurRec: 1 Entry:3 ROmin:3"},
      // A first row of -5 puts row 14 at the top of the second screen;
      // going back from there finds no row within reach.
      {"previous screen out of reach",
       [](Form& f) {
         f = Rows(15);
         f.fields[0].Row = -5;
         for (int r = 1; r < 15; ++r)
           f.fields[static_cast<std::size_t>(r)].Row = static_cast<std::int16_t>(r);
         f.pages[1].ScreenCount = 2;
       },
       "key PgDn\nsettle\nkey PgUp\n",
       {"Error locating previous page"},
       false},
      // Reported when drawn and again when edited; the form goes on.
      {"unknown type",
       [](Form& f) { f.fields[0].FieldType = 77; },
       "",
       {"Unknown Token 77", "Unknown Token 77"},
       true},
      {"value column 0",
       [](Form& f) { f.valueColumn = 0; },
       "",
       {"Value column 0 is off the screen"},
       true},
      {"value column past the screen",
       [](Form& f) { f.valueColumn = 81; },
       "",
       {"Value column 81 is off the screen"},
       true},
  };
  for (const Case& c : cases) {
    Form form = Rows(3);
    c.change(form);
    bool returned = false;
    std::string script = "settle\n" + std::string(c.keys) + "settle\nscreen\n";
    for (std::size_t i = 1; i < c.messages.size(); ++i) script += "key Enter\nsettle\nscreen\n";
    script += "key Enter\nsettle\nkey Esc\nsettle\n";
    qvtest::Run run = Drive(
        [&] {
          formtest::StartModules();
          form.Edit();
          returned = true;
        },
        script);
    ASSERT_EQ(run.screens.size(), c.messages.size()) << c.name << run;
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_TRUE(run.screens[i].Shows(c.messages[i])) << c.name << " " << i << run;
    }
    EXPECT_TRUE(run.screens[0].Shows(c.alsoShown)) << c.name << run;
    EXPECT_EQ(returned, c.returned) << c.name << run;
    EXPECT_TRUE(run.exited) << c.name << run;
    EXPECT_EQ(run.exitCode, 0) << c.name << run;
  }
}

// A record that lies beyond the records handed over, or beyond FieldCount,
// is never drawn nor made current, however it reads.
TEST(FormBadInput, RecordsBeyondTheArrayAreNeverRead) {
  struct Limit {
    const char* name;
    std::size_t handed;
    long fieldCount;
  } limits[] = {
      {"no zero record after the last", 3, -1},
      {"FieldCount past the array", 3, 10},
      {"FieldCount short of the records", 0, 3},
  };
  for (const Limit& l : limits) {
    Form form = Rows(3);
    // Where the zero record would be: a record of the same page.
    form.fields.back() = Field(1, "Beyond", 0, kNumber, 9, 1, 4);
    form.handed = l.handed;
    form.fieldCount = l.fieldCount >= 0 ? l.fieldCount : 3;
    qvtest::Run run = Drive(
        [&] {
          formtest::StartModules();
          form.Edit();
        },
        "settle\nscreen\nkey Down Down\nsettle\nscreen\nkey Down\nsettle\nscreen\n"
        "key Up\nsettle\nscreen\nkey Esc\nsettle\n");
    ASSERT_EQ(run.screens.size(), 4u) << l.name << run;
    EXPECT_FALSE(run.screens[0].Shows("Beyond")) << l.name << run;
    EXPECT_EQ(run.screens[1].row, 6) << l.name << run;
    EXPECT_EQ(run.screens[2].row, 4) << l.name << run;
    EXPECT_EQ(run.screens[3].row, 6) << l.name << run;
  }
}

TEST(FormBadInput, RowsWithoutAPlaceAreSkipped) {
  Form form = Rows(3);
  form.fields[0].Row = 0;
  form.fields[0].Label = "Hidden";
  form.fields[1].Row = 2;
  form.fields[2].Row = 3;
  qvtest::Run run = Drive(
      [&] {
        formtest::StartModules();
        form.Edit();
      },
      "settle\nscreen\nkey Down\nsettle\nkey Down\nsettle\nscreen\nkey Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 2u) << run;
  EXPECT_FALSE(run.screens[0].Shows("Hidden")) << run;
  EXPECT_EQ(run.screens[0].row, 5) << run;
  EXPECT_TRUE(run.screens[0].Shows("    Field 2")) << run;
  // Down from the last wraps to the top record, which is skipped again.
  EXPECT_EQ(run.screens[1].row, 5) << run;
}

TEST(FormBadInput, LongLabelsAreCutAndControlCharactersShown) {
  Form form = Rows(3);
  form.fields[0].Label = std::string(40, 'L') + std::string(40, 'X');
  form.fields[1].Label = "Line\nFeed\r\b\a";
  form.titles[1] = std::string(20, '\n');
  form.valueColumn = 60;
  qvtest::Run run = Drive(
      [&] {
        formtest::StartModules();
        form.Edit();
      },
      "settle\nscreen\nkey Esc\nsettle\n");
  const auto& s = run.Last();
  EXPECT_EQ(s.RowBytes(4).substr(0, 45), "    " + std::string(40, 'L') + " ") << run;
  EXPECT_FALSE(s.Shows("X")) << run;
  EXPECT_EQ(s.RowBytes(5).substr(0, 17), "    Line\nFeed\r\b\a ") << run;
  EXPECT_EQ(s.RowBytes(6).substr(0, 11), "    Field 3") << run;
  EXPECT_EQ(s.RowBytes(1).substr(4, 20), std::string(20, '\n')) << run;
  EXPECT_EQ(s.RowBytes(2), std::string(80, ' ')) << run;
}

// Records of one page that are not contiguous: each page shows the run of
// records that starts it, and moving stays within that run.
TEST(FormBadInput, PagesOutOfOrderShowTheirFirstRun) {
  Form form;
  form.fields = {Field(1, "Alpha", 0, kNumber, 9, 1, 1),
                 Field(1, "Beta", 1, kNumber, 9, 2, 1),
                 Field(1, "Gamma", 2, kNumber, 9, 1, 2),
                 Field(1, "Delta", 3, kNumber, 9, 1, 1),
                 {}};
  form.pageCount = 2;
  form.screenTotal = 2;
  form.pages[1] = {"ONE", 1, 1, 0, 0};
  form.pages[2] = {"TWO", 2, 1, 0, 0};
  qvtest::Run run = Drive(
      [&] {
        formtest::StartModules();
        form.Edit();
      },
      "settle\nscreen\nkey Down\nsettle\nscreen\nkey PgDn\nsettle\nscreen\n"
      "key Down\nsettle\nscreen\nkey PgUp\nsettle\nscreen\nkey Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 5u) << run;
  for (const auto& s : run.screens) {
    EXPECT_FALSE(s.Shows("Gamma") || s.Shows("Delta")) << run;
    EXPECT_EQ(s.row, 4) << run;
  }
  EXPECT_TRUE(run.screens[0].Shows("Alpha")) << run;
  EXPECT_TRUE(run.screens[2].Shows("Beta")) << run;
  EXPECT_FALSE(run.screens[2].Shows("Alpha")) << run;
  EXPECT_TRUE(run.screens[4].Shows("Alpha")) << run;
  EXPECT_TRUE(run.exited) << run;
}

}  // namespace
