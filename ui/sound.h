// Speaker sounds; all silent while SoundOn is false.
#pragma once
#include <array>
#include <cstdint>

namespace ui {

struct SoundState {
  // Sounds are wanted (starts true).
  bool SoundOn = true;
  // Notes of PlayChime in playing order, Hz.
  std::array<std::uint16_t, 3> ChimeTones = {950, 1400, 1800};
  bool operator==(const SoundState&) const = default;
};
extern SoundState soundState;

// Tone of hz for 50 ms.
void Beep(std::uint16_t hz);
// Count sweeps from start towards stop (one tone beyond it), each tone
// toneMs long, pauseMs after each sweep.
void SweepTone(std::int16_t start, std::int16_t stop, std::int16_t step, std::int16_t toneMs,
               std::int16_t count, std::int16_t pauseMs);
// The three chime tones, 330 ms each with a 30 ms pause after each.
void PlayChime();

}  // namespace ui
