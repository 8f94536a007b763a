// Keys from elsewhere (the control API, game controllers): an inbox any
// thread posts to and the program's thread drains in its input pump. A key
// press joins the front end's type-ahead as if typed; a hold keeps
// shift-state bits down under a lease that its holder renews, and that the
// draining side lets go once it goes unrenewed. Each post may carry a line
// for the game log, told on the program's thread in the order of the keys.
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/common/typeahead.h"
#include "pc/keyboard.h"

namespace host::remote {

// A hold not renewed within this long is let go.
inline constexpr std::int64_t kLeaseMicros = 500000;
// Bounds of what may wait in the inbox; a post beyond them is refused.
inline constexpr std::size_t kKeysMax = 256;
inline constexpr std::size_t kHoldsMax = 64;

// Called after every post, on the poster's thread: the front end's wait
// for input ends. Null: nobody waits.
using Waker = void (*)();
void SetWaker(Waker wake);

// Queues a key press; false when the inbox is full.
bool PostKey(pc::KeyStroke key, std::string note = {});
// Holds bits for holder (a new hold or a renewal), until kLeaseMicros from
// now; false when too many holds are on. The note is told when the hold
// begins, lapsed when its lease runs out.
bool Hold(const std::string& holder, pc::Byte bits, std::string note = {}, std::string lapsed = {});
// Lets a holder's bits go now; false when it held nothing.
bool Release(const std::string& holder, std::string note = {});

struct Drained {
  std::vector<pc::KeyStroke> keys;  // in the order posted
  std::vector<std::string> notes;   // the log lines, in order
  pc::Byte held = 0;                // every live hold's bits
  // Steady-clock microseconds until the first lease runs out (-1: none).
  std::int64_t leaseLeft = -1;
};
// Takes what was posted and lets go of leases run out; true when keys,
// notes or the bits held changed (out.held is then the bits now).
// out.leaseLeft is always set. Cheap when nothing was posted and no lease
// can be due.
bool Drain(Drained& out);

// Lets go of everything, noting nothing: a front end's end.
void Clear();

// A front end's side of the inbox: what it last drained.
struct Taken {
  pc::Byte held = 0;  // the holds' shift-state bits
  std::int64_t due =
      std::numeric_limits<std::int64_t>::max();  // a lease may run out (front end time)
};
// Drains into the front end's type-ahead at now (its own clock); the notes
// become the board channel's events. True when keys came or the bits held
// changed.
bool Take(Taken& taken, TypeAhead& typeAhead, std::int64_t now);

}  // namespace host::remote
