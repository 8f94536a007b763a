// The control API of the overlay (--control): POST /control presses, holds
// and lets go of the program's keys by name, for a client that gives the
// control token. What it asks goes into the remote inbox (host/common/
// remote.h) as the keys the program knows; every command becomes a line
// of the game log with the device's label.
#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pc/keyboard.h"

namespace host::onair {

inline constexpr std::string_view kControlPath = "/control";
inline constexpr std::size_t kControlBodyMax = 1024;
inline constexpr int kCommandsPerSecond = 50;

// A key by its name: pressed as a stroke, or held as shift-state bits (a
// held key pressed is a tap).
struct ControlKey {
  std::string_view name;
  std::optional<pc::KeyStroke> stroke;      // pressed (a tap key for the sides)
  pc::Byte holdBits = 0;                    // the held keys' Shift
  std::string_view side;                    // the side a tap or hold scores for
  std::optional<pc::KeyStroke> ctrlStroke;  // a tap with Ctrl: a point away
};
const std::vector<ControlKey>& ControlKeys();
const ControlKey* FindControlKey(std::string_view name);
// "home visitors home-tap ...": every name, for an answer.
std::string ControlKeyNames();

// A command as its body gives it.
struct Command {
  std::string key;
  std::string action = "press";  // press, down (or a renewal), up
  bool ctrl = false;             // with Ctrl: a point taken away
  std::string device;            // the label the device gave itself
  std::string holder;            // tells apart holds of one device
};
// Parses a body of one flat JSON object; false with a message.
bool ParseCommand(std::string_view body, Command& command, std::string& error);

// What an answer says.
struct Verdict {
  unsigned status = 200;
  std::string body;
};
// Carries out a parsed command from client (its address): into the inbox.
Verdict Perform(const Command& command, const std::string& client);

// Commands each client sent in the last second.
struct RateLimit {
  std::unordered_map<std::string, std::vector<std::chrono::steady_clock::time_point>> sent;
};
// Counts a command from client at now; false when it is one too many.
bool TakeTurn(RateLimit& limit, const std::string& client,
              std::chrono::steady_clock::time_point now);

// The token a request's Authorization header gives is the control token:
// compared in constant time.
bool Authorized(const char* authorization, const std::string& token);

}  // namespace host::onair
