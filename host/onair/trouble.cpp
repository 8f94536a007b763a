/*
 * Keeps one record per named source of trouble, shared by all threads under one mutex. Reports and
 * clearings change the records; a change that shows in the title raises a stamp and calls the
 * waker, so a reader can compare stamps without the lock and build the title when they differ. The
 * title lists current problems, while the lines also keep those that have passed, with what was
 * lost.
 */
#include "host/onair/trouble.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace host::onair {
namespace {

struct Source {
  std::string name;
  std::string problem;
  bool current = true;  // still failing: shown in the title
  std::uint64_t lost = 0;
  std::string lostOne, lostMany;
};

struct TroubleState {
  std::mutex mutex;             // guards what follows
  std::vector<Source> sources;  // in the order they first met trouble
  void (*wake)() = nullptr;
  std::atomic<unsigned> stamp{0};
};
// Never destroyed: a service's thread let go at the end (a disk that does
// not answer) may still report while the program's statics go.
union LastingTrouble {
  // A union does not destroy its member by itself, so with the empty destructor the mutex and the
  // list stay usable to the last.
  TroubleState state;
  LastingTrouble() : state() {}
  ~LastingTrouble() {}
};
LastingTrouble lasting;
TroubleState& trouble = lasting.state;

Source& SourceNamed(std::string_view name) {
  for (auto& s : trouble.sources) {
    if (s.name == name) return s;
  }
  // Starts as not current, so the first report always counts as a change. The reference holds
  // until the list next grows or is cleared, so use it under the same lock.
  return trouble.sources.emplace_back(Source{std::string(name), {}, false, 0, {}, {}});
}

// Under the mutex: the title changed.
void TitleChanged() {
  trouble.stamp.fetch_add(1, std::memory_order_release);
  // Runs with the mutex held: a waker that calls back into a function here that locks would
  // deadlock.
  if (trouble.wake) trouble.wake();
}

// 1560 -> "1,560".
std::string Grouped(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  constexpr std::size_t kGroup = 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: in 1560 before the 5, with three
    // left.
    if (i > 0 && (digits.size() - i) % kGroup == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

void ReportTrouble(std::string_view source, std::string_view problem, Loss loss,
                   std::uint64_t count) {
  std::lock_guard lock(trouble.mutex);
  Source& s = SourceNamed(source);
  // Counted before the early return below, so repeats of a known problem still add to the loss
  // without waking anyone.
  if (!loss.one.empty()) {
    s.lost += count;
    s.lostOne = loss.one;
    s.lostMany = loss.many;
  }
  if (s.current && s.problem == problem) return;
  s.problem = problem;
  s.current = true;
  TitleChanged();
}

void ClearTrouble(std::string_view source) {
  std::lock_guard lock(trouble.mutex);
  for (auto& s : trouble.sources) {
    if (s.name == source && s.current) {
      // The record stays, with its problem and loss, for TroubleLines.
      s.current = false;
      TitleChanged();
    }
  }
}

unsigned TroubleStamp() { return trouble.stamp.load(std::memory_order_acquire); }

std::string TroubleTitle() {
  std::lock_guard lock(trouble.mutex);
  std::string title;
  for (const auto& s : trouble.sources) {
    if (!s.current) continue;
    if (!title.empty()) title += "; ";
    title += s.name + ": " + s.problem;
  }
  return title;
}

std::string TitleWithTrouble(std::string_view title) {
  // TroubleTitle takes the lock itself, and the mutex is not recursive, so none is held here.
  std::string t = TroubleTitle();
  return t.empty() ? std::string(title) : std::string(title) + ": " + t;
}

std::vector<std::string> TroubleLines() {
  std::lock_guard lock(trouble.mutex);
  std::vector<std::string> lines;
  for (const auto& s : trouble.sources) {
    std::string line = s.name + ": " + s.problem;
    if (s.lost > 0) line += ", " + Grouped(s.lost) + " " + (s.lost == 1 ? s.lostOne : s.lostMany);
    lines.push_back(std::move(line));
  }
  return lines;
}

void SetTroubleWaker(void (*wake)()) {
  std::lock_guard lock(trouble.mutex);
  trouble.wake = wake;
}

void ResetTrouble() {
  std::lock_guard lock(trouble.mutex);
  // With nothing recorded the title cannot change, so no wake is sent.
  if (trouble.sources.empty()) return;
  trouble.sources.clear();
  TitleChanged();
}

std::string SystemError(int error) {
  // Unlike strerror, no buffer shared between threads.
  const char* text = ::strerrordesc_np(error);
  return text != nullptr ? text : "Unknown error " + std::to_string(error);
}

std::string ProblemOf(int error) {
  if (error == ENOSPC || error == EDQUOT) return "disk full";
  return SystemError(error);
}

}  // namespace host::onair
