#include "host/common/trouble.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace host {
namespace {

// A problem that went away while the program ran, and how often it did.
struct Recovered {
  std::string problem;
  std::uint64_t times = 0;
};

struct Source {
  std::string name;
  std::string problem;
  bool current = true;  // still failing: shown in the title
  std::uint64_t lost = 0;
  std::string lostOne, lostMany;
  std::vector<Recovered> recovered;  // in the order they first went away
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
  return trouble.sources.emplace_back(Source{std::string(name), {}, false, 0, {}, {}, {}});
}

void NoteRecovered(Source& s) {
  for (auto& r : s.recovered) {
    if (r.problem == s.problem) {
      ++r.times;
      return;
    }
  }
  s.recovered.push_back({s.problem, 1});
}

// Under the mutex: the title changed.
void TitleChanged() {
  trouble.stamp.fetch_add(1, std::memory_order_release);
  if (trouble.wake) trouble.wake();
}

// 1560 -> "1,560".
std::string Grouped(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  constexpr std::size_t kGroup = 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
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

void CountLoss(std::string_view source, Loss loss, std::uint64_t count) {
  if (count == 0) return;
  std::lock_guard lock(trouble.mutex);
  Source& s = SourceNamed(source);
  s.lost += count;
  s.lostOne = loss.one;
  s.lostMany = loss.many;
}

void ClearTrouble(std::string_view source) {
  std::lock_guard lock(trouble.mutex);
  for (auto& s : trouble.sources) {
    if (s.name == source && s.current) {
      s.current = false;
      NoteRecovered(s);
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
  std::string t = TroubleTitle();
  return t.empty() ? std::string(title) : std::string(title) + ": " + t;
}

namespace {

// "lost the broker (2 times); cannot reach the broker".
std::string RecoveredText(const Source& s) {
  std::string text;
  for (const auto& r : s.recovered) {
    if (!text.empty()) text += "; ";
    text += r.problem;
    if (r.times > 1) text += " (" + Grouped(r.times) + " times)";
  }
  return text;
}

}  // namespace

std::vector<std::string> TroubleLines() {
  std::lock_guard lock(trouble.mutex);
  std::vector<std::string> lines;
  for (const auto& s : trouble.sources) {
    const std::string lost =
        s.lost == 0 ? std::string()
                    : ", " + Grouped(s.lost) + " " + (s.lost == 1 ? s.lostOne : s.lostMany);
    // What is still wrong first, with what was lost; then, apart, what went
    // wrong and recovered.
    if (s.current) lines.push_back(s.name + ": " + s.problem + lost);
    if (!s.current && s.recovered.empty() && s.lost > 0)
      lines.push_back(s.name + ": " + lost.substr(2));
    if (s.recovered.empty()) continue;
    lines.push_back(s.name + ": recovered during the run: " + RecoveredText(s) +
                    (s.current ? "" : lost));
  }
  return lines;
}

void SetTroubleWaker(void (*wake)()) {
  std::lock_guard lock(trouble.mutex);
  trouble.wake = wake;
}

void ResetTrouble() {
  std::lock_guard lock(trouble.mutex);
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

}  // namespace host
