/*
 * Keeps typed keys in a ring: PushKey adds at the tail, and Int16 takes or peeks at the head for
 * the running program. The host is pumped before the ring is looked at, so keys it delivers then
 * count at once. PollIdle turns a program's polling loop into waits.
 */
#include "pc/keyboard.h"

#include <array>
#include <limits>

#include "pc/every_tick.h"
#include "pc/host.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

// A ring of kKeyBufferSize + 1 slots holds kKeyBufferSize keys, as the BIOS.
struct Keyboard {
  std::array<KeyStroke, kKeyBufferSize + 1> ring{};
  int head = 0, tail = 0;
  Byte shift = 0;
  Byte shiftAtLastPoll = 0;
  bool timeless = false;  // see TimelessUntilInput
};
Keyboard kb;

int Next(int i) { return (i + 1) % static_cast<int>(kb.ring.size()); }
bool Empty() { return kb.head == kb.tail; }

KeyStroke Take() {
  KeyStroke k = kb.ring[kb.head];
  kb.head = Next(kb.head);
  return k;
}

// Loops because the input that ends a wait may be a shift change alone, with no key queued.
void WaitForKey() {
  Host& host = CurrentHost();
  host.Pump();
  while (Empty()) {
    host.WaitUntil(std::numeric_limits<std::int64_t>::max(), true);
  }
}

}  // namespace

void PowerOnKeyboard() { kb = Keyboard{}; }

bool PushKey(KeyStroke key) {
  if (Next(kb.tail) == kb.head) return false;
  kb.ring[kb.tail] = key;
  kb.tail = Next(kb.tail);
  return true;
}

QV_EVERY_TICK int QueuedKeys() {
  // Negative once tail has wrapped: head 14 and tail 2 give -12, plus 16 slots is 4 keys.
  int n = kb.tail - kb.head;
  return n < 0 ? n + static_cast<int>(kb.ring.size()) : n;
}

QV_EVERY_TICK void SetShiftState(Byte state) { kb.shift = state; }
QV_EVERY_TICK Byte ShiftState() { return kb.shift; }

void TimelessUntilInput() { kb.timeless = true; }

QV_EVERY_TICK void PollIdle() {
  Host& host = CurrentHost();
  host.Pump();
  // Taken even when a key is waiting, so old activity can't stop a later poll from idling.
  bool busy = TakeActivity();
  bool timeless = kb.timeless && Config().timelessWaits;
  kb.timeless = false;
  if (Empty() && kb.shift == kb.shiftAtLastPoll && !busy) {
    host.WaitUntil(timeless ? std::numeric_limits<std::int64_t>::max() : NextTickMicros(host),
                   true);
  }
  // Read after the wait, so a shift change that ended it isn't news to the next poll.
  kb.shiftAtLastPoll = kb.shift;
}

QV_EVERY_TICK void Int16(Regs& r) {
  switch (r.ah) {
    case bios::kReadKey: {
      WaitForKey();
      KeyStroke k = Take();
      NoteActivity();  // the next poll has a key to act on: not idle
      r.al = k.ascii;
      r.ah = k.scan;
      break;
    }
    case bios::kCheckKey:
      PollIdle();
      r.zero = Empty();
      if (!r.zero) {
        r.al = kb.ring[kb.head].ascii;
        r.ah = kb.ring[kb.head].scan;
      }
      break;
    case bios::kShiftFlags:
      CurrentHost().Pump();
      r.al = kb.shift;
      break;
    default: break;
  }
}

}  // namespace pc
