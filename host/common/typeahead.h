// Keys a front end takes faster than the program reads them: a queue of
// their own, handed to the BIOS buffer as it frees. And the two tap keys of
// the scoreboard: where held Shift keys cannot be seen, a tap of one stands
// for a short press of a Shift key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "pc/keyboard.h"

namespace host {

inline constexpr std::size_t kTypeAheadKeys = 256;

// The tap keys: Z is a press of left Shift (home), N of right Shift
// (visitors); with Ctrl, of Ctrl and that Shift (a point taken away).
inline constexpr char kHomeTapKey = 'Z';
inline constexpr char kVisitorsTapKey = 'N';

// The shift-state bits a tap key stands for; none for every other key.
std::optional<pc::Byte> TapBitsOf(pc::KeyStroke key);

struct QueuedKey {
  pc::KeyStroke key;
  bool text = false;     // pasted text: never a tap
  bool counted = false;  // a remote tap: never merged, and only a tap
};

struct TypeAhead {
  std::deque<QueuedKey> keys;   // not yet in the BIOS buffer
  std::deque<pc::Byte> taps;    // taps not yet begun
  pc::Byte tapBits = 0;         // what the tap under way holds
  std::int64_t tapRelease = 0;  // when it lets go
  std::int64_t nextTap = 0;     // the next tap begins no earlier
};

// Queues a key; false when the queue is full and the key is dropped.
bool QueueKey(TypeAhead& t, pc::KeyStroke key, bool text = false);

struct Fed {
  bool moved = false;     // keys went into the BIOS buffer
  int insertPresses = 0;  // Ins keys among them (the BIOS toggles Insert)
};
// Moves queued keys into the BIOS buffer while it has room, in order. A tap
// key waits until the buffer is empty and the program polls the keyboard
// (polling); then it becomes a tap where taps count (the scoreboard is
// shown), else it goes in as the key it is. A counted tap is never merged
// with one waiting, and is dropped where taps do not count. Other keys wait
// until the taps before them are over.
Fed FeedKeys(TypeAhead& t, bool polling, bool tapsCount);

// A tap holds its bits inside one tick of the PC clock and lets go before
// the next: the scoreboard sees it in one pass, and its lockout, counted in
// ticks, cannot run out while it is held, so it scores exactly one point at
// any sensitivity. Taps follow one another further apart than the longest
// lockout, so that none falls into the lockout of the one before; a tap
// like one still waiting is dropped (a held tap key repeats).
// Moves the taps on to now; true when the bits held changed.
bool StepTaps(TypeAhead& t, std::int64_t now);
// When StepTaps has something to do next (max: nothing).
std::int64_t NextTapChange(const TypeAhead& t, std::int64_t now);
// Keys or taps still to come.
bool Pending(const TypeAhead& t);

}  // namespace host
