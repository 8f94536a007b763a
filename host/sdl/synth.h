// The PC speaker as sound samples: a band-limited square wave built from the
// timestamped speaker changes.
#pragma once
#include <cstdint>
#include <span>

namespace host::sdl {

struct ToneChange {
  std::int64_t micros;  // when the speaker changed
  unsigned hz;          // 0: off
};

// Sample n is centred on originMicros + n / rate seconds.
struct SampleClock {
  int rate = 48000;
  std::int64_t originMicros = 0;
};

inline constexpr std::int16_t kSpeakerAmplitude = 6000;

// Fills out with samples first, first + 1, ... of the speaker signal. The
// changes are sorted by time; before the first the speaker is off. Each tone
// starts its square wave high at its change. The ideal wave is smoothed with
// a non-negative kernel three samples wide, so no sample exceeds amplitude,
// edges fall between samples where they belong and the result is the same
// however a range is split. A tone whose fundamental lies above half the
// sample rate has nothing left below it and is silent.
void Synthesize(std::span<const ToneChange> changes, SampleClock clock, std::int64_t first,
                std::span<std::int16_t> out, std::int16_t amplitude = kSpeakerAmplitude);

}  // namespace host::sdl
