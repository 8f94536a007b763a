// Injected failures of the DOS file services, for tests: the Nth call of a
// service from the arming on fails with a DOS code, or (reads and writes)
// moves fewer bytes than asked, as at the end of a damaged file or on a full
// disk. Like the drive map this is the machine's wiring: it stays across
// program runs until cleared.
#pragma once
#include <optional>

#include "pc/types.h"

namespace pc::dos {

enum class Service { kOpen, kCreate, kRead, kWrite, kClose, kRename, kErase };

struct Fault {
  Service service = Service::kWrite;
  int nth = 1;     // which call fails, counted from the arming
  Word code = 0;   // the code returned; 0 with `bytes`: a short transfer
  Word bytes = 0;  // bytes a short read or write still moves
};

// Several faults may be armed at once, also on one service.
void ArmFault(const Fault& fault);
void ClearFaults();

// Clears the faults when it goes out of scope.
struct ScopedFaults {
  ScopedFaults() = default;
  ScopedFaults(const ScopedFaults&) = delete;
  ScopedFaults& operator=(const ScopedFaults&) = delete;
  ~ScopedFaults() { ClearFaults(); }
};

// For the services: counts a call and gives the fault whose turn it is.
std::optional<Fault> TakeFault(Service service);

}  // namespace pc::dos
