// The keys of the line editor: movement, deletion, insert and overwrite,
// the keys that end editing, and what the field looks like.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_harness.h"
#include "tests/support/case_name.h"
#include "ui/window.h"

namespace {

using edittest::kAccent;
using edittest::kCaller;
using edittest::kFieldX;
using edittest::kFieldY;
using edittest::kPanel;
using edittest::kRefusedHz;
using edittest::Picture;
using edittest::RunEdit;
using edittest::Start;

using Tones = std::vector<unsigned>;

// Drives the line editor with plain pictures and checks its text, its tones, its ending key and
// its screen. One table gives keys and the text they must leave; another runs each key that ends
// editing and compares the code handed to the caller. Single tests then cover colors, the insert
// mode, windows, odd texts and pictures, and the changed flag. They mostly go through RunEdit,
// which appends a last screen, attributes and sounds to the script, so the script's own snapshots
// come first in the lists.
struct KeysCase {
  const char* name;
  std::string initial, picture;
  bool noDelete;
  bool insertMode;
  std::string keys;  // Enter is added
  std::string text;
  int refused;
};

// Used by GoogleTest to name the case in a failure instead of dumping the struct's bytes.
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class EditKeysTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(EditKeysTest, EditsTheText) {
  const KeysCase& c = GetParam();
  auto r = RunEdit(Picture(c.initial, c.picture, c.noDelete), "key " + c.keys + " Enter\n",
                   Start{c.insertMode});
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, c.text) << r.run;
  // The parentheses matter: they build `refused` copies of the tone, where braces would mean a
  // list of two values.
  EXPECT_EQ(r.Tones(), Tones(static_cast<std::size_t>(c.refused), kRefusedHz)) << r.run;
}

// Each row ends with a visible edit or a beep count, because the cursor is not compared. In
// "12:34", Right Right reaches the 3 past the colon and Left returns to the 2, so 9 gives "19:34".
// Right stops on the last character, so x makes "abx", while End goes one further and gives
// "abcx". In three places, a b c d e puts d and then e over c.
INSTANTIATE_TEST_SUITE_P(
    Table, EditKeysTest,
    ::testing::Values(
        KeysCase{"OverwriteKeepsOverwritingTheLastPlace", "", "***", false, false, "a b c d e",
                 "abe", 0},
        KeysCase{"OverwriteReplacesFromTheCursor", "abcd", "****", false, false, "Right x", "axcd",
                 0},
        KeysCase{"InsertPushesTheRestRight", "ac", "****", false, true, "Right b", "abc", 0},
        KeysCase{"InsertAtTheEndAppends", "ab", "****", false, true, "End c", "abc", 0},
        KeysCase{"InsertRefusesInAFullField", "abc", "***", false, true, "x End y", "abc", 2},
        KeysCase{"BackspaceDeletesBeforeTheCursor", "abcd", "*****", false, false,
                 "End Backspace Backspace x", "abx", 0},
        KeysCase{"BackspaceAtTheStartBeeps", "ab", "****", false, false, "Backspace", "ab", 1},
        KeysCase{"BackspaceAfterADotBeeps", "12.34", "*****", false, false,
                 "Right Right Right Backspace", "12.34", 1},
        KeysCase{"DelDeletesTheDot", "12.34", "*****", false, false, "Right Right Del", "1234", 0},
        KeysCase{"DelPastTheEndDoesNothing", "ab", "****", false, false, "End Del", "ab", 0},
        KeysCase{"CtrlLEmptiesTheField", "abc", "****", false, false, "End Ctrl-L x", "x", 0},
        KeysCase{"NoDeleteRefusesDelCtrlLAndBackspace", "1234", "9999", true, false,
                 "End Del Ctrl-L Backspace", "1234", 3},
        KeysCase{"HomeGoesBackToTheStart", "abc", "****", false, false, "End Home x", "xbc", 0},
        KeysCase{"LeftStepsBackOverLiterals", "12:34", "99:99", true, false, "Right Right Left 9",
                 "19:34", 0},
        KeysCase{"LeftStopsAtTheStart", "ab", "**", false, false, "Left Left x", "xb", 0},
        KeysCase{"RightStepsOverLiterals", "12:34", "99:99", true, false, "Right 9", "19:34", 0},
        KeysCase{"RightStopsOnTheLastCharacter", "abc", "*****", false, false,
                 "Right Right Right Right x", "abx", 0},
        KeysCase{"EndGoesPastTheLastCharacter", "abc", "*****", false, false, "End x", "abcx", 0},
        KeysCase{"EndInAFullFieldGoesOntoTheLast", "abc", "***", false, false, "End x", "abx", 0},
        KeysCase{"EndUnderASingleLetterPictureGoesOntoTheLast", "12", "!999", false, false, "End 5",
                 "15", 0},
        KeysCase{"OtherExtendedKeysBeep", "ab", "**", false, false, "Alt-A Alt-X x", "xb", 2}),
    qvtest::kByName);

