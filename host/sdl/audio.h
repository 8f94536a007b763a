// The speaker through an SDL audio device. Changes come from the program's
// thread stamped in host time; the device's thread turns them into samples.
// The device is open only while the speaker is in use: a paused device's
// thread still wakes for every buffer. Without a device the speaker is silent.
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
  bool available = false;        // a device could be opened
  SDL_AudioDeviceID device = 0;  // 0 while closed
  AudioShared shared;
  unsigned hz = 0;              // the speaker as last set
  std::int64_t lastChange = 0;  // host micros of the last change
};

// Finds whether the default output device can be opened; false (and
// silence) without one.
bool OpenAudio(Audio& a);
void CloseAudio(Audio& a);
// Opens the device again when a tone starts after it was closed.
void AudioSpeaker(Audio& a, std::int64_t atMicros, unsigned hz);
// Closes a device that has been silent a while, so that an idle program
// costs no audio wake-ups; returns when the next such check is due.
std::int64_t AudioIdleCheck(Audio& a, std::int64_t nowMicros);

}  // namespace host::sdl
