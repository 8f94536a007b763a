/*
 * Keeps one process-wide record of reported lines behind a single mutex, which every public
 * function takes. Tell puts a line through two separate checks: text not told before goes to
 * standard error, or waits while held, and text that differs from the source's current line
 * replaces it and signals a change. Clear drops a source's entry, and Title joins the entries that
 * remain.
 */
#include "host/common/trouble.h"

#include <algorithm>
#include <iostream>
#include <mutex>
#include <utility>

namespace host::trouble {
namespace {

constexpr std::string_view kSeparator = " - ";

struct Current {
  std::string source, line;
};

struct TroubleState {
  std::mutex mutex;  // guards what follows
  std::string program = "QVANE";
  std::vector<std::string> told;
  std::vector<std::string> waiting;  // told while held
  std::vector<Current> current;
  bool held = false;
  std::uint64_t version = 0;
  std::function<void()> wake;
};

TroubleState& State() {
  static TroubleState s;
  return s;
}

void Write(const std::string& program, const std::vector<std::string>& lines) {
  for (const auto& l : lines) std::cerr << program << ": " << l << '\n';
  std::cerr.flush();
}

// The wake runs under the lock, so it cannot outlive an OnChange that
// takes it away.
void Changed(TroubleState& s) {
  ++s.version;
  // The mutex is held here and is not recursive, so a wake must not call back into these
  // functions.
  if (s.wake) s.wake();
}

}  // namespace

void SetProgramName(std::string_view name) {
  std::lock_guard lock(State().mutex);
  State().program = name;
}

void Tell(std::string_view source, std::string_view line) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::string text(line);
  // Compares the text alone: a second source telling the same line writes nothing, yet the line
  // still becomes its current trouble.
  if (std::find(s.told.begin(), s.told.end(), text) == s.told.end()) {
    s.told.push_back(text);
    if (s.held) {
      s.waiting.push_back(text);
    } else {
      Write(s.program, {text});
    }
  }
  auto it = std::find_if(s.current.begin(), s.current.end(),
                         [&](const Current& c) { return c.source == source; });
  if (it == s.current.end()) {
    s.current.push_back({std::string(source), text});
  } else if (it->line != text) {
    it->line = text;
  } else {
    return;
  }
  Changed(s);
}

void Clear(std::string_view source) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  auto before = s.current.size();
  std::erase_if(s.current, [&](const Current& c) { return c.source == source; });
  if (s.current.size() != before) Changed(s);
}

void Hold() {
  std::lock_guard lock(State().mutex);
  State().held = true;
}

void Release() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.held = false;
  // Written before the lock is let go, so a line told meanwhile cannot overtake the waiting ones.
  Write(s.program, s.waiting);
  s.waiting.clear();
}

std::string Title(std::string_view base) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::string title(base);
  for (const auto& c : s.current) title += std::string(kSeparator) + c.line;
  return title;
}

std::uint64_t Version() {
  std::lock_guard lock(State().mutex);
  return State().version;
}

void OnChange(std::function<void()> wake) {
  std::lock_guard lock(State().mutex);
  State().wake = std::move(wake);
}

std::vector<std::string> Told() {
  std::lock_guard lock(State().mutex);
  return State().told;
}

void Reset() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.told.clear();
  s.waiting.clear();
  s.current.clear();
  s.held = false;
  // Counts on instead of returning to 0, so a caller comparing versions notices the reset; wake is
  // kept but not called.
  ++s.version;
}

}  // namespace host::trouble
