// The services' worker type: what is handed over is all taken, a burst
// costs one wake, and the end waits no longer than its deadline for a
// thread that is stuck, whose record stays alive until it returns. Error
// texts asked for from many threads at once are each their own.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/common/trouble.h"
#include "host/onair/worker.h"

namespace host::onair {
namespace {

struct Counted {
  std::vector<int> items;
  int taken = 0;
};

TEST(Worker, EverythingHandedIsTakenAndABurstCostsOneWake) {
  std::atomic<int> rounds{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  Worker<Counted> worker;
  worker.Start([&rounds, released](WorkerSide<Counted>& side) {
    released.wait();  // a burst comes before the thread first looks
    for (;;) {
      ++rounds;
      const bool closing = side.Take([](Counted& c, bool end) {
        c.taken += static_cast<int>(c.items.size());
        c.items.clear();
        return end;
      });
      if (closing) return;
      side.Wait();
    }
  });
  for (int i = 0; i < 500; ++i) worker.Hand([i](Counted& c) { c.items.push_back(i); });
  release.set_value();
  worker.Settle([](const Counted& c) { return c.items.empty(); });
  EXPECT_EQ(worker.With([](const Counted& c) { return c.taken; }), 500);
  // One look for the burst, and at most one more for its single wake.
  EXPECT_LE(rounds.load(), 2);
  worker.Hand([](Counted& c) { c.items.push_back(0); });
  EXPECT_TRUE(worker.Close(WorkerClock::now() + kServiceEndWait));
  EXPECT_EQ(worker.With([](const Counted& c) { return c.taken; }), 501);
}

TEST(Worker, TheEndLetsAStuckThreadGoAtItsDeadlineAndItsRecordLives) {
  std::promise<void> unstick;
  std::shared_future<void> unstuck = unstick.get_future().share();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  Worker<Counted> worker;
  worker.Start([unstuck, finished](WorkerSide<Counted>& side) {
    side.Take([](Counted& c, bool) { c.taken = -1; });
    unstuck.wait();  // a system call that does not return
    side.Take([](Counted& c, bool) { c.taken = 1; });
    *finished = true;
  });
  const auto deadline = WorkerClock::now() + std::chrono::milliseconds(200);
  EXPECT_FALSE(worker.Close(deadline));
  EXPECT_GE(WorkerClock::now(), deadline);
  EXPECT_FALSE(*finished);
  worker.Hand([](Counted& c) { c.items.push_back(7); });  // harmless once let go
  unstick.set_value();
  while (!*finished) std::this_thread::yield();
  // The thread wrote into the record it shares after the end let it go.
  EXPECT_EQ(worker.With([](const Counted& c) { return c.taken; }), 1);
}

TEST(Worker, AThreadThatPollsSeesAHandOnItsWakeDescriptor) {
  Worker<Counted> worker;
  std::atomic<int> seen{0};
  worker.Start([&seen](WorkerSide<Counted>& side) {
    for (;;) {
      SleepOn(side.WakeFd(), std::nullopt);
      side.TakeWake();
      const bool closing = side.Take([&](Counted& c, bool end) {
        seen += static_cast<int>(c.items.size());
        c.items.clear();
        return end;
      });
      if (closing) return;
      side.Idle();
    }
  });
  worker.Hand([](Counted& c) { c.items = {1, 2, 3}; });
  worker.Settle([](const Counted& c) { return c.items.empty(); });
  EXPECT_EQ(seen.load(), 3);
  EXPECT_TRUE(worker.Close(WorkerClock::now() + kServiceEndWait));
}

// The text of an errno, asked for on many threads at once (as the
// services do), is that errno's own, unknown numbers included.
TEST(Worker, ErrorTextsFromManyThreadsAreEachTheirOwn) {
  const std::string denied = SystemError(EACCES);
  EXPECT_EQ(denied, "Permission denied");
  EXPECT_EQ(ProblemOf(ENOSPC), "disk full");
  EXPECT_EQ(ProblemOf(EDQUOT), "disk full");
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong, &denied] {
      const int unknown = 100000 + t;
      const std::string mine = "Unknown error " + std::to_string(unknown);
      for (int i = 0; i < 2000; ++i) {
        if (SystemError(unknown) != mine || ProblemOf(EACCES) != denied) ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace host::onair
