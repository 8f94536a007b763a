// The option file's record: 256 bytes, its offsets, bits and valid ranges.
// Plain constants, so tools that write the file need nothing else.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

#include "pc/types.h"

namespace app {

using pc::Byte;

inline constexpr std::size_t kOptionRecordSize = 256;
using OptionBytes = std::array<Byte, kOptionRecordSize>;

// Byte offsets in the record. Every byte not named here is kept as read.
inline constexpr std::size_t kOptionBitsOffset = 3;
inline constexpr std::size_t kSensitivityOffset = 4;
inline constexpr std::size_t kPaletteOffset = 14;
inline constexpr std::size_t kVisitorNameOffset = 60;
inline constexpr std::size_t kHomeNameOffset = 90;
// A team name field: a length byte, then up to 12 characters.
inline constexpr std::size_t kTeamNameField = 13;
inline constexpr std::size_t kTeamNameMax = 12;

// Bit numbers in the option bits (byte 3); bits 1, 2 and 7 are unused.
inline constexpr Byte kOptMonochrome = 0;
inline constexpr Byte kOptExtendedLines = 3;
inline constexpr Byte kOptSound = 4;
inline constexpr Byte kOptCountDown = 5;
inline constexpr Byte kOptTenths = 6;

// Valid ranges and the values that replace a number outside them.
inline constexpr Byte kFirstPalette = 1;
inline constexpr Byte kLastPalette = 11;
inline constexpr Byte kDefaultPalette = 1;
inline constexpr Byte kMinSensitivity = 1;
inline constexpr Byte kMaxSensitivity = 10;
inline constexpr Byte kDefaultSensitivity = 3;

inline constexpr std::string_view kOptionBaseName = "Tovik";
inline constexpr std::string_view kOptionExtension = ".OPT";

}  // namespace app
