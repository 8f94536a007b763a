// The PC fonts rendered at build time are bit for bit the tables the
// program has always drawn with (checksums of the known-good tables).
#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "host/render/font.h"

namespace {

// FNV-1a, 64 bits.
std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  constexpr std::uint64_t kOffset = 0xCBF29CE484222325, kPrime = 0x100000001B3;
  std::uint64_t h = kOffset;
  for (std::uint8_t b : bytes) h = (h ^ b) * kPrime;
  return h;
}

TEST(FontTables, AreTheKnownGoodTables) {
  struct Case {
    const char* name;
    std::span<const std::uint8_t> rows;
    std::uint64_t checksum;
  } cases[] = {
      {"VGA 8x16", host::render::kFontVga8x16, 0x514AAFC19F0EBA2E},
      {"EGA 8x14", host::render::kFontEga8x14, 0xEFFF7FBCB34A3D9C},
      {"CGA 8x8", host::render::kFontCga8x8, 0x700B47FE565A1F1A},
      {"MDA 9x14", host::render::kFontMda8x14, 0x0D28CD8D47A3FAC9},
  };
  for (const Case& c : cases) EXPECT_EQ(Checksum(c.rows), c.checksum) << c.name;
}

}  // namespace