// ---- Keys that end editing --------------------------------------------

struct EndCase {
  // Code and `extended` identify a key only together: 72 is Up when extended and the letter H when
  // not.
  std::string key;
  pc::Byte code;
  bool extended;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.key; }

class EndKeyTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndKeyTest, EndsEditingAndLeavesTheKeyForTheCaller) {
  const EndCase& c = GetParam();
  forms::Edited edited;
  // Calls EditPicture directly because the Picture helper passes on only the text, and this test
  // also needs the ending key in `End`.
  auto edit = [&] {
    edited = forms::EditPicture("ab", "****", edittest::kFieldX, edittest::kFieldY, 0, false);
    return edited.Text;
  };
  auto r = RunEdit(edit, "key x " + c.key + "\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, "xb");
  // The key is reported twice, in the returned value and in the keyboard state, and the two must
  // agree.
  EXPECT_EQ(edited.End, (ui::Key{c.code, c.extended}));
  EXPECT_EQ(r.keyCode, c.code);
  EXPECT_EQ(r.keyExtended, c.extended);
  EXPECT_TRUE(r.Tones().empty()) << r.run;
}

INSTANTIATE_TEST_SUITE_P(Keys, EndKeyTest,
                         ::testing::Values(EndCase{"Up", 72, true}, EndCase{"Down", 80, true},
                                           EndCase{"PgUp", 73, true}, EndCase{"PgDn", 81, true},
                                           EndCase{"F1", 59, true}, EndCase{"F10", 68, true},
                                           EndCase{"ShiftTab", 15, true},
                                           EndCase{"Alt-R", 19, true}, EndCase{"Tab", 9, false},
                                           EndCase{"Enter", 13, false},
                                           EndCase{"Ctrl-T", 20, false},
                                           EndCase{"Ctrl-U", 21, false}, EndCase{"Esc", 27, false}),
                         qvtest::NamedBy([](const EndCase& c) { return c.key; }));

// The script has no ending key, so it runs out while the editor still waits: `stopped` is set and
// `finished` is not.
TEST(EditPictureTest, KeysThatDoNotEndEditingKeepTheEditorWaiting) {
  auto r = RunEdit(Picture("ab", "****"), "key Alt-A Alt-Z Left Right Home End Ins Del x\n");
  EXPECT_FALSE(r.finished) << r.run;
  EXPECT_TRUE(r.run.stopped);
}

// ---- The field on the screen -----------------------------------------

TEST(EditPictureTest, DrawsInThePanelColorsWhileEditingAndInTheCallersAfter) {
  auto r = RunEdit(Picture("ab", "*****"), "key End\nsettle\nscreen\nattrs\nkey c Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  // The first screen is the script's, during editing; the second is the one RunEdit takes after
  // the return.
  ASSERT_EQ(r.run.screens.size(), 2u);
  const auto& during = r.run.screens[0];
  EXPECT_EQ(r.Field(during, 6), "ab    ");
  EXPECT_EQ(during.row, kFieldY);
  // End puts the cursor on the free place after the two characters.
  EXPECT_EQ(during.column, kFieldX + 2);
  for (int x = kFieldX; x < kFieldX + 5; ++x) EXPECT_EQ(r.run.attrs[0].At(kFieldY, x), kPanel);
  // The sixth cell is outside the five-place picture and must not take the panel color.
  EXPECT_NE(r.run.attrs[0].At(kFieldY, kFieldX + 5), kPanel);

  const auto& after = r.run.screens[1];
  EXPECT_EQ(r.Field(after, 6), "abc   ");
  EXPECT_EQ(after.row, kFieldY);
  // On return the cursor is put back on the field's first cell, not left after the typed c.
  EXPECT_EQ(after.column, kFieldX);
  for (int x = kFieldX; x < kFieldX + 5; ++x) EXPECT_EQ(r.run.attrs[1].At(kFieldY, x), kCaller);
}

TEST(EditPictureTest, InsWritesTheModeAtTheInsertColumnAndSetsTheCursor) {
  auto r = RunEdit(Picture("ab", "****", false, 48),
                   "key Ins\nsettle\nscreen\nattrs\nkey Ins\nsettle\nscreen\nkey Ins Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  // Columns count from 1 and the string from 0, so column 48 is index 47. The second Ins blanks
  // the word again, and the third leaves insert mode on for the checks at the end.
  EXPECT_EQ(r.run.screens[0].RowBytes(1).substr(47, 6), "Insert");
  for (int x = 48; x < 54; ++x) EXPECT_EQ(r.run.attrs[0].At(1, x), kAccent);
  EXPECT_EQ(r.run.screens[1].RowBytes(1).substr(47, 6), "      ");
  // Ended in insert mode: the larger cursor (VGA: lines 7-13) stays.
  EXPECT_TRUE(r.insertMode);
  EXPECT_EQ(r.cursor.startLine, 7);
  EXPECT_EQ(r.cursor.endLine, 13);
}

TEST(EditPictureTest, PlacesTheFieldAndTheModeInTheCurrentWindow) {
  auto r = RunEdit(
      [] {
        // RunEdit prepares the display and the editor but not the windows, so this must come
        // before OpenWindow.
        ui::InitWindows();
        ui::OpenWindow({20, 4, 70, 15}, ui::Frame::kSingle);
        return forms::EditPicture("ab", "****", 5, 3, 40, false).Text;
      },
      "key Ins\nsettle\nscreen\nkey Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  const auto& s = r.run.screens[0];
  // Positions count from the window's corner at 20, 4: column 5 is 20 + 5 - 1 = 24, which is index
  // 23, and row 3 is 4 + 3 - 1 = 6. The mode's column 40 becomes 59, on the window's first row.
  EXPECT_EQ(s.RowBytes(6).substr(23, 4), "ab  ");
  EXPECT_EQ(s.row, 6);
  EXPECT_EQ(s.column, 24);
  EXPECT_EQ(s.RowBytes(4).substr(58, 6), "Insert") << r.run;
}

// No Ins is pressed, so the shape comes from the mode that was set before the editor started.
TEST(EditPictureTest, StartsWithTheCursorOfTheCurrentMode) {
  auto insert = RunEdit(Picture("", "**"), "key Enter\n", Start{true});
  EXPECT_EQ(insert.cursor.startLine, 7);
  auto overwrite = RunEdit(Picture("", "**"), "key Enter\n", Start{false});
  EXPECT_EQ(overwrite.cursor.startLine, 12);
  EXPECT_EQ(overwrite.cursor.endLine, 13);
}

// A stored text may hold control characters: they show as their glyphs and
// neither ring, move the field nor scroll the screen.
TEST(EditPictureTest, ControlCharactersInTheTextShowAsGlyphs) {
  const std::string text("a\nb\a\b\r", 6);
  auto r = RunEdit(Picture(text, "*******"), "settle\nscreen\nkey End x Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, text + "x");
  EXPECT_TRUE(r.Tones().empty()) << r.run;
  for (const auto& s : {r.run.screens[0], r.run.Last()}) {
    // A line feed carried out as such would have moved the output down; the row under the field
    // must stay blank.
    EXPECT_EQ(s.RowBytes(kFieldY + 1), std::string(80, ' ')) << r.run;
  }
  // The seven places hold six characters and one blank, and the eighth cell is outside the field.
  EXPECT_EQ(r.Field(r.run.screens[0], 8), text + "  ") << r.run;
  EXPECT_EQ(r.Field(r.run.Last(), 8), text + "x ") << r.run;
  // Neither the backspace nor the carriage return in the text has shifted the cursor.
  EXPECT_EQ(r.run.screens[0].column, kFieldX) << r.run;
  // A field that ends in the screen's last cell does not scroll it.
  auto corner = RunEdit([] { return forms::EditPicture("abc", "***", 78, 25, 0, false).Text; },
                        "key x Enter\n");
  ASSERT_TRUE(corner.finished) << corner.run;
  EXPECT_EQ(corner.run.Last().RowBytes(25).substr(77), "xbc") << corner.run;
  // Columns 78 to 80 of row 25 are the screen's last cells. Had writing there scrolled the screen,
  // the field would now be in row 24.
  EXPECT_EQ(corner.run.Last().RowBytes(24), std::string(80, ' ')) << corner.run;
}

TEST(EditPictureTest, CutsAnInitialTextLongerThanThePicture) {
  auto r = RunEdit(Picture("abcdef", "***"), "key Enter\n");
  EXPECT_EQ(r.result, "abc");
  EXPECT_EQ(r.Field(r.run.Last(), 4), "abc ");
}

TEST(EditPictureTest, OddPicturesKeepEveryKeyInsideTheText) {
  // An empty picture holds nothing; one past 80 characters is cut to 80.
  auto empty =
      RunEdit(Picture("abc", ""), "key End Right Del Backspace Left Ins x Ins Home Enter\n");
  ASSERT_TRUE(empty.finished) << empty.run;
  // With no places, movement, deletion and typing in insert mode must all leave the text empty.
  // The tones are not compared.
  EXPECT_EQ(empty.result, "");
  auto wide = RunEdit(
      [] {
        return forms::EditPicture(std::string(90, 'a'), std::string(100, '*'), 1, 3, 0, false).Text;
      },
      "key End b End Right c Enter\n");
  ASSERT_TRUE(wide.finished) << wide.run;
  // The text is cut to 80. End goes onto the last place of the full field, where b is written; End
  // and Right stay there, so c replaces it and 79 a's remain.
  EXPECT_EQ(wide.result, std::string(79, 'a') + "c");
}

// ---- SettingsChanged ------------------------------------------------------

TEST(EditPictureTest, MarksTheSettingsChangedOnlyWhenTheTextChanged) {
  // What counts is the final text against the initial one, not the keys pressed: x, Home, a
  // changes "ab" to "xb" and back, and the flag stays clear.
  struct Case {
    std::string keys;
    bool before, after;
  } cases[] = {
      {"Enter", false, false},  {"a Enter", false, false},  // "a" typed over "a"
      {"x Enter", false, true}, {"x Home a Enter", false, false},
      {"Enter", true, true},  // an unchanged edit leaves the flag as it was
  };
  for (const Case& c : cases) {
    auto r = RunEdit(Picture("ab", "***"), "key " + c.keys + "\n", Start{false, c.before});
    ASSERT_TRUE(r.finished) << r.run;
    EXPECT_EQ(r.changed, c.after) << c.keys;
  }
}

TEST(EditorModeTest, ToggleFlipsTheModeAndInitClearsIt) {
  // Each flag starts as the opposite of what is expected, so a step that did not run cannot pass.
  bool afterToggle = false, afterSecond = true, afterInit = true;
  pc::CursorState shape;
  qvtest::Drive(
      [&] {
        ui::DetectDisplay();
        forms::InitEditor();
        // Set before the toggle, so that the shape read afterwards is the one ToggleInsertMode
        // leaves.
        ui::InsertCursor();
        forms::ToggleInsertMode();
        afterToggle = forms::editorState.InsertMode;
        shape = pc::Cursor();
        forms::ToggleInsertMode();
        afterSecond = forms::editorState.InsertMode;
        // Two toggles have already cleared the mode; it is set by hand so that InitEditor has
        // something to clear.
        forms::editorState.InsertMode = true;
        forms::InitEditor();
        afterInit = forms::editorState.InsertMode;
      },
      "settle\n");
  EXPECT_TRUE(afterToggle);
  EXPECT_EQ(shape.startLine, 12);  // the normal shape, whatever the new mode
  EXPECT_FALSE(afterSecond);
  EXPECT_FALSE(afterInit);
}

}  // namespace
