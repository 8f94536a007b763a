// The PC key model: what the BIOS of an enhanced (101-key) keyboard queues
// for each key and modifier state, as one table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/common/keys.h"

namespace host {
namespace {

using pc::Byte;
using Pair = std::optional<std::pair<Byte, Byte>>;  // ascii, scan

// Fields not named keep their defaults. Designated initializers must follow the order in which
// PcMods declares its fields, so shift stands before ctrl and ctrl before alt.
constexpr PcMods kPlain{};
constexpr PcMods kShift{.shift = true};
constexpr PcMods kCtrl{.ctrl = true};
constexpr PcMods kAlt{.alt = true};
constexpr PcMods kCaps{.capsLock = true};
constexpr PcMods kNum{.numLock = true};
constexpr PcMods kNumShift{.shift = true, .numLock = true};
constexpr PcMods kCapsShift{.shift = true, .capsLock = true};
constexpr PcMods kCtrlShift{.shift = true, .ctrl = true};
constexpr PcMods kCtrlAlt{.ctrl = true, .alt = true};
constexpr PcMods kNumCtrl{.ctrl = true, .numLock = true};

// Gives the key alone and drops whether Shift is needed, which KeyOfChar also reports. The result
// is dereferenced unchecked, so c must be a character that some key types; the loop over ' ' to
// '~' below shows that those all are.
PcKey CharKey(char c) { return KeyOfChar(c)->key; }

// Text for failure messages: the key's number, then the modifiers that are set. The row for 0x1D
// with no modifiers reads "key 29".
std::string Describe(PcKey key, PcMods m) {
  return "key " + std::to_string(static_cast<int>(key)) + (m.shift ? " shift" : "") +
         (m.ctrl ? " ctrl" : "") + (m.alt ? " alt" : "") + (m.capsLock ? " caps" : "") +
         (m.numLock ? " num" : "");
}

// Runs each row through PcKeyStroke, which takes a physical key and the modifier state, and
// compares both bytes of the result.
TEST(PcKeys, EachCombinationGivesItsBiosPair) {
  struct Case {
    PcKey key;
    PcMods mods;
    // An empty value means that nothing is queued. That differs from an ASCII byte of 0, which is
    // a queued key told by its scan code, or Ctrl-2 with its code 0x00.
    Pair want;
  };
  // Several groups follow a sum. Ctrl with a letter gives the capital less 0x40, so 'C' 0x43
  // becomes 0x03. Alt on the top row counts from 0x78: '0' is the tenth key, 0x78 + 9 = 0x81, and
  // '=' the twelfth, 0x83. F1 to F10 run on within each block, so Ctrl-F2 at 0x5F puts Ctrl-F1 at
  // 0x5E. On the keypad Shift reverses Num Lock: either alone gives '8', both together the cursor
  // code, and Ctrl overrides the two.
  const Case cases[] = {
      // Letters: case by Shift and Caps Lock, Ctrl codes, Alt scan codes.
      {CharKey('a'), kPlain, {{'a', 0x1E}}},
      {CharKey('a'), kShift, {{'A', 0x1E}}},
      {CharKey('a'), kCaps, {{'A', 0x1E}}},
      {CharKey('a'), kCapsShift, {{'a', 0x1E}}},
      {CharKey('c'), kCtrl, {{0x03, 0x2E}}},
      {CharKey('z'), kCtrlShift, {{0x1A, 0x2C}}},
      {CharKey('x'), kAlt, {{0, 0x2D}}},
      {CharKey('a'), kCtrlAlt, {{0, 0x1E}}},  // Alt rules over Ctrl
      // The top row: Caps Lock leaves it alone; Alt-1 .. Alt-= from 0x78.
      {CharKey('1'), kCaps, {{'1', 0x02}}},
      {CharKey('1'), kShift, {{'!', 0x02}}},
      {CharKey('1'), kAlt, {{0, 0x78}}},
      {CharKey('0'), kAlt, {{0, 0x81}}},
      {CharKey('='), kAlt, {{0, 0x83}}},
      {CharKey('2'), kCtrl, {{0x00, 0x03}}},
      {CharKey('6'), kCtrl, {{0x1E, 0x07}}},
      {CharKey('-'), kCtrl, {{0x1F, 0x0C}}},
      {CharKey('1'), kCtrl, std::nullopt},
      {CharKey('='), kCtrl, std::nullopt},
      // Punctuation.
      {CharKey('['), kCtrl, {{0x1B, 0x1A}}},
      {CharKey('\\'), kCtrl, {{0x1C, 0x2B}}},
      {CharKey(']'), kCtrl, {{0x1D, 0x1B}}},
      {CharKey(';'), kShift, {{':', 0x27}}},
      {CharKey(';'), kCtrl, std::nullopt},
      {CharKey(';'), kAlt, {{0, 0x27}}},
      {CharKey('`'), kShift, {{'~', 0x29}}},
      {CharKey('/'), kAlt, {{0, 0x35}}},
      // Space, Esc, Backspace, Tab, Enter.
      {PcKey::kSpace, kCtrl, {{' ', 0x39}}},
      {PcKey::kSpace, kAlt, {{' ', 0x39}}},
      {PcKey::kEsc, kPlain, {{0x1B, 0x01}}},
      {PcKey::kEsc, kAlt, {{0, 0x01}}},
      {PcKey::kBackspace, kShift, {{0x08, 0x0E}}},
      {PcKey::kBackspace, kCtrl, {{0x7F, 0x0E}}},
      {PcKey::kBackspace, kAlt, {{0, 0x0E}}},
      {PcKey::kTab, kPlain, {{0x09, 0x0F}}},
      {PcKey::kTab, kShift, {{0, 0x0F}}},
      {PcKey::kTab, kCtrl, {{0, 0x94}}},
      {PcKey::kTab, kAlt, {{0, 0xA5}}},
      {PcKey::kEnter, kCtrl, {{0x0A, 0x1C}}},
      {PcKey::kEnter, kAlt, {{0, 0x1C}}},
      // Function keys in their four blocks; F11 and F12 apart.
      {PcKey::kF1, kPlain, {{0, 0x3B}}},
      {PcKey::kF10, kPlain, {{0, 0x44}}},
      {PcKey::kF1, kShift, {{0, 0x54}}},
      {FunctionKey(2), kCtrl, {{0, 0x5F}}},
      {PcKey::kF10, kAlt, {{0, 0x71}}},
      {PcKey::kF11, kPlain, {{0, 0x85}}},
      {PcKey::kF12, kPlain, {{0, 0x86}}},
      {PcKey::kF11, kShift, {{0, 0x87}}},
      {PcKey::kF12, kShift, {{0, 0x88}}},
      {PcKey::kF11, kCtrl, {{0, 0x89}}},
      {PcKey::kF12, kCtrl, {{0, 0x8A}}},
      {PcKey::kF11, kAlt, {{0, 0x8B}}},
      {PcKey::kF12, kAlt, {{0, 0x8C}}},
      // The grey cursor keys: Shift changes nothing; Ctrl and Alt codes.
      {PcKey::kUp, kPlain, {{0, 0x48}}},
      {PcKey::kUp, kShift, {{0, 0x48}}},
      {PcKey::kUp, kNum, {{0, 0x48}}},
      {PcKey::kUp, kCtrl, {{0, 0x8D}}},
      {PcKey::kUp, kAlt, {{0, 0x98}}},
      {PcKey::kDown, kCtrl, {{0, 0x91}}},
      {PcKey::kDown, kAlt, {{0, 0xA0}}},
      {PcKey::kLeft, kCtrl, {{0, 0x73}}},
      {PcKey::kLeft, kAlt, {{0, 0x9B}}},
      {PcKey::kRight, kCtrl, {{0, 0x74}}},
      {PcKey::kRight, kAlt, {{0, 0x9D}}},
      {PcKey::kHome, kCtrl, {{0, 0x77}}},
      {PcKey::kHome, kAlt, {{0, 0x97}}},
      {PcKey::kEnd, kCtrl, {{0, 0x75}}},
      {PcKey::kEnd, kAlt, {{0, 0x9F}}},
      {PcKey::kPgUp, kCtrl, {{0, 0x84}}},
      {PcKey::kPgUp, kAlt, {{0, 0x99}}},
      {PcKey::kPgDn, kCtrl, {{0, 0x76}}},
      {PcKey::kPgDn, kAlt, {{0, 0xA1}}},
      {PcKey::kIns, kPlain, {{0, 0x52}}},
      {PcKey::kIns, kCtrl, {{0, 0x92}}},
      {PcKey::kIns, kAlt, {{0, 0xA2}}},
      {PcKey::kDel, kPlain, {{0, 0x53}}},
      {PcKey::kDel, kCtrl, {{0, 0x93}}},
      {PcKey::kDel, kAlt, {{0, 0xA3}}},
      // The keypad: Num Lock (turned round by Shift) gives digits.
      {PcKey::kPad8, kPlain, {{0, 0x48}}},
      {PcKey::kPad8, kNum, {{'8', 0x48}}},
      {PcKey::kPad8, kNumShift, {{0, 0x48}}},
      {PcKey::kPad8, kShift, {{'8', 0x48}}},
      {PcKey::kPad8, kCtrl, {{0, 0x8D}}},
      {PcKey::kPad8, kNumCtrl, {{0, 0x8D}}},
      {PcKey::kPad8, kAlt, std::nullopt},  // Alt with digits enters a code
      {PcKey::kPad5, kPlain, {{0, 0x4C}}},
      {PcKey::kPad5, kNum, {{'5', 0x4C}}},
      {PcKey::kPad5, kCtrl, {{0, 0x8F}}},
      {PcKey::kPad0, kNum, {{'0', 0x52}}},
      {PcKey::kPad0, kCtrl, {{0, 0x92}}},
      {PcKey::kPadDot, kNum, {{'.', 0x53}}},
      {PcKey::kPadDot, kPlain, {{0, 0x53}}},
      {PcKey::kPadDot, kCtrl, {{0, 0x93}}},
      {PcKey::kPadSlash, kPlain, {{'/', 0x35}}},
      {PcKey::kPadSlash, kCtrl, {{0, 0x95}}},
      {PcKey::kPadSlash, kAlt, {{0, 0xA4}}},
      {PcKey::kPadStar, kShift, {{'*', 0x37}}},
      {PcKey::kPadStar, kCtrl, {{0, 0x96}}},
      {PcKey::kPadStar, kAlt, {{0, 0x37}}},
      {PcKey::kPadMinus, kPlain, {{'-', 0x4A}}},
      {PcKey::kPadMinus, kCtrl, {{0, 0x8E}}},
      {PcKey::kPadMinus, kAlt, {{0, 0x4A}}},
      {PcKey::kPadPlus, kNum, {{'+', 0x4E}}},
      {PcKey::kPadPlus, kCtrl, {{0, 0x90}}},
      {PcKey::kPadPlus, kAlt, {{0, 0x4E}}},
      {PcKey::kPadEnter, kPlain, {{0x0D, 0x1C}}},
      {PcKey::kPadEnter, kCtrl, {{0x0A, 0x1C}}},
      {PcKey::kPadEnter, kAlt, {{0, 0xA6}}},
      // Keys that queue nothing on their own: modifiers, locks, no key.
      {static_cast<PcKey>(0x1D), kPlain, std::nullopt},  // Ctrl
      {static_cast<PcKey>(0x2A), kPlain, std::nullopt},  // left Shift
      {static_cast<PcKey>(0x3A), kPlain, std::nullopt},  // Caps Lock
      {static_cast<PcKey>(0x45), kPlain, std::nullopt},  // Num Lock
      {PcKey::kNone, kPlain, std::nullopt},
  };
  for (const Case& c : cases) {
    auto k = PcKeyStroke(c.key, c.mods);
    // got stays empty when no stroke comes back, so one comparison catches a missing key, an
    // unwanted key and wrong bytes alike.
    Pair got;
    if (k) got = std::pair<Byte, Byte>{k->ascii, k->scan};
    EXPECT_EQ(got, c.want) << Describe(c.key, c.mods);
  }
}

// CharStroke starts from a character instead of a key, so the character already settles the case:
// 'A' stays 'A' without Shift, and Caps Lock does not turn it round.
TEST(PcKeys, TextCharactersComeAsTheKeysThatTypeThem) {
  struct Case {
    char32_t cp;
    PcMods mods;
    Pair want;
  };
  // Ctrl and Alt act on the key beneath the character. '!' with Alt gives 0x78 just as Alt-1 does,
  // and '@' with Ctrl gives the pair of Ctrl-2. A character beyond ASCII that the code page holds
  // comes with scan code 0, as 'é' does with 0x82; one it lacks gives nothing.
  const Case cases[] = {
      {U'a', kPlain, {{'a', 0x1E}}}, {U'A', kPlain, {{'A', 0x1E}}},
      {U'A', kCaps, {{'A', 0x1E}}},  {U'!', kPlain, {{'!', 0x02}}},
      {U'"', kPlain, {{'"', 0x28}}}, {U'~', kPlain, {{'~', 0x29}}},
      {U' ', kPlain, {{' ', 0x39}}}, {U'x', kAlt, {{0, 0x2D}}},
      {U'!', kAlt, {{0, 0x78}}},     {U'@', kCtrl, {{0x00, 0x03}}},
      {U'^', kCtrl, {{0x1E, 0x07}}}, {U'_', kCtrl, {{0x1F, 0x0C}}},
      {U'J', kCtrl, {{0x0A, 0x24}}}, {U'é', kPlain, {{0x82, 0}}},
      {U'░', kPlain, {{0xB0, 0}}},   {U'\u20AC', kPlain, std::nullopt},  // not in the code page
  };
  for (const Case& c : cases) {
    auto k = CharStroke(c.cp, c.mods);
    Pair got;
    if (k) got = std::pair<Byte, Byte>{k->ascii, k->scan};
    EXPECT_EQ(got, c.want) << "U+" << std::hex << static_cast<unsigned>(c.cp);
  }
  // A round trip over printable ASCII: '!' is looked up as the key of '1' with Shift, and that key
  // with Shift must type '!' again. The loop stops at '~', 0x7E, so ch goes no further than 0x7F
  // and fits a signed char.
  for (char ch = ' '; ch <= '~'; ++ch) {
    auto typed = KeyOfChar(ch);
    // This has to be an ASSERT, since typed is dereferenced on the next line.
    ASSERT_TRUE(typed) << ch;
    auto k = PcKeyStroke(typed->key, {.shift = typed->shift});
    ASSERT_TRUE(k) << ch;
    EXPECT_EQ(k->ascii, static_cast<Byte>(ch)) << "the key of '" << ch << "' types it";
  }
}

// TakeAltDigit gathers decimal digits in an AltCode while Alt is held, and EndAltCode turns them
// into one stroke with scan code 0, as when Alt is let go.
TEST(PcKeys, AltWithKeypadDigitsEntersACharacterCode) {
  struct Case {
    std::vector<PcKey> digits;
    PcMods mods;
    Pair want;
  };
  // 3, 0, 0 makes 300, and 300 - 256 = 44 is the character queued. A sum of 0 gives the same
  // answer as no digits at all.
  const Case cases[] = {
      {{PcKey::kPad1, PcKey::kPad3, PcKey::kPad0}, kAlt, {{130, 0}}},
      {{PcKey::kPad3, PcKey::kPad0, PcKey::kPad0}, kAlt, {{44, 0}}},  // modulo 256
      {{PcKey::kPad0}, kAlt, std::nullopt},                           // code 0: nothing
      {{}, kAlt, std::nullopt},                                       // Alt alone
  };
  for (const Case& c : cases) {
    AltCode code;
    // True means that the digit was taken into the code, so the key queues nothing of its own.
    for (PcKey d : c.digits) EXPECT_TRUE(TakeAltDigit(code, d, c.mods));
    auto k = EndAltCode(code);
    Pair got;
    if (k) got = std::pair<Byte, Byte>{k->ascii, k->scan};
    EXPECT_EQ(got, c.want) << c.digits.size() << " digits";
    // The first call must also clear the code, or the next Alt sequence would carry on from the
    // old digits.
    EXPECT_FALSE(EndAltCode(code)) << "starts over";
  }
  // Only a keypad digit with Alt and without Ctrl is taken. Alt with the '1' of the top row is a
  // key in its own right, queued as 0x78 in the table above, and the keypad's dot is no digit.
  AltCode code;
  EXPECT_FALSE(TakeAltDigit(code, PcKey::kPad1, kCtrlAlt));
  EXPECT_FALSE(TakeAltDigit(code, PcKey::kPad1, kPlain));
  EXPECT_FALSE(TakeAltDigit(code, CharKey('1'), kAlt));
  EXPECT_FALSE(TakeAltDigit(code, PcKey::kPadDot, kAlt));
}

}  // namespace
}  // namespace host
