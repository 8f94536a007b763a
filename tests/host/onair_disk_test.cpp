// The feed and the log on disks that misbehave: a file system frozen
// (fsfreeze), as a stalled network share or a busy USB stick is, and one
// whose storage runs out under it, so that flushing fails while writing
// did not. Nothing the disk does holds up the program's thread or the
// end, and trouble leaves the title once the disk works again. Mounting
// needs root (CI runs as root).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/common/trouble.h"
#include "host/onair/feed.h"
#include "host/onair/gamelog.h"
#include "host/onair/text.h"
#include "pc/board.h"
#include "tests/support/driver.h"

namespace host::onair {
namespace {

using Clock = std::chrono::steady_clock;

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A small ext2 file system in an image on a tmpfs of its own, mounted
// through a loop device: Freeze stops every write to it, Starve leaves its
// image no room, so data it took fails to reach the disk.
class DiskTest : public qvtest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (::geteuid() != 0) {
      if (std::getenv("CI") != nullptr) FAIL() << "mounting needs root";
      GTEST_SKIP() << "mounting needs root";
    }
    backing = Path("backing");
    disk = Path("disk");
    ResetTrouble();
    ASSERT_TRUE(Shell("mkdir -p " + Quoted(backing) + " " + Quoted(disk) +
                      " && mount -t tmpfs -o size=4m tmpfs " + Quoted(backing) +
                      " && truncate -s 16M " + Quoted(backing + "/image") + " && mkfs.ext2 -q " +
                      Quoted(backing + "/image") + " && mount -o loop,errors=continue " +
                      Quoted(backing + "/image") + " " + Quoted(disk)));
    mounted = true;
  }
  void TearDown() override {
    if (mounted) {
      Thaw();
      Shell("umount -l " + Quoted(disk) + "; umount -l " + Quoted(backing));
    }
    ResetTrouble();
    ScratchTest::TearDown();
  }
  void Freeze() { ASSERT_TRUE(Shell("fsfreeze -f " + Quoted(disk))) << "fsfreeze works here"; }
  void Thaw() { Shell("fsfreeze -u " + Quoted(disk) + " 2>/dev/null"); }
  void Starve() { Shell("dd if=/dev/zero of=" + Quoted(backing + "/fill") + " bs=4k 2>/dev/null"); }
  void Unstarve() { ASSERT_TRUE(Shell("rm -f " + Quoted(backing + "/fill"))); }

  std::string backing, disk;
  bool mounted = false;
};

