/*
 * Checks the two ways of reading keys, the blocking ui::GetKey and the non-blocking
 * ui::PollKeyboard, both of which leave their result in ui::keyboardState. Keys are queued through
 * pc::PushKey before the read. The two differ in what KeyChar holds for an extended key and in
 * whether EscPressed is ever cleared, so the tests cover both on the same kinds of key.
 */
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"

namespace {

using pc::Byte;

// A stroke is a character and a scan code; a character of 0 marks an extended key.
constexpr pc::KeyStroke kF1{0, ui::CodeOf(ui::Scan::kF1)};
constexpr pc::KeyStroke kEsc{27, 1};
constexpr pc::KeyStroke kLetterA{'a', 30};
constexpr pc::KeyStroke kAltX{0, ui::CodeOf(ui::Scan::kAltX)};

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::PowerOn({});
    // Running an empty program resets the modules' globals, so no key state carries over from an
    // earlier test.
    pc::RunProgram(+[] {}, {});
  }
  static void Push(pc::KeyStroke k) { ASSERT_TRUE(pc::PushKey(k)); }
};

TEST_F(KeyboardTest, GetKeyReadsAnExtendedKeyAsItsScanCode) {
  Push(kF1);
  EXPECT_EQ(ui::GetKey(), (ui::Key{59, true}));
  EXPECT_TRUE(ui::keyboardState.KeyExtended);
  EXPECT_EQ(ui::keyboardState.KeyCode, 59);
  EXPECT_EQ(ui::keyboardState.KeyChar, 59);
  EXPECT_FALSE(ui::keyboardState.EscPressed);
  EXPECT_EQ(pc::QueuedKeys(), 0);
}

// F1 is read first so that KeyExtended is true and the second read has to clear it.
TEST_F(KeyboardTest, GetKeyReadsAnOrdinaryKeyAsItsCharacter) {
  Push(kF1);
  Push(kLetterA);
  ui::GetKey();
  EXPECT_EQ(ui::GetKey(), (ui::Key{'a', false}));
  EXPECT_FALSE(ui::keyboardState.KeyExtended);
  EXPECT_EQ(ui::keyboardState.KeyCode, 'a');
  EXPECT_EQ(ui::keyboardState.KeyChar, 'a');
}

TEST_F(KeyboardTest, GetKeySetsAndClearsEscPressed) {
  Push(kEsc);
  Push(kLetterA);
  ui::GetKey();
  EXPECT_TRUE(ui::keyboardState.EscPressed);
  ui::GetKey();
  EXPECT_FALSE(ui::keyboardState.EscPressed);
}

TEST_F(KeyboardTest, ExtendedScanCodeOf27IsNotEsc) {
  // Scan code 27 equals the character code of Esc, so a check on KeyCode alone would take this key
  // for Esc.
  Push({0, 27});
  ui::GetKey();
  EXPECT_FALSE(ui::keyboardState.EscPressed);
  Push({0, 27});
  ui::PollKeyboard();
  EXPECT_FALSE(ui::keyboardState.EscPressed);
}

TEST_F(KeyboardTest, PollReadsAnExtendedKeyAsZeroPlusScanCode) {
  Push(kF1);
  EXPECT_TRUE(ui::PollKeyboard());
  EXPECT_TRUE(ui::keyboardState.KeyExtended);
  // Here a poll differs from GetKey, which puts 59 in KeyChar as well.
  EXPECT_EQ(ui::keyboardState.KeyChar, 0);
  EXPECT_EQ(ui::keyboardState.KeyCode, 59);
  EXPECT_EQ(pc::QueuedKeys(), 0);
}

TEST_F(KeyboardTest, PollReadsAnOrdinaryKeyAsItsCharacterNotItsScanCode) {
  Push(kLetterA);
  EXPECT_TRUE(ui::PollKeyboard());
  EXPECT_FALSE(ui::keyboardState.KeyExtended);
  EXPECT_EQ(ui::keyboardState.KeyChar, 'a');
  EXPECT_EQ(ui::keyboardState.KeyCode, 'a');
}

TEST_F(KeyboardTest, PollWithNoKeyKeepsTheKeyAndRefreshesShiftFlags) {
  Push(kAltX);
  ui::PollKeyboard();
  pc::SetShiftState(pc::kShiftLeft | pc::kShiftNumLock);
  EXPECT_FALSE(ui::PollKeyboard());
  // KeyExtended speaks only for the latest poll, while KeyChar and KeyCode keep the last key;
  // after an empty poll the flag no longer tells that KeyCode is a scan code.
  EXPECT_FALSE(ui::keyboardState.KeyExtended);
  EXPECT_EQ(ui::keyboardState.KeyChar, 0);
  EXPECT_EQ(ui::keyboardState.KeyCode, ui::CodeOf(ui::Scan::kAltX));
  EXPECT_EQ(ui::keyboardState.ShiftFlags, ui::kShiftLeft | ui::kShiftNumLock);
  pc::SetShiftState(0);
  ui::PollKeyboard();
  EXPECT_EQ(ui::keyboardState.ShiftFlags, 0);
}

TEST_F(KeyboardTest, PollSamplesShiftFlagsAlongWithAKey) {
  pc::SetShiftState(pc::kShiftRight | pc::kShiftCtrl);
  Push(kLetterA);
  ui::PollKeyboard();
  EXPECT_EQ(ui::keyboardState.ShiftFlags, ui::kShiftRight | ui::kShiftCtrl);
}

TEST_F(KeyboardTest, EscReadByPollKeepsSettingEscPressed) {
  Push(kEsc);
  EXPECT_TRUE(ui::PollKeyboard());
  EXPECT_TRUE(ui::keyboardState.EscPressed);
  // The empty poll looks at the remembered key, which is still Esc, and sets the flag again.
  // Clearing EscPressed by hand therefore doesn't last until another key is read.
  ui::keyboardState.EscPressed = false;
  EXPECT_FALSE(ui::PollKeyboard());
  EXPECT_TRUE(ui::keyboardState.EscPressed);
  // Another key ends it, but a poll never clears the flag itself.
  Push(kLetterA);
  ui::keyboardState.EscPressed = false;
  ui::PollKeyboard();
  EXPECT_FALSE(ui::keyboardState.EscPressed);
  Push(kEsc);
  ui::PollKeyboard();
  Push(kLetterA);
  ui::PollKeyboard();
  EXPECT_TRUE(ui::keyboardState.EscPressed);
}

TEST_F(KeyboardTest, GlobalsStartCleared) {
  Push(kEsc);
  ui::PollKeyboard();
  // A new program run without PowerOn is enough to clear the remembered Esc.
  pc::RunProgram(+[] {}, {});
  EXPECT_EQ(ui::keyboardState.KeyChar, 0);
  EXPECT_EQ(ui::keyboardState.KeyCode, 0);
  EXPECT_FALSE(ui::keyboardState.EscPressed);
  EXPECT_FALSE(ui::keyboardState.KeyExtended);
}

}  // namespace
