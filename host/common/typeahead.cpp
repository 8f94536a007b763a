#include "host/common/typeahead.h"

#include <algorithm>
#include <array>
#include <limits>

#include "host/common/keys.h"
#include "pc/clock.h"
#include "pc/every_tick.h"

namespace host {
namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// A tap lets go this long before its tick ends, so that a pass of the
// program that saw it held also reads the clock inside that tick.
constexpr std::int64_t kReleaseMargin = 10000;  // microseconds
// A tap is held at least this long; later in a tick it waits for the next.
constexpr std::int64_t kShortestHold = 20000;
// Taps begin this many ticks apart: one more than the scoreboard's longest
// lockout (sensitivity 10).
constexpr std::int64_t kTapSpacingTicks = 11;
constexpr pc::Byte kCtrlOfLetter = 0x40;  // Ctrl with a letter: its capital - 0x40
constexpr char kLowerCase = 'a' - 'A';

struct TapKey {
  char letter;  // capital
  pc::Byte shift;
};
constexpr std::array<TapKey, 2> kTapKeys = {{
    {kHomeTapKey, pc::kShiftLeft},
    {kVisitorsTapKey, pc::kShiftRight},
}};

}  // namespace

std::optional<pc::Byte> TapBitsOf(pc::KeyStroke key) {
  for (const TapKey& t : kTapKeys) {
    auto lower = static_cast<char>(t.letter + kLowerCase);
    auto typed = KeyForChar(lower);
    if (!typed || key.scan != typed->scan) continue;
    auto capital = static_cast<pc::Byte>(t.letter);
    if (key.ascii == capital || key.ascii == static_cast<pc::Byte>(lower)) return t.shift;
    if (key.ascii == capital - kCtrlOfLetter)
      return static_cast<pc::Byte>(t.shift | pc::kShiftCtrl);
  }
  return std::nullopt;
}

bool QueueKey(TypeAhead& t, pc::KeyStroke key, bool text) {
  if (t.keys.size() >= kTypeAheadKeys) return false;
  t.keys.push_back({key, text});
  return true;
}

QV_EVERY_TICK Fed FeedKeys(TypeAhead& t, bool polling, bool tapsCount) {
  Fed fed;
  while (!t.keys.empty()) {
    const QueuedKey& q = t.keys.front();
    std::optional<pc::Byte> tap = q.text ? std::nullopt : TapBitsOf(q.key);
    // Another key waits for the taps before it: one that starts the clock
    // while a tap is held would have it score twice.
    if (!tap && (t.tapBits != 0 || !t.taps.empty())) break;
    if (tap) {
      if (!polling || pc::QueuedKeys() > 0) break;
      if (tapsCount || q.counted) {
        const bool waiting = std::find(t.taps.begin(), t.taps.end(), *tap) != t.taps.end();
        if (tapsCount && (q.counted || !waiting)) t.taps.push_back(*tap);
        t.keys.pop_front();
        continue;
      }
    }
    if (!pc::PushKey(q.key)) break;
    if (q.key.ascii == 0 && q.key.scan == kScanIns) ++fed.insertPresses;
    fed.moved = true;
    t.keys.pop_front();
  }
  return fed;
}

QV_EVERY_TICK bool StepTaps(TypeAhead& t, std::int64_t now) {
  bool changed = false;
  if (t.tapBits != 0 && now >= t.tapRelease) {
    t.tapBits = 0;
    changed = true;
  }
  if (t.tapBits != 0 || t.taps.empty() || now < t.nextTap) return changed;
  std::int64_t tick = pc::AbsoluteTick(now);
  std::int64_t tickEnd = pc::TickStartMicros(tick + 1);
  if (tickEnd - kReleaseMargin - now < kShortestHold) {
    t.nextTap = tickEnd;
    return changed;
  }
  t.tapBits = t.taps.front();
  t.taps.pop_front();
  t.tapRelease = tickEnd - kReleaseMargin;
  t.nextTap = pc::TickStartMicros(tick + kTapSpacingTicks);
  return true;
}

QV_EVERY_TICK std::int64_t NextTapChange(const TypeAhead& t, std::int64_t now) {
  if (t.tapBits != 0) return std::max(t.tapRelease, now);
  if (!t.taps.empty()) return std::max(t.nextTap, now);
  return kNever;
}

bool Pending(const TypeAhead& t) { return !t.keys.empty() || !t.taps.empty() || t.tapBits != 0; }

}  // namespace host
