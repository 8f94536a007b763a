#include "pc/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int Cs(pc::DosTime t) { return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths; }

TEST(ClockTest, HundredthsStepFiveOrSixPerTick) {
  std::vector<int> steps;
  for (std::uint32_t t = 1000; t < 1040; ++t) {
    steps.push_back(Cs(pc::DosTimeOfTicks(t + 1)) - Cs(pc::DosTimeOfTicks(t)));
  }
  for (int s : steps) EXPECT_TRUE(s == 5 || s == 6) << s;
  // 18.2 ticks a second: over 182 ticks exactly 10 seconds pass, give or take one step.
  int tenSeconds = Cs(pc::DosTimeOfTicks(182)) - Cs(pc::DosTimeOfTicks(0));
  EXPECT_NEAR(tenSeconds, 1000, 6);
}

TEST(ClockTest, FormulaAtKnownTicks) {
  struct Case {
    std::uint32_t ticks;
    pc::DosTime t;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0}},
      {1, {0, 0, 0, 5}},   // 327680 / 59659 = 5.49
      {2, {0, 0, 0, 10}},  // 10.98
      {3, {0, 0, 0, 16}},  // 16.47
      {18, {0, 0, 0, 98}},
      {19, {0, 0, 1, 4}},
      {pc::kTicksPerDay - 1, {23, 59, 59, 94}},  // the last tick of the day
  };
  for (const auto& c : cases) {
    pc::DosTime t = pc::DosTimeOfTicks(c.ticks);
    EXPECT_EQ(Cs(t), Cs(c.t)) << c.ticks;
  }
}

TEST(ClockTest, FirstTickAtOrAfterAndMidnightWrap) {
  pc::DosTime noon{12, 0, 0, 0};
  std::int64_t tick = pc::FirstTickAtOrAfter(noon);
  EXPECT_GE(Cs(pc::DosTimeOfTicks(static_cast<std::uint32_t>(tick))), Cs(noon));
  EXPECT_LT(Cs(pc::DosTimeOfTicks(static_cast<std::uint32_t>(tick - 1))), Cs(noon));
  // Tick times round-trip through microseconds, a year on too.
  constexpr std::int64_t kYear = 365LL * pc::kTicksPerDay;
  const std::int64_t ticks[] = {0,       1,       17,      786520, 1573039,
                                1573040, 1573041, 1193180, kYear,  kYear + 1};
  for (std::int64_t t : ticks) {
    EXPECT_EQ(pc::AbsoluteTick(pc::TickStartMicros(t)), t);
    EXPECT_EQ(pc::AbsoluteTick(pc::TickStartMicros(t) - 1), t - (t > 0 ? 1 : 0));
  }
  // 1193180 ticks last exactly 65536 s.
  EXPECT_EQ(pc::TickStartMicros(1193180LL * 1000), 65536LL * 1000 * 1000000);
  // The BIOS count wraps at a day's ticks: the next day starts at 00:00:00.00.
  EXPECT_EQ(Cs(pc::DosTimeOfTicks(pc::kTicksPerDay % pc::kTicksPerDay)), 0);
}

}  // namespace
