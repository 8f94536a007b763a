// Writes a distribution text file from its UTF-8 source: code page 437,
// CR LF line ends, every line at most 80 columns. A character with no
// code page 437 glyph, a tab or a longer line stops the build, naming the
// line.
//   make-text SOURCE OUT
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "host/common/cp437.h"

namespace {

constexpr std::size_t kColumns = 80;
constexpr char32_t kBad = 0xFFFFFFFF;
constexpr char kTab = '\t';
constexpr char32_t kFirstPrintable = ' ';

// UTF-8: a lead byte's high bits give the number of continuation bytes,
// each of which carries 6 bits under the marker 10.
constexpr std::uint8_t kAsciiEnd = 0x80;
constexpr std::uint8_t kContinuationMask = 0xC0, kContinuationMarker = 0x80;
constexpr std::uint8_t kPayloadBits = 6, kPayloadMask = 0x3F;
struct Lead {
  std::uint8_t mask, marker;
  int extra;
};
constexpr Lead kLeads[] = {{0xE0, 0xC0, 1}, {0xF0, 0xE0, 2}, {0xF8, 0xF0, 3}};

// The code point at s[i] (advancing i); kBad for a broken sequence.
char32_t NextCodePoint(const std::string& s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t b = byte(i++);
  if (b < kAsciiEnd) return b;
  for (const Lead& lead : kLeads) {
    if ((b & lead.mask) != lead.marker) continue;
    char32_t cp = b & (kPayloadMask >> lead.extra);
    for (int k = 0; k < lead.extra; ++k) {
      if (i >= s.size() || (byte(i) & kContinuationMask) != kContinuationMarker) return kBad;
      cp = (cp << kPayloadBits) | (byte(i++) & kPayloadMask);
    }
    return cp;
  }
  return kBad;
}

bool ConvertLine(const std::string& line, std::string& out, std::string& error) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < line.size();) {
    char32_t cp = NextCodePoint(line, i);
    std::uint8_t ch = 0;
    if (cp == static_cast<char32_t>(kTab)) {
      error = "a tab (use blanks)";
      return false;
    }
    if (cp == kBad || cp < kFirstPrintable || !host::UnicodeToCp437(cp, ch)) {
      error = "a character with no code page 437 glyph";
      return false;
    }
    out += static_cast<char>(ch);
    ++columns;
  }
  if (columns > kColumns) {
    error = "more than 80 columns";
    return false;
  }
  out += "\r\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make-text SOURCE OUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "make-text: cannot read " << argv[1] << '\n';
    return 1;
  }
  std::string out, line, error;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!ConvertLine(line, out, error)) {
      std::cerr << argv[1] << ":" << number << ": " << error << '\n';
      return 1;
    }
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out;
  if (!file) {
    std::cerr << "make-text: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
