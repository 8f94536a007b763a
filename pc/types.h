// Basic types shared by the emulated PC and the programs.
#pragma once
#include <cstdint>

namespace pc {

using Byte = std::uint8_t;
using Word = std::uint16_t;

// Adapter kinds, numbered as the display-kind codes the programs use.
enum class Adapter : Byte {
  kMda = 1,
  kCga = 2,
  kEgaMono = 3,
  kEgaColor = 4,
  kVgaMono = 5,
  kVgaColor = 6,
  kMcgaMono = 7,
  kMcgaColor = 8,
};

bool IsMonochrome(Adapter a);

}  // namespace pc