pc::board::Board Scored(int home) {
  return {true, {{"home", std::to_string(home), pc::board::Kind::kNumber, true}}, 0};
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(DiskTest, AFrozenDiskLosesLogLinesNotTimeAndTheEndWaitsTwoSeconds) {
  GameLog log;
  std::string error;
  ASSERT_TRUE(OpenGameLog(log, disk + "/game.log", error)) << error;
  WriteGameLog(log, "00:00  before the freeze");
  SettleGameLog(log);
  Freeze();
  // Every event returns at once (the test would hang here otherwise): the
  // writer holds at most a queue's worth, a queue's worth waits, the rest
  // are lost and said so.
  constexpr int kEvents = 2 * kLogQueueMax + 100;
  for (int i = 0; i < kEvents; ++i) WriteGameLog(log, "00:01  point home +1");
  EXPECT_EQ(TroubleTitle(), "log: the disk does not keep up");
  const auto asked = Clock::now();
  AskGameLogToEnd(log);
  EndGameLog(log, asked + kServiceEndWait);
  EXPECT_LT(Clock::now() - asked, kServiceEndWait + std::chrono::milliseconds(500));
  const auto lines = TroubleLines();
  ASSERT_EQ(lines.size(), 1u);
  // Lost at the door, or still waiting at the end: every one is counted.
  EXPECT_EQ(lines[0], "log: the disk did not answer at the end, 2,100 lines not written");
  Thaw();
}

TEST_F(DiskTest, AFrozenDiskHoldsUpNeitherTheFeedNorItsEnd) {
  Feed feed;
  std::string error;
  ASSERT_TRUE(OpenFeed(feed, disk + "/feed", error)) << error;
  WriteFeed(feed, Scored(1), "{}");
  SettleFeed(feed);
  ASSERT_EQ(Slurp(disk + "/feed/home.txt"), "1");
  Freeze();
  for (int home = 2; home <= 30; ++home) WriteFeed(feed, Scored(home), "{}");
  const auto asked = Clock::now();
  AskFeedToEnd(feed);
  EndFeed(feed, asked + kServiceEndWait);
  EXPECT_LT(Clock::now() - asked, kServiceEndWait + std::chrono::milliseconds(500));
  EXPECT_EQ(
      TroubleLines(),
      std::vector<std::string>{"feed: the disk did not answer at the end, 29 changes not written"});
  Thaw();
}

// Writing succeeds (the system keeps the data) and flushing it fails: the
// title says so, and no longer once a line reaches the disk again.
TEST_F(DiskTest, AFailedFlushLeavesTheTitleOnceTheLogReachesTheDisk) {
  GameLog log;
  std::string error;
  ASSERT_TRUE(OpenGameLog(log, disk + "/game.log", error)) << error;
  Starve();
  WriteGameLog(log, "00:00  " + std::string(64 * 1024, 'x'));
  SettleGameLog(log);
  EXPECT_EQ(TroubleTitle(), "log: disk full");
  Unstarve();
  WriteGameLog(log, "00:01  point home +1");
  SettleGameLog(log);
  EXPECT_EQ(TroubleTitle(), "");
  AskGameLogToEnd(log);
  EndGameLog(log, Clock::now() + kServiceEndWait);
  EXPECT_NE(Slurp(disk + "/game.log").find("point home +1"), std::string::npos);
}

// A feed on a full disk (the tmpfs itself) catches up by itself once there is room: no
// further change is needed for its files to hold the board.
TEST_F(DiskTest, AFeedOnAFullDiskCatchesUpWithoutAFurtherChange) {
  Feed feed;
  std::string error;
  ASSERT_TRUE(OpenFeed(feed, backing + "/feed", error)) << error;
  WriteFeed(feed, Scored(9), "{}");
  SettleFeed(feed);
  Starve();
  WriteFeed(feed, Scored(12), "{\"home\":12}");  // a new length: replaced whole, needs room
  SettleFeed(feed);
  EXPECT_EQ(TroubleTitle(), "feed: disk full");
  EXPECT_EQ(Slurp(backing + "/feed/home.txt"), "9");
  Unstarve();
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (Slurp(backing + "/feed/home.txt") != "12" && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(Slurp(backing + "/feed/home.txt"), "12");
  SettleFeed(feed);
  while (!TroubleTitle().empty() && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(TroubleTitle(), "");
  AskFeedToEnd(feed);
  EndFeed(feed, Clock::now() + kServiceEndWait);
  // The end tells it as over, with what it cost.
  EXPECT_EQ(TroubleLines(), std::vector<std::string>{
                                "feed: recovered during the run: disk full, 1 change not written"});
}

}  // namespace
}  // namespace host::onair

namespace host::onair {
namespace {

// A log on a full disk loses the lines it cannot write, counted, and
// writes the next once there is room.
TEST_F(DiskTest, ALogOnAFullDiskWritesAgainOnceThereIsRoom) {
  GameLog log;
  std::string error;
  ASSERT_TRUE(OpenGameLog(log, backing + "/game.log", error)) << error;
  Starve();
  WriteGameLog(log, "00:00  clock stopped");
  SettleGameLog(log);
  EXPECT_EQ(TroubleTitle(), "log: disk full");
  Unstarve();
  WriteGameLog(log, "00:00  clock started");
  SettleGameLog(log);
  EXPECT_EQ(TroubleTitle(), "");
  const std::string written = Slurp(backing + "/game.log");
  EXPECT_EQ(written.find("clock stopped"), std::string::npos);
  EXPECT_NE(written.find("clock started"), std::string::npos) << written;
  AskGameLogToEnd(log);
  EndGameLog(log, Clock::now() + kServiceEndWait);
  EXPECT_EQ(TroubleLines(), std::vector<std::string>{
                                "log: recovered during the run: disk full, 1 line not written"});
}

}  // namespace
}  // namespace host::onair
