/*
 * Makes a chosen call of a service fail on demand. ArmFault restarts the count of its service, and
 * TakeFault counts each call while something is armed and hands out the fault whose nth matches.
 */
#include "pc/dos_faults.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace pc::dos {

namespace {

// Sizes the counters, so kErase has to stay the last Service.
constexpr std::size_t kServices = static_cast<std::size_t>(Service::kErase) + 1;

struct Faults {
  std::vector<Fault> armed;
  std::array<int, kServices> calls{};
};
Faults faults;

}  // namespace

void ArmFault(const Fault& fault) {
  faults.calls[static_cast<std::size_t>(fault.service)] = 0;
  faults.armed.push_back(fault);
}

void ClearFaults() { faults = Faults{}; }

std::optional<Fault> TakeFault(Service service) {
  if (faults.armed.empty()) return std::nullopt;
  const int call = ++faults.calls[static_cast<std::size_t>(service)];
  auto it = std::find_if(faults.armed.begin(), faults.armed.end(),
                         [&](const Fault& f) { return f.service == service && f.nth == call; });
  if (it == faults.armed.end()) return std::nullopt;
  Fault fault = *it;
  // Each fault strikes once: with nth 2 the first call passes and the second gets it.
  faults.armed.erase(it);
  return fault;
}

}  // namespace pc::dos
