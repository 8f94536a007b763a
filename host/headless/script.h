// Headless scripts: one command a line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/keyboard.h"

namespace host::headless {

enum class Command {
  kKeys,
  kHold,
  kRelease,
  kToggle,
  kWait,
  kSettle,
  kScreen,
  kAttrs,
  kSounds,
  kPng
};

struct ScriptLine {
  int number = 0;
  Command command = Command::kScreen;
  std::vector<pc::KeyStroke> keys;  // key, type
  pc::Byte bits = 0;                // hold, release, toggle
  std::int64_t micros = 0;          // wait
  std::string file;                 // png
};

// Parses a whole script. On a bad line returns false with a message naming
// the line.
bool ParseScript(const std::string& text, std::vector<ScriptLine>& lines, std::string& error);

}  // namespace host::headless
