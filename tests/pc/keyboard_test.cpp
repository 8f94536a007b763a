/*
 * Checks the emulated keyboard BIOS through Int16, and the waits it asks of the host. Each test
 * starts from PowerOn, feeds keys or shift flags straight into the machine, then reads the
 * registers the service leaves. The last test swaps in a host whose clock stands still, so that
 * the deadlines handed to WaitUntil are the result.
 */
#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "pc/clock.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace {

TEST(KeyboardTest, BufferHoldsFifteenKeysInOrder) {
  pc::PowerOn({});
  for (int i = 0; i < pc::kKeyBufferSize; ++i) {
    EXPECT_TRUE(pc::PushKey({static_cast<pc::Byte>('a' + i), static_cast<pc::Byte>(i)}));
  }
  EXPECT_FALSE(pc::PushKey({'z', 0x2C})) << "the sixteenth key is dropped";
  EXPECT_EQ(pc::QueuedKeys(), pc::kKeyBufferSize);
  // The check must leave the key queued: if it took it, the read at i = 0 would give 'b' instead
  // of 'a'.
  for (int i = 0; i < pc::kKeyBufferSize; ++i) {
    pc::Regs r;
    r.ah = pc::bios::kCheckKey;
    pc::Int16(r);
    ASSERT_FALSE(r.zero);
    EXPECT_EQ(r.al, 'a' + i);
    r.ah = pc::bios::kReadKey;
    pc::Int16(r);
    EXPECT_EQ(r.al, 'a' + i);
    EXPECT_EQ(r.ah, i);
  }
  pc::Regs r;
  r.ah = pc::bios::kCheckKey;
  pc::Int16(r);
  EXPECT_TRUE(r.zero);
  EXPECT_TRUE(pc::PushKey({'x', 0x2D})) << "room again after reading";
}

TEST(KeyboardTest, ShiftFlagsService) {
  pc::PowerOn({});
  pc::SetShiftState(pc::kShiftLeft | pc::kShiftCapsLock);
  pc::Regs r;
  r.ah = pc::bios::kShiftFlags;
  pc::Int16(r);
  EXPECT_EQ(r.al, pc::kShiftLeft | pc::kShiftCapsLock);
}

// Records the deadline of every wait; time stands still.
struct WaitRecorder final : pc::Host {
  std::vector<std::int64_t> deadlines;
  std::int64_t NowMicros() override { return 1'000'000; }
  // Returns at once, so that even a wait without end cannot hang the test.
  void WaitUntil(std::int64_t deadline, bool) override { deadlines.push_back(deadline); }
  void Pump() override {}
  void Speaker(std::int64_t, unsigned) override {}
};

void CheckKey() {
  pc::Regs r;
  r.ah = pc::bios::kCheckKey;
  pc::Int16(r);
}

// An idle poll waits for the next tick; marked timeless, for input alone,
// that one poll only, and only where it would wait at all and the machine
// honours the mark.
TEST(KeyboardTest, ATimelessIdlePollWaitsForInputAlone) {
  constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();
  WaitRecorder host;
  const std::int64_t tick = pc::TickStartMicros(pc::AbsoluteTick(host.NowMicros()) + 1);
  struct Case {
    const char* what;
    bool honoured;
    std::function<void()> before;     // between the first poll and the second
    // An empty list means neither poll waited; a single tick means one did, and to the usual
    // deadline, so the mark was not carried on to it.
    std::vector<std::int64_t> waits;  // of the second and third polls
  };
  const Case cases[] = {
      {"unmarked", true, [] {}, {tick, tick}},
      {"marked", true, [] { pc::TimelessUntilInput(); }, {kForever, tick}},
      {"marked, not honoured", false, [] { pc::TimelessUntilInput(); }, {tick, tick}},
      {"marked, a key waits",
       true,
       [] {
         pc::TimelessUntilInput();
         pc::PushKey({'a', 0x1E});
       },
       {}},
      {"marked, the shift state changed",
       true,
       [] {
         pc::TimelessUntilInput();
         pc::SetShiftState(pc::kShiftLeft);
       },
       {tick}},
      {"marked, after a delay",
       true,
       [] {
         pc::TimelessUntilInput();
         pc::NoteActivity();
       },
       {tick}},
  };
  pc::SetHost(&host);
  for (const Case& c : cases) {
    pc::MachineConfig config;
    config.timelessWaits = c.honoured;
    // A fresh machine per case: a key left queued by an earlier case would keep later polls from
    // waiting.
    pc::PowerOn(config);
    CheckKey();
    host.deadlines.clear();
    c.before();
    CheckKey();
    CheckKey();
    EXPECT_EQ(host.deadlines, c.waits) << c.what;
  }
  // The recorder is a local, so the machine must let go of it before the test returns.
  pc::SetHost(nullptr);
  pc::PowerOn({});
}

}  // namespace
