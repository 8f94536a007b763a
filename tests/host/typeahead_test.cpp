// Keys on their way from a front end to the BIOS buffer, and the taps the
// two tap keys stand for on the scoreboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/keys.h"
#include "host/common/typeahead.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace host {
namespace {

using pc::Byte;
using pc::KeyStroke;

constexpr Byte kCtrlZ = 0x1A, kCtrlN = 0x0E;
constexpr std::int64_t kTick0 = 1000;  // some tick of the PC clock

KeyStroke Char(char c) { return *KeyForChar(c); }

// Takes every key of the BIOS buffer, as ASCII.
std::string TakeBuffer() {
  std::string got;
  while (pc::QueuedKeys() > 0) {
    pc::Regs r;
    r.ah = pc::bios::kReadKey;
    pc::Int16(r);
    got += static_cast<char>(r.al);
  }
  return got;
}

class TypeAheadTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::PowerOn(pc::MachineConfig{}); }
  void Queue(const std::string& text, bool pasted = false) {
    for (char c : text) QueueKey(t, Char(c), pasted);
  }
  TypeAhead t;
};

TEST(TapKeys, ZAndNWithOrWithoutCtrlAndNothingElse) {
  struct Case {
    KeyStroke key;
    int bits;  // -1: no tap key
  };
  const Byte z = Char('z').scan, n = Char('n').scan;
  const std::vector<Case> cases = {
      {{'z', z}, pc::kShiftLeft},
      {{'Z', z}, pc::kShiftLeft},
      {{kCtrlZ, z}, pc::kShiftLeft | pc::kShiftCtrl},
      {{'n', n}, pc::kShiftRight},
      {{'N', n}, pc::kShiftRight},
      {{kCtrlN, n}, pc::kShiftRight | pc::kShiftCtrl},
      {{0, z}, -1},    // Alt-Z
      {{'z', n}, -1},  // not the key that types it
      {Char('x'), -1},
      {Char('+'), -1},
      {{13, 0x1C}, -1},  // Enter
  };
  for (const auto& c : cases) {
    auto bits = TapBitsOf(c.key);
    EXPECT_EQ(bits ? *bits : -1, c.bits) << int{c.key.ascii} << "/" << int{c.key.scan};
  }
}

TEST_F(TypeAheadTest, KeysGoInAsTheBufferFreesInOrderUpToTheQueuesSize) {
  std::string text;
  for (std::size_t i = 0; i < kTypeAheadKeys + 10; ++i) text += static_cast<char>('a' + i % 7);
  Queue(text);
  EXPECT_EQ(t.keys.size(), kTypeAheadKeys) << "the rest is dropped";
  std::string got;
  for (int round = 0; round < 100 && (Pending(t) || pc::QueuedKeys() > 0); ++round) {
    EXPECT_TRUE(FeedKeys(t, false, false).moved || !Pending(t));
    EXPECT_LE(pc::QueuedKeys(), pc::kKeyBufferSize);
    got += TakeBuffer();
  }
  EXPECT_EQ(got, text.substr(0, kTypeAheadKeys));
}

TEST_F(TypeAheadTest, InsIsCountedAsItGoesIn) {
  QueueKey(t, {0, kScanIns});
  QueueKey(t, Char('a'));
  QueueKey(t, {0, kScanIns});
  EXPECT_EQ(FeedKeys(t, false, false).insertPresses, 2);
}

