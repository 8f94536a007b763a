// EditChoice: Space cycles through the non-empty texts.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor_harness.h"

namespace {

using edittest::kCaller;
using edittest::kFieldX;
using edittest::kFieldY;
using edittest::kPanel;
using edittest::kRefusedHz;
using edittest::RunEdit;
using edittest::Start;
using pc::Byte;

using Tones = std::vector<unsigned>;
using Choices = std::array<std::string, 5>;

// Drives the choice field and checks the index it leaves, the text it shows and the tones. The
// editor hands its result back through the index, so RunChoice keeps that next to the EditRun and
// takes the text from the editor's state. Empty strings fill the unused slots.
const Choices kYesNo = {"NO ", "YES", "", "", ""};
// Four texts in five slots, so Space on index 3 wraps to 0. All are padded to eleven characters,
// so a shorter one covers a longer one on the screen.
const Choices kPatterns = {"7 Digits   ", "1+7 Digits ", "10 Digits  ", "1+10 Digits", ""};

// `index` goes in as the starting choice and holds the final one after the run.
struct ChoiceRun {
  edittest::EditRun edit;
  Byte index = 0;
};

ChoiceRun RunChoice(Byte index, const Choices& choices, const std::string& script, bool show = true,
                    bool edit = true, Start start = {}) {
  ChoiceRun c;
  c.index = index;
  // EditChoice is given `c.index` itself, and EditBuffer is read inside the run, as soon as the
  // editor returns.
  c.edit = RunEdit(
      [&] {
        forms::EditChoice(c.index, choices, kFieldX, kFieldY, show, edit);
        return forms::editorState.EditBuffer;
      },
      script, start);
  return c;
}

TEST(EditChoiceTest, SpaceCyclesAndWrapsAfterTheLastNonEmptyText) {
  struct Case {
    Byte start;
    const Choices* choices;
    std::string keys;
    Byte index;
    std::string shown;
  } cases[] = {
      {0, &kYesNo, "Space", 1, "YES"},
      {1, &kYesNo, "Space", 0, "NO "},
      {0, &kYesNo, "Space Space Space", 1, "YES"},
      {3, &kPatterns, "Space", 0, "7 Digits   "},
      {2, &kPatterns, "Space", 3, "1+10 Digits"},
  };
  // Three Spaces from NO go 0, 1, 0, 1 and end on YES.
  for (const Case& c : cases) {
    auto r = RunChoice(c.start, *c.choices, "key " + c.keys + " Enter\n");
    ASSERT_TRUE(r.edit.finished) << r.edit.run;
    EXPECT_EQ(r.index, c.index) << c.keys;
    EXPECT_EQ(r.edit.result, c.shown);
    EXPECT_EQ(r.edit.Field(r.edit.run.Last(), c.shown.size()), c.shown);
  }
}

// Slot 3 of the yes/no texts is empty. The screen is taken before a key is pressed, and Enter
// alone then leaves index 0.
TEST(EditChoiceTest, AnIndexPastTheLastTextShowsTheFirstAsSoonAsEditingStarts) {
  auto r = RunChoice(3, kYesNo, "settle\nscreen\nkey Enter\n");
  ASSERT_TRUE(r.edit.finished) << r.edit.run;
  EXPECT_EQ(r.edit.Field(r.edit.run.screens[0], 3), "NO ");
  EXPECT_EQ(r.index, 0);
}

TEST(EditChoiceTest, MarksTheSettingsChangedOnlyWhenTheChoiceChanged) {
  EXPECT_TRUE(RunChoice(0, kYesNo, "key Space Enter\n").edit.changed);
  // Two Spaces come back to the starting index, so the flag stays clear; a flag that was already
  // set, as in the next line, is not cleared.
  EXPECT_FALSE(RunChoice(0, kYesNo, "key Space Space Enter\n").edit.changed);
  EXPECT_TRUE(RunChoice(0, kYesNo, "key Enter\n", true, true, Start{false, true}).edit.changed);
}

TEST(EditChoiceTest, OtherKeysBeepAndEndingKeysEnd) {
  auto r = RunChoice(0, kYesNo, "key x Left Ins Space Enter\n");
  ASSERT_TRUE(r.edit.finished);
  EXPECT_EQ(r.index, 1);
  EXPECT_EQ(r.edit.Tones(), (Tones{kRefusedHz, kRefusedHz, kRefusedHz}));
  // Each key runs alone in a fresh editor, so finishing proves that this key ended it.
  for (std::string key : {"Esc", "Tab", "Ctrl-T", "Ctrl-U", "F1", "F10", "Alt-R", "Up", "Down",
                          "PgUp", "PgDn", "ShiftTab"}) {
    auto e = RunChoice(0, kYesNo, "key " + key + "\n");
    EXPECT_TRUE(e.edit.finished) << key;
    EXPECT_TRUE(e.edit.Tones().empty()) << key;
  }
}

TEST(EditChoiceTest, DrawsInThePanelColorsWhileEditingAndInTheCallersAfter) {
  auto r = RunChoice(0, kYesNo, "settle\nscreen\nattrs\nkey Space Enter\n");
  ASSERT_TRUE(r.edit.finished);
  const auto& during = r.edit.run.screens[0];
  EXPECT_EQ(during.row, kFieldY);
  EXPECT_EQ(during.column, kFieldX);
  for (int x = kFieldX; x < kFieldX + 3; ++x) {
    EXPECT_EQ(r.edit.run.attrs[0].At(kFieldY, x), kPanel);
    EXPECT_EQ(r.edit.run.attrs[1].At(kFieldY, x), kCaller);
  }
}

TEST(EditChoiceTest, ShowWithoutEditWritesTheChoiceAndReturns) {
  auto r = RunChoice(1, kYesNo, "", true, false);
  ASSERT_TRUE(r.edit.finished) << r.edit.run;
  EXPECT_EQ(r.index, 1);
  EXPECT_EQ(r.edit.Field(r.edit.run.Last(), 3), "YES");
  // Module state outlives the run but is fresh in the next one, so this must be read before the
  // second RunChoice.
  EXPECT_EQ(forms::editorState.EditWork, "YES");
  auto hidden = RunChoice(1, kYesNo, "", false, false);
  EXPECT_EQ(hidden.edit.Field(hidden.edit.run.Last(), 3), "   ");
}

}  // namespace
