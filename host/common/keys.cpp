/*
 * Works out the character and scan code that a PC keyboard gives for a key with its modifiers, for
 * a typed character or for a key's name. PressKey first offers a press to the Alt-digit code; what
 * that does not take goes through StrokeOf. Characters are traced back to a key and a Shift state,
 * so that they end in PcKeyStroke like real keys, which tries function keys, fixed rows, keypad
 * and character rows in turn. The only state is the caller's AltCode, which grows digit by digit
 * until EndAltCode collects and resets it.
 */
#include "host/common/keys.h"

#include <array>
#include <charconv>

#include "host/common/cp437.h"

namespace host {
namespace {

using pc::Byte;
using pc::KeyStroke;

// ---- The main block's character keys --------------------------------------

// Consecutive make codes of the US layout, unshifted and shifted.
struct CharRow {
  // Both texts must have the same length: CharKeyOf checks a position against plain and uses it in
  // shifted too.
  std::string_view plain, shifted;
  Byte firstScan;
};
// A make code is firstScan plus the position: 'g' is at 4 in its row, so 0x1E + 4 = 0x22.
constexpr std::array<CharRow, 4> kCharRows = {{
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
}};
// An index into kCharRows, so the digit row must stay first there.
constexpr std::size_t kTopRow = 0;
// Alt with the top row: Alt-1 .. Alt-0, Alt--, Alt-= in order.
constexpr Byte kScanAlt1 = 0x78;
constexpr Byte kCtrlBase = 0x40;  // Ctrl with a letter: its capital - 0x40

// Ctrl with the other main-block keys that have a control code.
struct CtrlCode {
  char plain;
  Byte ascii;
};
// '2' gives character 0 and is still a stroke, as its scan code goes with it. Keys that are
// neither letters nor listed here give nothing with Ctrl.
constexpr std::array<CtrlCode, 6> kCtrlCodes = {{
    {'[', 0x1B},
    {'\\', 0x1C},
    {']', 0x1D},
    {'6', 0x1E},
    {'-', 0x1F},
    {'2', 0x00},
}};

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

struct CharKeyInfo {
  char plain, shifted;
  std::size_t row;
};

std::optional<CharKeyInfo> CharKeyOf(PcKey key) {
  auto code = static_cast<std::uint16_t>(key);
  for (std::size_t r = 0; r < kCharRows.size(); ++r) {
    const CharRow& row = kCharRows[r];
    if (code >= row.firstScan && code < row.firstScan + row.plain.size()) {
      std::size_t at = code - row.firstScan;
      return CharKeyInfo{row.plain[at], row.shifted[at], r};
    }
  }
  return std::nullopt;
}

std::optional<KeyStroke> CharKeyStroke(PcKey key, const CharKeyInfo& info, PcMods m) {
  auto scan = static_cast<Byte>(key);
  // Alt outranks Ctrl, and Ctrl outranks Shift, here as in the function keys and the fixed rows.
  if (m.alt) {
    if (info.row == kTopRow) {
      // Alt-3 has make code 0x04, so it gives 0x78 + (0x04 - 0x02) = 0x7A.
      return KeyStroke{0, static_cast<Byte>(kScanAlt1 + (scan - kCharRows[kTopRow].firstScan))};
    }
    return KeyStroke{0, scan};
  }
  if (m.ctrl) {
    // Starts from the capital whatever Shift and Caps Lock say: Ctrl-C is 0x43 - 0x40 = 0x03.
    if (IsLetter(info.plain)) return KeyStroke{static_cast<Byte>(info.shifted - kCtrlBase), scan};
    for (const CtrlCode& c : kCtrlCodes) {
      if (c.plain == info.plain) return KeyStroke{c.ascii, scan};
    }
    return std::nullopt;
  }
  // Caps Lock turns Shift round for letters only: with both, 'a' stays 'a', while '1' follows
  // Shift alone.
  bool shifted = IsLetter(info.plain) && m.capsLock ? !m.shift : m.shift;
  return KeyStroke{static_cast<Byte>(shifted ? info.shifted : info.plain), scan};
}

// ---- Keys that give the same whatever the locks ---------------------------

// Scan code 0 in a column: that combination queues nothing.
struct FixedRow {
  PcKey key;
  // Each stroke is the character, then the scan code; where the character is 0, the scan code
  // alone names the key.
  KeyStroke plain, shift, ctrl, alt;
};
constexpr std::array<FixedRow, 20> kFixedRows = {{
    {PcKey::kEsc, {0x1B, 0x01}, {0x1B, 0x01}, {0x1B, 0x01}, {0x00, 0x01}},
    {PcKey::kBackspace, {0x08, 0x0E}, {0x08, 0x0E}, {0x7F, 0x0E}, {0x00, 0x0E}},
    {PcKey::kTab, {0x09, 0x0F}, {0x00, 0x0F}, {0x00, 0x94}, {0x00, 0xA5}},
    {PcKey::kEnter, {0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, {0x00, 0x1C}},
    {PcKey::kSpace, {0x20, 0x39}, {0x20, 0x39}, {0x20, 0x39}, {0x20, 0x39}},
    {PcKey::kPadSlash, {0x2F, 0x35}, {0x2F, 0x35}, {0x00, 0x95}, {0x00, 0xA4}},
    {PcKey::kPadStar, {0x2A, 0x37}, {0x2A, 0x37}, {0x00, 0x96}, {0x00, 0x37}},
    {PcKey::kPadMinus, {0x2D, 0x4A}, {0x2D, 0x4A}, {0x00, 0x8E}, {0x00, 0x4A}},
    {PcKey::kPadPlus, {0x2B, 0x4E}, {0x2B, 0x4E}, {0x00, 0x90}, {0x00, 0x4E}},
    {PcKey::kPadEnter, {0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, {0x00, 0xA6}},
    {PcKey::kHome, {0x00, 0x47}, {0x00, 0x47}, {0x00, 0x77}, {0x00, 0x97}},
    {PcKey::kUp, {0x00, 0x48}, {0x00, 0x48}, {0x00, 0x8D}, {0x00, 0x98}},
    {PcKey::kPgUp, {0x00, 0x49}, {0x00, 0x49}, {0x00, 0x84}, {0x00, 0x99}},
    {PcKey::kLeft, {0x00, 0x4B}, {0x00, 0x4B}, {0x00, 0x73}, {0x00, 0x9B}},
    {PcKey::kRight, {0x00, 0x4D}, {0x00, 0x4D}, {0x00, 0x74}, {0x00, 0x9D}},
    {PcKey::kEnd, {0x00, 0x4F}, {0x00, 0x4F}, {0x00, 0x75}, {0x00, 0x9F}},
    {PcKey::kDown, {0x00, 0x50}, {0x00, 0x50}, {0x00, 0x91}, {0x00, 0xA0}},
    {PcKey::kPgDn, {0x00, 0x51}, {0x00, 0x51}, {0x00, 0x76}, {0x00, 0xA1}},
    {PcKey::kIns, {0x00, 0x52}, {0x00, 0x52}, {0x00, 0x92}, {0x00, 0xA2}},
    {PcKey::kDel, {0x00, 0x53}, {0x00, 0x53}, {0x00, 0x93}, {0x00, 0xA3}},
}};

// ---- The keypad's digit keys ----------------------------------------------

// With Num Lock (Shift turns it round) the digit, else the cursor key of
// the same make code; with Ctrl that cursor key's Ctrl code.
struct PadRow {
  PcKey key;
  // '.' marks the one key here that is no digit, and KeypadDigit passes over it.
  char digit;
  Byte ctrlScan;
};
constexpr std::array<PadRow, 11> kPadRows = {{
    {PcKey::kPad7, '7', 0x77},
    {PcKey::kPad8, '8', 0x8D},
    {PcKey::kPad9, '9', 0x84},
    {PcKey::kPad4, '4', 0x73},
    {PcKey::kPad5, '5', 0x8F},
    {PcKey::kPad6, '6', 0x74},
    {PcKey::kPad1, '1', 0x75},
    {PcKey::kPad2, '2', 0x91},
    {PcKey::kPad3, '3', 0x76},
    {PcKey::kPad0, '0', 0x92},
    {PcKey::kPadDot, '.', 0x93},
}};

// ---- Function keys ---------------------------------------------------------

// First scan codes of F1-F10 and of F11-F12, plain, Shift, Ctrl, Alt.
struct FunctionBlock {
  Byte plain, shift, ctrl, alt;
};
constexpr FunctionBlock kF1Block = {kScanF1, 0x54, 0x5E, 0x68};
constexpr FunctionBlock kF11Block = {kScanF11, 0x87, 0x89, 0x8B};
constexpr int kLowFunctionKeys = 10;

KeyStroke FunctionStroke(int n, PcMods m) {
  const FunctionBlock& b = n > kLowFunctionKeys ? kF11Block : kF1Block;
  // F1 and F11 both have offset 0 in their blocks. Shift-F3 gives 0x54 + 2 = 0x56, and Alt-F12
  // gives 0x8B + 1 = 0x8C.
  int offset = n > kLowFunctionKeys ? n - kLowFunctionKeys - 1 : n - 1;
  Byte first = m.alt ? b.alt : m.ctrl ? b.ctrl : m.shift ? b.shift : b.plain;
  return {0, static_cast<Byte>(first + offset)};
}

std::optional<KeyStroke> Given(KeyStroke k) {
  // The test is on the scan code because the arrows and their like have character 0 and are still
  // strokes.
  if (k.scan == 0) return std::nullopt;
  return k;
}

struct NamedKey {
  std::string_view name;
  PcKey key;
  bool shift;
};
constexpr std::array<NamedKey, 16> kNamed = {{
    {"Enter", PcKey::kEnter, false},
    {"Esc", PcKey::kEsc, false},
    {"Tab", PcKey::kTab, false},
    {"ShiftTab", PcKey::kTab, true},
    {"Backspace", PcKey::kBackspace, false},
    {"Space", PcKey::kSpace, false},
    {"Ins", PcKey::kIns, false},
    {"Del", PcKey::kDel, false},
    {"Home", PcKey::kHome, false},
    {"End", PcKey::kEnd, false},
    {"PgUp", PcKey::kPgUp, false},
    {"PgDn", PcKey::kPgDn, false},
    {"Up", PcKey::kUp, false},
    {"Down", PcKey::kDown, false},
    {"Left", PcKey::kLeft, false},
    {"Right", PcKey::kRight, false},
}};
// Names stop at F10, though PcKeyStroke also takes F11 and F12.
constexpr int kNamedFunctionKeys = 10;

bool StartsWith(std::string_view s, std::string_view prefix) {
  // substr stops at the end of a short s, which then simply compares unequal.
  return s.substr(0, prefix.size()) == prefix;
}

// Ctrl-X or Alt-X with X a letter of either case.
std::optional<KeyStroke> ModifiedLetter(char letter, PcMods mods) {
  // Either case ends as the same stroke: CharStroke sets Shift for a capital, but Ctrl and Alt
  // outrank it.
  bool upper = letter >= 'A' && letter <= 'Z';
  if (!upper && !IsLetter(letter)) return std::nullopt;
  return CharStroke(static_cast<unsigned char>(letter), mods);
}

}  // namespace

// 0 means no function key, which PcKeyStroke reads as false. The subtraction relies on F1 to F10
// having consecutive values.
int FunctionNumber(PcKey key) {
  auto code = static_cast<int>(key);
  auto f1 = static_cast<int>(PcKey::kF1);
  if (code >= f1 && code <= static_cast<int>(PcKey::kF10)) return code - f1 + 1;
  if (key == PcKey::kF11) return kLowFunctionKeys + 1;
  if (key == PcKey::kF12) return kLowFunctionKeys + 2;
  return 0;
}

int KeypadDigit(PcKey key) {
  for (const PadRow& r : kPadRows) {
    if (r.key == key && r.digit != '.') return r.digit - '0';
  }
  // Not 0, which is itself a digit.
  return -1;
}

bool TakeAltDigit(AltCode& code, PcKey key, PcMods mods) {
  constexpr int kCharacterCodes = 256;  // the code counts modulo this
  constexpr int kDecimal = 10;
  int digit = KeypadDigit(key);
  if (!mods.alt || mods.ctrl || digit < 0) return false;
  // A value below 0 means no digit yet. Typing 3, 2, 1 gives 3, 32 and then 321 % 256 = 65.
  int sofar = code.value < 0 ? 0 : code.value;
  code.value = (sofar * kDecimal + digit) % kCharacterCodes;
  return true;
}

std::optional<KeyStroke> EndAltCode(AltCode& code) {
  int value = code.value;
  // Reset whatever the outcome, so that the next code starts afresh. A code of 0 gives no stroke,
  // just like no code at all.
  code.value = -1;
  if (value <= 0) return std::nullopt;
  return KeyStroke{static_cast<Byte>(value), 0};
}

PcMods ModsOfShiftState(pc::Byte s) {
  PcMods m;
  m.shift = (s & (pc::kShiftLeft | pc::kShiftRight)) != 0;
  m.ctrl = (s & pc::kShiftCtrl) != 0;
  m.alt = (s & pc::kShiftAlt) != 0;
  m.capsLock = (s & pc::kShiftCapsLock) != 0;
  m.numLock = (s & pc::kShiftNumLock) != 0;
  return m;
}

std::optional<KeyStroke> PcKeyStroke(PcKey key, PcMods m) {
  if (int n = FunctionNumber(key)) return FunctionStroke(n, m);
  for (const FixedRow& r : kFixedRows) {
    if (r.key != key) continue;
    return Given(m.alt ? r.alt : m.ctrl ? r.ctrl : m.shift ? r.shift : r.plain);
  }
  for (const PadRow& r : kPadRows) {
    if (r.key != key) continue;
    auto scan = static_cast<Byte>(key);
    // TakeAltDigit collects the digits typed with Alt, so these keys give no stroke of their own
    // then.
    if (m.alt) return std::nullopt;
    if (m.ctrl) return KeyStroke{0, r.ctrlScan};
    // Num Lock or Shift alone gives the digit; both together or neither give the cursor key.
    if (m.numLock != m.shift) return KeyStroke{static_cast<Byte>(r.digit), scan};
    return KeyStroke{0, scan};
  }
  if (auto info = CharKeyOf(key)) return CharKeyStroke(key, *info, m);
  return std::nullopt;
}

std::optional<TypedKey> KeyOfChar(char ch) {
  if (ch == ' ') return TypedKey{PcKey::kSpace, false};
  for (const CharRow& row : kCharRows) {
    auto at = row.plain.find(ch);
    bool shift = at == std::string_view::npos;
    // '+' is not in the plain text but stands at 11 in the shifted one, so it is key 0x02 + 11 =
    // 0x0D with Shift.
    if (shift) at = row.shifted.find(ch);
    if (at != std::string_view::npos) {
      return TypedKey{static_cast<PcKey>(row.firstScan + at), shift};
    }
  }
  return std::nullopt;
}

std::optional<KeyStroke> CharStroke(char32_t cp, PcMods mods) {
  if (cp >= ' ' && cp <= '~') {
    auto typed = KeyOfChar(static_cast<char>(cp));
    if (!typed) return std::nullopt;
    // The character decides Shift, not the state it came with: 'A' needs Shift even when Caps Lock
    // produced it.
    mods.shift = typed->shift;
    mods.capsLock = false;  // the character is as it came
    return PcKeyStroke(typed->key, mods);
  }
  Byte b = 0;
  // These characters are tied to no key, so the scan code is 0 and the modifiers play no part:
  // U+00E9 gives 0x82.
  if (cp >= 0x80 && UnicodeToCp437(cp, b)) return KeyStroke{b, 0};
  return std::nullopt;
}

std::optional<KeyStroke> StrokeOf(const KeyPress& press) {
  // Text, when there is any, outranks the key, so the character stands even if the US layout would
  // give another for that key.
  if (press.text != 0) return CharStroke(press.text, press.mods);
  return PcKeyStroke(press.key, press.mods);
}

std::optional<KeyStroke> PressKey(AltCode& code, const KeyPress& press) {
  // Asked first, because StrokeOf would find nothing for a keypad digit with Alt and the digit
  // would be lost.
  if (press.text == 0 && TakeAltDigit(code, press.key, press.mods)) return std::nullopt;
  return StrokeOf(press);
}

std::optional<KeyStroke> KeyForChar(char ch) {
  // Where char is signed, bytes from 0x80 up are negative and fail the first test; otherwise they
  // fail the second.
  if (ch < ' ' || ch > '~') return std::nullopt;
  return CharStroke(static_cast<unsigned char>(ch), {});
}

std::optional<KeyStroke> KeyByName(std::string_view name) {
  // Comes before the names, so "F" is the letter and not the start of a function key.
  if (name.size() == 1) return KeyForChar(name[0]);
  for (const auto& k : kNamed) {
    if (k.name == name) return PcKeyStroke(k.key, {.shift = k.shift});
  }
  if (name.size() == 6 && StartsWith(name, "Ctrl-")) return ModifiedLetter(name[5], {.ctrl = true});
  if (name.size() == 5 && StartsWith(name, "Alt-")) return ModifiedLetter(name[4], {.alt = true});
  // A leading 0 is refused here, so "F01" is no name.
  if (name.size() >= 2 && name[0] == 'F' && name[1] != '0') {
    std::string_view digits = name.substr(1);
    const char* end = digits.data() + digits.size();
    int n = 0;
    auto [stop, error] = std::from_chars(digits.data(), end, n);
    // stop == end refuses a tail, as in "F1x", and n >= 1 refuses "F-1", which from_chars reads as
    // a number.
    if (error == std::errc{} && stop == end && n >= 1 && n <= kNamedFunctionKeys) {
      return PcKeyStroke(FunctionKey(n), {});
    }
  }
  return std::nullopt;
}

}  // namespace host
