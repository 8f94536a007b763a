/*
 * Collects key presses, log lines and leased shift bits under one mutex and hands them over in
 * batches. PostKey, Hold and Release change the shared state under the lock, then release it, set
 * posted and call the waker. Drain first reads posted and firstLapse without the lock and returns
 * early if neither calls for work; otherwise it takes the queues, expires leases and reports the
 * bits still held. Take passes that result on to the type-ahead and the board's events. Code that
 * changes the leases must also update firstLapse, or a quiet inbox would miss an expiry.
 */
#include "host/common/remote.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>

#include "pc/board.h"
#include "pc/every_tick.h"

namespace host::remote {
namespace {

constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

struct Lease {
  std::string holder;
  pc::Byte bits = 0;
  std::int64_t until = 0;  // steady microseconds
  std::string lapsed;
};

struct RemoteState {
  std::mutex mutex;  // guards what follows, up to the atomics
  std::vector<pc::KeyStroke> keys;
  std::vector<std::string> notes;
  std::vector<Lease> leases;
  pc::Byte drainedBits = 0;  // what the last drain told the front end
  // Read without the lock: the drain's quick look.
  std::atomic<bool> posted{false};
  std::atomic<std::int64_t> firstLapse{kNone};
  std::atomic<Waker> waker{nullptr};
};
RemoteState remoteState;

std::int64_t SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Under the lock.
void NoteFirstLapse(const RemoteState& r) {
  std::int64_t first = kNone;
  for (const Lease& l : r.leases) first = std::min(first, l.until);
  remoteState.firstLapse = first;
}

void Posted() {
  remoteState.posted = true;
  // One read of the atomic serves both test and call, so SetWaker(nullptr) in between cannot cause
  // a null call.
  if (Waker wake = remoteState.waker) wake();
}

std::vector<Lease>::iterator Find(RemoteState& r, const std::string& holder) {
  return std::find_if(r.leases.begin(), r.leases.end(),
                      [&](const Lease& l) { return l.holder == holder; });
}

void AddNote(RemoteState& r, std::string note) {
  if (!note.empty()) r.notes.push_back(std::move(note));
}

pc::Byte HeldBits(const RemoteState& r) {
  pc::Byte bits = 0;
  // Holders may share bits: with holds of 0x01 and 0x03, releasing the second still leaves 0x01
  // down.
  for (const Lease& l : r.leases) bits = static_cast<pc::Byte>(bits | l.bits);
  return bits;
}

}  // namespace

void SetWaker(Waker wake) { remoteState.waker = wake; }

bool PostKey(pc::KeyStroke key, std::string note) {
  {
    std::lock_guard lock(remoteState.mutex);
    if (remoteState.keys.size() >= kKeysMax) return false;
    remoteState.keys.push_back(key);
    AddNote(remoteState, std::move(note));
  }
  Posted();
  return true;
}

bool Hold(const std::string& holder, pc::Byte bits, std::string note, std::string lapsed) {
  {
    std::lock_guard lock(remoteState.mutex);
    const std::int64_t until = SteadyMicros() + kLeaseMicros;
    auto it = Find(remoteState, holder);
    if (it != remoteState.leases.end()) {
      it->until = until;
      // A renewal may change the bits, but its note and lapsed text are dropped; the lapsed text
      // of the first call stays.
      it->bits = bits;
    } else {
      // The bound applies to new holders only, so renewals succeed even when the table is full.
      if (remoteState.leases.size() >= kHoldsMax) return false;
      remoteState.leases.push_back({holder, bits, until, std::move(lapsed)});
      AddNote(remoteState, std::move(note));
    }
    NoteFirstLapse(remoteState);
  }
  Posted();
  return true;
}

bool Release(const std::string& holder, std::string note) {
  {
    std::lock_guard lock(remoteState.mutex);
    auto it = Find(remoteState, holder);
    if (it == remoteState.leases.end()) return false;
    remoteState.leases.erase(it);
    AddNote(remoteState, std::move(note));
    NoteFirstLapse(remoteState);
  }
  Posted();
  return true;
}

QV_EVERY_TICK bool Drain(Drained& out) {
  RemoteState& r = remoteState;
  const std::int64_t first = r.firstLapse;
  if (!r.posted && first == kNone) {
    out.leaseLeft = -1;
    return false;
  }
  const std::int64_t now = SteadyMicros();
  if (!r.posted && now < first) {
    out.leaseLeft = first - now;
    return false;
  }
  std::lock_guard lock(r.mutex);
  // Cleared before the queues are taken, under the lock: a post that gets in later sets it again,
  // and at worst one drain finds nothing new.
  r.posted = false;
  out.keys.swap(r.keys);
  r.keys.clear();
  out.notes.swap(r.notes);
  r.notes.clear();
  for (auto it = r.leases.begin(); it != r.leases.end();) {
    if (it->until > now) {
      ++it;
      continue;
    }
    // The posted notes have already moved to out, so the lapse notes gathered here follow them.
    AddNote(r, std::move(it->lapsed));
    it = r.leases.erase(it);
  }
  out.notes.insert(out.notes.end(), std::make_move_iterator(r.notes.begin()),
                   std::make_move_iterator(r.notes.end()));
  r.notes.clear();
  NoteFirstLapse(r);
  const std::int64_t lapse = r.firstLapse;
  out.leaseLeft = lapse == kNone ? -1 : std::max<std::int64_t>(0, lapse - now);
  const pc::Byte held = HeldBits(r);
  // A plain renewal leaves the bits equal to drainedBits and so does not count as a change.
  const bool changed = !out.keys.empty() || !out.notes.empty() || held != r.drainedBits;
  r.drainedBits = held;
  out.held = held;
  return changed;
}

void Clear() {
  std::lock_guard lock(remoteState.mutex);
  remoteState.keys.clear();
  remoteState.notes.clear();
  remoteState.leases.clear();
  remoteState.drainedBits = 0;
  remoteState.posted = false;
  remoteState.firstLapse = kNone;
}

QV_EVERY_TICK bool Take(Taken& taken, TypeAhead& typeAhead, std::int64_t now) {
  Drained d;
  const bool changed = Drain(d);
  // leaseLeft is a duration because the caller's clock may differ from the steady clock: with now
  // 1,000,000 and 200,000 left, due is 1,200,000.
  taken.due = d.leaseLeft < 0 ? kNone : now + d.leaseLeft;
  if (!changed) return false;
  for (const std::string& note : d.notes) pc::board::Event(note);
  // A tap key from elsewhere is a tap that counts, each one.
  for (const pc::KeyStroke& key : d.keys) {
    if (typeAhead.keys.size() < kTypeAheadKeys) {
      typeAhead.keys.push_back({key, false, TapBitsOf(key).has_value()});
    }
  }
  const bool moved = !d.keys.empty() || d.held != taken.held;
  taken.held = d.held;
  return moved;
}

}  // namespace host::remote
