#include "host/sdl/audio.h"

#include <SDL.h>
#include <alsa/error.h>

#include <algorithm>
#include <limits>

#include "pc/every_tick.h"

namespace host::sdl {
namespace {

constexpr int kRate = 48000;
constexpr Uint16 kBufferSamples = 512;
constexpr std::int64_t kMicrosPerSecond = 1000000;
// Changes are placed this many buffers after the sample being rendered
// when they arrive, so that a change is never late.
constexpr int kLeadBuffers = 3;
constexpr std::int64_t kCloseAfterMicros = 1000000;

std::int64_t SampleOf(const AudioShared& s, std::int64_t deviceMicros) {
  return deviceMicros * s.clock.rate / kMicrosPerSecond;
}
std::int64_t MicrosOf(const AudioShared& s, std::int64_t sample) {
  return sample * kMicrosPerSecond / s.clock.rate;
}

bool Silent(const AudioShared& s) {
  return s.changes.empty() ||
         (s.changes.back().hz == 0 && SampleOf(s, s.changes.back().micros) + 2 < s.nextSample);
}

// Moves new changes into device time. While the speaker is silent the
// mapping is set afresh whenever a change would land too early or too late
// (the first change, a device resumed after a pause, clock drift); while it
// sounds, the mapping stays, so tones keep their exact lengths.
void TakeIncoming(AudioShared& s) {
  std::int64_t lead = static_cast<std::int64_t>(kLeadBuffers) * s.bufferSamples;
  for (const auto& c : s.incoming) {
    std::int64_t at = SampleOf(s, c.micros + s.hostToDevice);
    bool off = at < s.nextSample + s.bufferSamples / 2 || at > s.nextSample + 2 * lead;
    if (Silent(s) && (!s.anchored || off)) {
      s.hostToDevice = MicrosOf(s, s.nextSample + lead) - c.micros;
      s.anchored = true;
    }
    s.changes.push_back({c.micros + s.hostToDevice, c.hz});
  }
  s.incoming.clear();
}

// Drops changes whose tones ended before the samples still to come.
void Prune(AudioShared& s) {
  std::size_t drop = 0;
  while (drop + 1 < s.changes.size() && SampleOf(s, s.changes[drop + 1].micros) + 2 < s.nextSample)
    ++drop;
  s.changes.erase(s.changes.begin(), s.changes.begin() + static_cast<std::ptrdiff_t>(drop));
  if (s.changes.size() == 1 && s.changes[0].hz == 0 && Silent(s)) s.changes.clear();
}

void Fill(void* user, Uint8* stream, int bytes) {
  auto& s = *static_cast<AudioShared*>(user);
  std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream),
                              static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
  std::lock_guard guard(s.lock);
  TakeIncoming(s);
  Prune(s);
  if (s.changes.empty()) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
  } else {
    Synthesize(s.changes, s.clock, s.nextSample, out);
  }
  s.nextSample += static_cast<std::int64_t>(out.size());
}

// Sound libraries report a missing device in messages of their own; for
// us that only means silence. They are silenced where they are made (SDL's
// audio log, the ALSA library's error handler), never by pointing standard
// error elsewhere, which the services' threads may write to at any time.
struct QuietState {
  SDL_LogOutputFunction forward = nullptr;  // SDL's own output, for the rest
  void* forwardData = nullptr;
  bool installed = false;
};
QuietState quietState;

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void LogUnlessAudio(void*, int category, SDL_LogPriority priority, const char* message) {
  if (category == SDL_LOG_CATEGORY_AUDIO || quietState.forward == nullptr) return;
  quietState.forward(quietState.forwardData, category, priority, message);
}

void QuietSoundLibraries(bool on) {
  if (on == quietState.installed) return;
  if (on) {
    SDL_LogGetOutputFunction(&quietState.forward, &quietState.forwardData);
    SDL_LogSetOutputFunction(&LogUnlessAudio, nullptr);
    snd_lib_error_set_handler(&DropAlsaMessage);
  } else {
    SDL_LogSetOutputFunction(quietState.forward, quietState.forwardData);
    snd_lib_error_set_handler(nullptr);
  }
  quietState.installed = on;
}

// Opens the device, playing; the device side starts from no changes.
bool OpenDevice(Audio& a) {
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = Fill;
  want.userdata = &a.shared;
  AudioShared& s = a.shared;
  s.incoming.clear();
  s.changes.clear();
  s.nextSample = 0;
  s.hostToDevice = 0;
  s.anchored = false;
  a.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (a.device == 0) return false;
  s.clock = {have.freq, 0};
  s.bufferSamples = have.samples;
  SDL_PauseAudioDevice(a.device, 0);
  return true;
}

void CloseDevice(Audio& a) {
  if (a.device == 0) return;
  SDL_CloseAudioDevice(a.device);  // waits for the device's thread to end
  a.device = 0;
}

}  // namespace

bool OpenAudio(Audio& a) {
  QuietSoundLibraries(true);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    QuietSoundLibraries(false);
    return false;
  }
  a.available = OpenDevice(a);
  CloseDevice(a);
  if (!a.available) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    QuietSoundLibraries(false);
  }
  return a.available;
}

void CloseAudio(Audio& a) {
  if (!a.available) return;
  CloseDevice(a);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  QuietSoundLibraries(false);
  a.available = false;
}

void AudioSpeaker(Audio& a, std::int64_t atMicros, unsigned hz) {
  if (hz == a.hz) return;
  a.hz = hz;
  a.lastChange = atMicros;
  if (!a.available) return;
  if (a.device == 0 && (hz == 0 || !OpenDevice(a))) return;
  std::lock_guard guard(a.shared.lock);
  a.shared.incoming.push_back({atMicros, hz});
}

QV_EVERY_TICK std::int64_t AudioIdleCheck(Audio& a, std::int64_t nowMicros) {
  constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  if (a.device == 0 || a.hz != 0) return kNever;
  std::int64_t due = a.lastChange + kCloseAfterMicros;
  if (nowMicros < due) return due;
  CloseDevice(a);
  return kNever;
}

}  // namespace host::sdl
