#include "host/common/keys.h"

#include <array>
#include <cctype>
#include <charconv>

namespace host {
namespace {

// A-Z or a-z whatever the locale: every one has a scan code.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

using pc::Byte;
using pc::KeyStroke;

// Scan codes of the US layout by unshifted and shifted character.
struct ScanRow {
  const char* plain;
  const char* shifted;
  Byte firstScan;
};
constexpr std::array<ScanRow, 4> kRows = {{
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
}};

constexpr Byte kCtrlBase = 0x40;  // Ctrl-A is 'A' - 0x40
constexpr int kFunctionKeys = 10;

std::optional<Byte> ScanOf(char ch) {
  if (ch == ' ') return kScanSpace;
  for (const auto& row : kRows) {
    std::string_view plain = row.plain, shifted = row.shifted;
    auto at = plain.find(ch);
    if (at == std::string_view::npos) at = shifted.find(ch);
    if (at != std::string_view::npos) return static_cast<Byte>(row.firstScan + at);
  }
  return std::nullopt;
}

struct NamedKey {
  std::string_view name;
  KeyStroke key;
};
constexpr std::array<NamedKey, 16> kNamed = {{
    {"Enter", {kAsciiEnter, kScanEnter}},
    {"Esc", {kAsciiEsc, kScanEsc}},
    {"Tab", {kAsciiTab, kScanTab}},
    {"ShiftTab", {0, kScanTab}},
    {"Backspace", {kAsciiBackspace, kScanBackspace}},
    {"Space", {' ', kScanSpace}},
    {"Ins", {0, kScanIns}},
    {"Del", {0, kScanDel}},
    {"Home", {0, kScanHome}},
    {"End", {0, kScanEnd}},
    {"PgUp", {0, kScanPgUp}},
    {"PgDn", {0, kScanPgDn}},
    {"Up", {0, kScanUp}},
    {"Down", {0, kScanDown}},
    {"Left", {0, kScanLeft}},
    {"Right", {0, kScanRight}},
}};

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<KeyStroke> KeyForChar(char ch) {
  if (ch < ' ' || ch > '~') return std::nullopt;
  auto scan = ScanOf(ch);
  if (!scan) return std::nullopt;
  return KeyStroke{static_cast<Byte>(ch), *scan};
}

std::optional<KeyStroke> CtrlLetter(char letter) {
  if (!IsAsciiLetter(letter)) return std::nullopt;
  char upper = letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter;
  return KeyStroke{static_cast<Byte>(upper - kCtrlBase), *ScanOf(upper)};
}

std::optional<KeyStroke> AltLetter(char letter) {
  if (!IsAsciiLetter(letter)) return std::nullopt;
  return KeyStroke{0, *ScanOf(letter)};
}

KeyStroke FunctionKey(int n) {
  return KeyStroke{0, static_cast<Byte>(kScanF1 + n - 1)};
}

std::optional<KeyStroke> KeyByName(std::string_view name) {
  if (name.size() == 1) return KeyForChar(name[0]);
  for (const auto& k : kNamed) {
    if (k.name == name) return k.key;
  }
  if (name.size() == 6 && StartsWith(name, "Ctrl-")) return CtrlLetter(name[5]);
  if (name.size() == 5 && StartsWith(name, "Alt-")) return AltLetter(name[4]);
  if (name.size() >= 2 && name[0] == 'F' && name[1] != '0') {
    std::string_view digits = name.substr(1);
    const char* end = digits.data() + digits.size();
    int n = 0;
    auto [stop, error] = std::from_chars(digits.data(), end, n);
    if (error == std::errc{} && stop == end && n >= 1 && n <= kFunctionKeys) {
      return FunctionKey(n);
    }
  }
  return std::nullopt;
}

}  // namespace host
