/*
 * Keeps a reset and a compare function for each registered record, so that all records can be
 * renewed or checked without knowing their types.
 */
#include "pc/state.h"

namespace pc {
namespace {

struct Entry {
  // Only the pointer is kept, so the text must outlive the registry, as a string literal does.
  const char* name;
  std::function<void()> reset;
  std::function<bool()> fresh;
};

// Built on first use, so records of any translation unit may register.
std::vector<Entry>& Registry() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

void RegisterState(const char* name, std::function<void()> reset, std::function<bool()> fresh) {
  Registry().push_back({name, std::move(reset), std::move(fresh)});
}

void ResetAllStates() {
  for (auto& e : Registry()) e.reset();
}

std::vector<std::string> StaleStates() {
  std::vector<std::string> names;
  for (auto& e : Registry()) {
    if (!e.fresh()) names.emplace_back(e.name);
  }
  return names;
}

std::vector<std::string> StateNames() {
  std::vector<std::string> names;
  for (auto& e : Registry()) names.emplace_back(e.name);
  return names;
}

}  // namespace pc
