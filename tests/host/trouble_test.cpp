// Trouble the listeners report: what the title shows while it lasts and
// the lines left for the end.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/common/trouble.h"

namespace host {
namespace {

// Singular and plural wording of a loss: one count gives "1 viewer turned away", 1560 give "1,560
// lines not written".
constexpr Loss kLine{"line not written", "lines not written"};

// Atomic because the waker can run on whichever thread reports, and the third test reports from
// four.
std::atomic<int> wakes{0};
void CountWake() { ++wakes; }

// Trouble state is shared by the whole process, so it is reset on both sides of each test;
// otherwise one test's problems would show in the next.
class TroubleTest : public testing::Test {
 protected:
  void SetUp() override { ResetTrouble(); }
  void TearDown() override {
    // Dropped before the reset, so that clearing up cannot count as a wake.
    SetTroubleWaker(nullptr);
    ResetTrouble();
  }
};

TEST_F(TroubleTest, TheTitleShowsWhatFailsNowAndTheEndKeepsWhatWasLost) {
  EXPECT_EQ(TitleWithTrouble("QVANE"), "QVANE");
  EXPECT_TRUE(TroubleLines().empty());
  unsigned stamp = TroubleStamp();
  for (int i = 0; i < 1560; ++i) ReportTrouble("log", "disk full", kLine);
  ReportTrouble("feed", "Permission denied");
  // The 1,560 equal reports move the stamp once and the feed report once more, hence 2.
  EXPECT_EQ(TroubleStamp(), stamp + 2) << "only changes of the title count";
  EXPECT_EQ(TitleWithTrouble("QVANE"), "QVANE: log: disk full; feed: Permission denied");
  ClearTrouble("log");  // the disk has room again
  EXPECT_EQ(TroubleTitle(), "feed: Permission denied");
  // Clearing a source that has no current trouble changes nothing: the stamp stays at the 3
  // reached by the first clear.
  ClearTrouble("log");
  EXPECT_EQ(TroubleStamp(), stamp + 3);
  ReportTrouble("overlay", "too many viewers", {"viewer turned away", "viewers turned away"});
  EXPECT_EQ(TroubleLines(),
            (std::vector<std::string>{"log: recovered during the run: disk full, 1,560 lines "
                                      "not written",
                                      "feed: Permission denied",
                                      "overlay: too many viewers, 1 viewer turned away"}));
  ResetTrouble();
  EXPECT_EQ(TroubleTitle(), "");
  EXPECT_TRUE(TroubleLines().empty());
}

// The end tells what is still wrong apart from what went wrong and
// recovered, each recovered problem once with how often.
TEST_F(TroubleTest, TheEndKeepsWhatRecoveredApartFromWhatIsStillWrong) {
  constexpr Loss kEvent{"event not delivered", "events not delivered"};
  for (int i = 0; i < 2; ++i) {
    ReportTrouble("mqtt", "lost the broker");
    // A later text replaces the earlier one while the trouble lasts, so each round files only
    // "cannot reach the broker" as recovered, and two rounds give "(2 times)".
    ReportTrouble("mqtt", "cannot reach the broker", kEvent);  // the same outage
    ClearTrouble("mqtt");
  }
  ReportTrouble("mqtt", "the broker refused a publish");
  ClearTrouble("mqtt");
  EXPECT_EQ(TroubleTitle(), "");
  EXPECT_EQ(
      TroubleLines(),
      std::vector<std::string>{"mqtt: recovered during the run: cannot reach the broker (2 times); "
                               "the broker refused a publish, 2 events not delivered"});
  // With the source failing again, its loss count of 2 moves from the recovered line to the
  // current one, and is not told twice.
  ReportTrouble("mqtt", "lost the broker");
  EXPECT_EQ(TroubleLines(),
            (std::vector<std::string>{
                "mqtt: lost the broker, 2 events not delivered",
                "mqtt: recovered during the run: cannot reach the broker (2 times); "
                "the broker refused a publish"}));
}

TEST_F(TroubleTest, ReportsFromOtherThreadsWakeTheFrontEndOnceAChange) {
  wakes = 0;
  SetTroubleWaker(&CountWake);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 1000; ++i) ReportTrouble("log", "disk full", kLine);
    });
  }
  // All threads must finish before the counts are read: 4 threads of 1,000 reports make 4,000
  // lines lost but one title change, so one wake.
  for (auto& t : threads) t.join();
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(TroubleLines(), std::vector<std::string>{"log: disk full, 4,000 lines not written"});
  ReportTrouble("log", "Input/output error");  // a new problem is a new title
  EXPECT_EQ(wakes, 2);
  SetTroubleWaker(nullptr);
  // The title changes here too, but with no waker set the count stays at 2.
  ReportTrouble("feed", "disk full");
  EXPECT_EQ(wakes, 2);
}

}  // namespace
}  // namespace host
