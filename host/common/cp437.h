// Code page 437 as Unicode.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// The glyph of a CP437 byte as a Unicode code point (0x00 and 0xFF: blank).
char32_t Cp437ToUnicode(std::uint8_t ch);
// The CP437 byte showing a code point; false when none does.
bool UnicodeToCp437(char32_t cp, std::uint8_t& ch);
// The UTF-8 form of a code point, of at most four bytes.
inline constexpr int kMaxUtf8Bytes = 4;
using Utf8Bytes = std::array<char, kMaxUtf8Bytes>;
// Puts the UTF-8 form of a code point into out; returns its length.
int EncodeUtf8(char32_t cp, Utf8Bytes& out);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);
// A CP437 text as UTF-8.
std::string Cp437ToUtf8(std::string_view text);
// A UTF-8 text as CP437 (a code point with no CP437 glyph becomes '?').
std::string Utf8ToCp437(std::string_view text);

}  // namespace host
