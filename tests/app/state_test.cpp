// Every module's state record is fresh at the start of each run.
#include "pc/state.h"

#include <gtest/gtest.h>

#include "tests/support/driver.h"
#include "ui/keyboard.h"

namespace {

TEST(StateTest, EveryRecordIsFreshWhenARunStarts) {
  // A run that leaves state behind...
  qvtest::Drive([] { ui::KeyCode = 42; ui::ShiftFlags = 3; }, "wait 0.1\n");
  // ...is gone in the next.
  std::vector<std::string> stale{"not checked"};
  qvtest::Drive([&] { stale = pc::StaleStates(); }, "wait 0.1\n");
  EXPECT_TRUE(stale.empty()) << "stale: " << ::testing::PrintToString(stale);
  EXPECT_FALSE(pc::StateNames().empty());
}

}  // namespace
