// Trouble told while running: once on standard error, in the title while
// it lasts, held back while a full screen owns the terminal.
#include <gtest/gtest.h>

#include "host/common/trouble.h"

namespace {

namespace trouble = host::trouble;

TEST(Trouble, EachLineIsToldOnceAndTheTitleFollowsWhatLasts) {
  // The trouble list is shared by the whole process, so both tests reset it before and after; a
  // line left by one would show in the other's title and output.
  trouble::Reset();
  trouble::SetProgramName("QVANE");
  int wakes = 0;
  trouble::OnChange([&] { ++wakes; });
  testing::internal::CaptureStderr();
  trouble::Tell("mqtt", "mqtt: cannot reach the broker");
  trouble::Tell("mqtt", "mqtt: cannot reach the broker");  // tried again
  trouble::Tell("log", "log: disk full");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "QVANE: mqtt: cannot reach the broker\nQVANE: log: disk full\n");
  EXPECT_EQ(trouble::Title("QVANE"), "QVANE - mqtt: cannot reach the broker - log: disk full");
  // Three calls to Tell wake only twice, because the repeated mqtt line changes nothing.
  EXPECT_EQ(wakes, 2);
  auto version = trouble::Version();
  trouble::Clear("mqtt");  // connected again
  EXPECT_EQ(trouble::Title("QVANE"), "QVANE - log: disk full");
  // Clear has to move the version too, or a reader comparing versions would keep a title with the
  // mqtt line in it.
  EXPECT_GT(trouble::Version(), version);
  // The callback holds a reference to the local wakes, so it comes off before the test returns.
  trouble::OnChange(nullptr);
  trouble::Reset();
  EXPECT_EQ(trouble::Title("QVANE"), "QVANE");
}

TEST(Trouble, LinesWaitWhileHeld) {
  trouble::Reset();
  trouble::SetProgramName("QVANE");
  trouble::Hold();
  testing::internal::CaptureStderr();
  trouble::Tell("mqtt", "mqtt: lost the broker");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Reading the capture above ended it, so a new one must start before Release writes the held
  // line.
  testing::internal::CaptureStderr();
  trouble::Release();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "QVANE: mqtt: lost the broker\n");
  EXPECT_EQ(trouble::Told(), std::vector<std::string>{"mqtt: lost the broker"});
  trouble::Reset();
}

}  // namespace
