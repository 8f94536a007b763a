// Speaker sounds: beep, frequency sweep, chime.
#include "ui/sound.h"

#include <cstdlib>

#include "pc/clock.h"
#include "pc/state.h"

namespace ui {

SoundState soundState;

namespace {
pc::StateRecord<SoundState> record{"ui/sound", soundState};

constexpr unsigned kBeepMs = 50;
constexpr unsigned kChimeToneMs = 330;
constexpr unsigned kChimePauseMs = 30;

unsigned NonNegative(int v) { return v < 0 ? 0u : static_cast<unsigned>(v); }

// Speaker on at hz for ms, then off. A frequency of 0 or below keeps the
// speaker silent for the time.
void Tone(int hz, unsigned ms) {
  if (hz > 0) pc::SpeakerOn(static_cast<unsigned>(hz));
  pc::Delay(ms);
  pc::SpeakerOff();
}

// One sweep from start until one tone past stop.
void Sweep(int start, int stop, int step, unsigned toneMs) {
  int f = start;
  Tone(f, toneMs);
  int distance = 0;
  do {
    if (start > stop) {
      f -= step;
      distance = f - stop;
    } else {
      f += step;
      distance = stop - f;
    }
    Tone(f, toneMs);
  } while (distance >= 0);
}

}  // namespace

void Beep(std::uint16_t hz) {
  if (!soundState.SoundOn) return;
  Tone(hz, kBeepMs);
}

void SweepTone(std::int16_t start, std::int16_t stop, std::int16_t step, std::int16_t toneMs,
               std::int16_t count, std::int16_t pauseMs) {
  if (!soundState.SoundOn) return;
  // A negative step would never reach the end: its size is used.
  int stride = step == 0 ? 1 : std::abs(static_cast<int>(step));
  for (int i = 0; i < count; ++i) {
    Sweep(start, stop, stride, NonNegative(toneMs));
    pc::Delay(NonNegative(pauseMs));
  }
}

void PlayChime() {
  if (!soundState.SoundOn) return;
  for (std::uint16_t hz : soundState.ChimeTones) {
    Tone(hz, kChimeToneMs);
    pc::Delay(kChimePauseMs);
  }
}

}  // namespace ui
