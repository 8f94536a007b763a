// What the driver prints for screen, attrs and sounds.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace host::headless {

void PrintScreen(std::ostream& out);
void PrintAttrs(std::ostream& out);

struct SpeakerChange {
  std::int64_t micros;
  unsigned hz;
};
// Prints the tones completed among the changes and drops them, keeping a
// tone still sounding.
void PrintSounds(std::ostream& out, std::vector<SpeakerChange>& changes);

}  // namespace host::headless
