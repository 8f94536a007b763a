// EditDirectory: a path field that can insist on an existing directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor_harness.h"
#include "pc/dos.h"

namespace {

using edittest::EditRun;
using edittest::kFailedHz;
using edittest::kFieldX;
using edittest::kFieldY;
using edittest::RunEdit;
using edittest::Start;

using Tones = std::vector<unsigned>;

// Runs the directory editor in a scratch folder holding one subfolder and one plain file, and
// checks which paths it accepts. Run records the DOS current directory on both sides of the call,
// inside the driven program, so that a test can tell whether the check moved it. Each Run
// overwrites both records, so they are compared before the next one.
class EditDirectoryTest : public qvtest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    std::filesystem::create_directory(Path("sub"));
    WriteFile("plain.txt", "x");
  }
  // Runs the editor; the DOS current directory before and after it.
  EditRun Run(std::string initial, unsigned width, bool check, const std::string& script,
              Start start = {}) {
    return RunEdit(
        [=, this] {
          pc::dos::GetCurDir(dirBefore);
          std::string r = forms::EditDirectory(initial, static_cast<pc::Byte>(width), kFieldX,
                                               kFieldY, 0, check);
          pc::dos::GetCurDir(dirAfter);
          return r;
        },
        script, start);
  }
  std::string dirBefore, dirAfter;
};

// With the check off the path need not exist, and no separator is added.
TEST_F(EditDirectoryTest, WithoutTheCheckReturnsTheTextAsTyped) {
  auto r = Run("", 20, false, "type nowhere\nkey Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, "nowhere");
  EXPECT_TRUE(r.Tones().empty());
}

// "sub" comes back as "sub\", while a path that already ends in a backslash is returned as typed,
// its case included.
TEST_F(EditDirectoryTest, AcceptsAnExistingDirectoryWithASeparatorAddedAndStaysPut) {
  for (std::string typed : {"sub", "SUB\\", "\\", "C:\\"}) {
    auto r = Run("", 20, true, "type " + typed + "\nkey Enter\n");
    ASSERT_TRUE(r.finished) << typed << r.run;
    EXPECT_EQ(r.result, typed.back() == '\\' ? typed : typed + "\\");
    EXPECT_TRUE(r.Tones().empty()) << typed;
    EXPECT_EQ(dirAfter, dirBefore);
  }
}

// Width 3 is used up by "sub"; the directory is accepted although the separator has no room.
TEST_F(EditDirectoryTest, AFullFieldGetsNoSeparator) {
  auto r = Run("", 3, true, "type sub\nkey Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, "sub");
}

TEST_F(EditDirectoryTest, RefusesWhatIsNoDirectoryAndEditsAgain) {
  for (std::string typed : {"missing", "plain.txt"}) {
    auto r =
        Run("", 20, true,
            "type " + typed + "\nkey Enter\nsettle\nscreen\nkey Ctrl-L\ntype sub\nkey Enter\n");
    ASSERT_TRUE(r.finished) << r.run;
    EXPECT_EQ(r.Tones(), Tones{kFailedHz}) << typed;
    // The separator is already in the field when the path is refused, hence one cell more than was
    // typed. The script needs Ctrl-L before "sub" to get rid of the old text.
    EXPECT_EQ(r.Field(r.run.screens[0], typed.size() + 1), typed + "\\");
    EXPECT_EQ(r.result, "sub\\");
    EXPECT_EQ(dirAfter, dirBefore);
  }
}

TEST_F(EditDirectoryTest, EscReturnsTheStartingTextAndLeavesTheSettingsUnchanged) {
  // Even after a refused pass and more changes.
  auto r = Run("sub\\", 20, true, "key Ctrl-L\ntype missing\nkey Enter\nsettle\nkey x Esc\n");
  ASSERT_TRUE(r.finished) << r.run;
  EXPECT_EQ(r.result, "sub\\");
  EXPECT_FALSE(r.changed);
  // The blank in the fifth cell shows that the longer refused text was wiped when the starting
  // text came back.
  EXPECT_EQ(r.Field(r.run.Last(), 5), "sub\\ ");
  auto keep = Run("sub\\", 20, true, "key x Esc\n", Start{false, true});
  EXPECT_TRUE(keep.changed);
}

TEST_F(EditDirectoryTest, TheFieldHoldsAtMostFortyCharacters) {
  auto r = Run(std::string(50, 'a'), 60, false, "key End b Enter\n");
  ASSERT_TRUE(r.finished) << r.run;
  // The 50 characters are cut to 40. End goes onto the last place of the full field, so b replaces
  // the fortieth a.
  EXPECT_EQ(r.result, std::string(39, 'a') + "b");
}

}  // namespace
