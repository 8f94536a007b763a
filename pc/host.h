// The interface a front end offers the emulated PC.
#pragma once
#include <cstdint>
#include <string_view>

namespace pc {

struct Host {
  virtual ~Host() = default;
  // Current time in microseconds since midnight of the first emulated day.
  virtual std::int64_t NowMicros() = 0;
  // Blocks until the deadline, or earlier when wakeOnInput and an input event
  // arrives. Delivers pending input (keys, shift state) before returning.
  virtual void WaitUntil(std::int64_t deadline, bool wakeOnInput) = 0;
  // Delivers pending input without waiting.
  virtual void Pump() = 0;
  // Speaker change at a time: hz > 0 on at that frequency, 0 off.
  virtual void Speaker(std::int64_t atMicros, unsigned hz) = 0;
  // Text the program wrote through the console layer, for line front ends.
  virtual void LineOutput(std::string_view /*text*/) {}
};

// The host the emulated PC talks to. Never null: a built-in host with a
// free-running emulated clock stands in until one is installed.
Host& CurrentHost();
void SetHost(Host* host);

}  // namespace pc