// A tap key waits for an empty buffer and a poll of the keyboard; then it is
// a tap where taps count and the key it is elsewhere. Pasted text never taps.
TEST_F(TypeAheadTest, TapKeysWaitTheirTurnAndTapOnlyWhereTapsCount) {
  Queue("ab");
  Queue("z");
  Queue("c");
  FeedKeys(t, true, true);
  EXPECT_EQ(TakeBuffer(), "ab") << "z waits for the keys before it";
  FeedKeys(t, false, true);
  EXPECT_EQ(TakeBuffer(), "") << "and for a poll";
  FeedKeys(t, true, true);
  ASSERT_EQ(t.taps.size(), 1u);
  EXPECT_EQ(t.taps.front(), pc::kShiftLeft);
  // c waits for the tap before it, held and let go.
  EXPECT_EQ(TakeBuffer(), "");
  const std::int64_t start = pc::TickStartMicros(kTick0);
  StepTaps(t, start);
  EXPECT_NE(t.tapBits, 0);
  FeedKeys(t, true, true);
  EXPECT_EQ(TakeBuffer(), "");
  StepTaps(t, NextTapChange(t, start));
  EXPECT_EQ(t.tapBits, 0);
  FeedKeys(t, true, true);
  EXPECT_EQ(TakeBuffer(), "c");

  TypeAhead other;
  QueueKey(other, Char('n'));
  QueueKey(other, Char('z'), true);
  FeedKeys(other, true, false);
  FeedKeys(other, true, true);
  EXPECT_EQ(TakeBuffer(), "nz");
  EXPECT_TRUE(other.taps.empty());
}

// Wherever in a tick a tap comes, it is held inside one tick, at least
// 20 ms, and lets go before the tick ends; the next tap comes 11 ticks
// later, after the longest lockout a point sets.
TEST_F(TypeAheadTest, ATapIsHeldInsideOneTick) {
  const std::int64_t start = pc::TickStartMicros(kTick0);
  const std::int64_t tick = pc::TickStartMicros(kTick0 + 1) - start;
  for (std::int64_t offset = 0; offset < tick; offset += 997) {
    TypeAhead tap;
    tap.taps = {pc::kShiftRight, pc::kShiftLeft};
    std::int64_t now = start + offset;
    std::int64_t pressed = -1;
    for (int step = 0; step < 10 && tap.tapBits == 0; ++step) {
      StepTaps(tap, now);
      if (tap.tapBits == 0) now = NextTapChange(tap, now);
    }
    ASSERT_EQ(tap.tapBits, pc::kShiftRight) << offset;
    pressed = now;
    std::int64_t release = NextTapChange(tap, now);
    EXPECT_EQ(pc::AbsoluteTick(release), pc::AbsoluteTick(pressed)) << offset;
    EXPECT_GE(release - pressed, 20000) << offset;
    EXPECT_FALSE(StepTaps(tap, release - 1));
    EXPECT_TRUE(StepTaps(tap, release));
    EXPECT_EQ(tap.tapBits, 0);
    std::int64_t next = NextTapChange(tap, release);
    EXPECT_EQ(next, pc::TickStartMicros(pc::AbsoluteTick(pressed) + 11)) << offset;
    EXPECT_TRUE(StepTaps(tap, next));
    EXPECT_EQ(tap.tapBits, pc::kShiftLeft);
  }
}

// A held tap key repeats: a tap like one still waiting is dropped, so at
// most one more comes after the key is let go.
TEST_F(TypeAheadTest, TapsLikeOneWaitingAreDropped) {
  for (int i = 0; i < 5; ++i) {
    Queue("z");
    FeedKeys(t, true, true);
  }
  Queue("n");
  FeedKeys(t, true, true);
  EXPECT_EQ(t.taps, (std::deque<Byte>{pc::kShiftLeft, pc::kShiftRight}));
}

// Remote taps count each one, and off the scoreboard they type nothing.
TEST_F(TypeAheadTest, CountedTapsAreNeverMergedAndOnlyTap) {
  for (int i = 0; i < 3; ++i) t.keys.push_back({Char('z'), false, true});
  t.keys.push_back({Char('n'), false, true});
  FeedKeys(t, true, true);
  EXPECT_EQ(t.taps,
            (std::deque<Byte>{pc::kShiftLeft, pc::kShiftLeft, pc::kShiftLeft, pc::kShiftRight}));
  TypeAhead off;
  off.keys.push_back({Char('z'), false, true});
  QueueKey(off, Char('a'));
  FeedKeys(off, true, false);
  EXPECT_EQ(TakeBuffer(), "a");
  EXPECT_TRUE(off.taps.empty());
  EXPECT_FALSE(Pending(off));
}

}  // namespace
}  // namespace host
