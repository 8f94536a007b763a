// The speaker through an SDL audio device. Changes come from the program's
// thread stamped in host time; the device's thread turns them into samples.
// Without a device the speaker is silent.
#pragma once
#include <SDL_audio.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "host/sdl/synth.h"

namespace host::sdl {

struct AudioShared {
  std::mutex lock;
  std::vector<ToneChange> incoming;  // host time, not yet taken by the device
  // Device side: changes in device time (micros from the device's first sample).
  std::vector<ToneChange> changes;
  SampleClock clock;
  std::int64_t nextSample = 0;    // first sample not yet rendered
  std::int64_t hostToDevice = 0;  // added to host micros
  bool anchored = false;
  int bufferSamples = 0;
};

struct Audio {
  SDL_AudioDeviceID device = 0;
  AudioShared shared;
  unsigned hz = 0;              // the speaker as last set
  std::int64_t lastChange = 0;  // host micros of the last change
  bool paused = true;
};

// Opens the default output device, paused; false (and silence) without one.
bool OpenAudio(Audio& a);
void CloseAudio(Audio& a);
void AudioSpeaker(Audio& a, std::int64_t atMicros, unsigned hz);
// Pauses a device that has been silent a while, so that an idle program
// costs no audio wake-ups; returns when the next such check is due.
std::int64_t AudioIdleCheck(Audio& a, std::int64_t nowMicros);

}  // namespace host::sdl
