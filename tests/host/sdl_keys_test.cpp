/*
 * Checks that KeyStrokeFor turns an SDL keycode and a byte of shift bits into the ASCII and scan
 * code pair that the BIOS would queue, or into an empty result for a key that queues nothing. One
 * table spells out the expected pairs, a second takes them from host::KeyByName so that the two
 * ways of naming a key can't drift apart, and a third holds the keys without a pair. Each row
 * passes the whole shift state with the key, so rows can be added or reordered freely.
 */
#include <gtest/gtest.h>

#include "host/common/keys.h"
#include "host/sdl/keymap.h"

namespace {

using host::sdl::KeyStrokeFor;
using pc::Byte;

constexpr Byte kNone = 0;
constexpr Byte kLShift = pc::kShiftLeft;
constexpr Byte kRShift = pc::kShiftRight;
constexpr Byte kCtrl = pc::kShiftCtrl;
constexpr Byte kAlt = pc::kShiftAlt;
constexpr Byte kCaps = pc::kShiftCapsLock;
constexpr Byte kNum = pc::kShiftNumLock;

// One press and its expected pair. The lock bits count as part of shift, so kCaps | kRShift means
// Caps Lock on while right Shift is held. An ascii of 0 leaves the scan code alone to identify the
// key.
struct Case {
  SDL_Keycode key;
  Byte shift;
  Byte ascii, scan;
};

TEST(SdlKeys, KeysGiveTheirBiosPairs) {
  // Caps Lock and Shift cancel out on letters, so A gives 'a' again, while Caps Lock leaves the 1
  // key at '1'. Alt wins over Ctrl: A with both gives ASCII 0, not 1. Shift reverses Num Lock:
  // keypad 8 is '8' with kNum but 0 with kNum | kLShift, at scan code 0x48 both times.
  const Case cases[] = {
      {SDLK_a, kNone, 'a', 0x1E},
      {SDLK_a, kLShift, 'A', 0x1E},
      {SDLK_a, kCaps, 'A', 0x1E},
      {SDLK_a, kCaps | kRShift, 'a', 0x1E},
      {SDLK_1, kCaps, '1', 0x02},
      {SDLK_1, kRShift, '!', 0x02},
      {SDLK_EQUALS, kLShift, '+', 0x0D},
      {SDLK_SLASH, kLShift, '?', 0x35},
      {SDLK_QUOTE, kLShift, '"', 0x28},
      {SDLK_BACKQUOTE, kNone, '`', 0x29},
      {SDLK_SPACE, kNone, ' ', 0x39},
      {SDLK_RETURN, kNone, 13, 0x1C},
      {SDLK_ESCAPE, kNone, 27, 0x01},
      {SDLK_TAB, kNone, 9, 0x0F},
      {SDLK_TAB, kLShift, 0, 0x0F},
      {SDLK_BACKSPACE, kNone, 8, 0x0E},
      {SDLK_INSERT, kNone, 0, 0x52},
      {SDLK_DELETE, kNone, 0, 0x53},
      {SDLK_HOME, kNone, 0, 0x47},
      {SDLK_END, kNone, 0, 0x4F},
      {SDLK_PAGEUP, kNone, 0, 0x49},
      {SDLK_PAGEDOWN, kNone, 0, 0x51},
      {SDLK_UP, kNone, 0, 0x48},
      {SDLK_DOWN, kNone, 0, 0x50},
      {SDLK_LEFT, kNone, 0, 0x4B},
      {SDLK_RIGHT, kLShift, 0, 0x4D},
      {SDLK_F1, kNone, 0, 0x3B},
      {SDLK_F10, kNone, 0, 0x44},
      {SDLK_F1, kLShift, 0, 0x54},
      {SDLK_F2, kCtrl, 0, 0x5F},
      {SDLK_F10, kAlt, 0, 0x71},
      {SDLK_F12, kNone, 0, 0x86},
      {SDLK_c, kCtrl, 3, 0x2E},
      {SDLK_h, kCtrl, 8, 0x23},
      {SDLK_r, kCtrl | kLShift, 18, 0x13},
      {SDLK_z, kCtrl, 26, 0x2C},
      {SDLK_x, kAlt, 0, 0x2D},
      {SDLK_a, kAlt | kCtrl, 0, 0x1E},
      {SDLK_1, kAlt, 0, 0x78},
      {SDLK_EQUALS, kAlt, 0, 0x83},
      {SDLK_RETURN, kCtrl, 10, 0x1C},
      {SDLK_LEFT, kCtrl, 0, 0x73},
      {SDLK_KP_PLUS, kNone, '+', 0x4E},
      {SDLK_KP_MINUS, kNone, '-', 0x4A},
      {SDLK_KP_ENTER, kNone, 13, 0x1C},
      {SDLK_KP_8, kNone, 0, 0x48},
      {SDLK_KP_8, kNum, '8', 0x48},
      {SDLK_KP_8, kNum | kLShift, 0, 0x48},
      {SDLK_KP_PERIOD, kNone, 0, 0x53},
      {SDLK_KP_0, kNum, '0', 0x52},
  };
  for (const Case& c : cases) {
    auto k = KeyStrokeFor(c.key, c.shift);
    // The checks below read through k, so an empty result has to end the test here.
    ASSERT_TRUE(k) << SDL_GetKeyName(c.key) << " shift " << int(c.shift);
    EXPECT_EQ(k->ascii, c.ascii) << SDL_GetKeyName(c.key) << " shift " << int(c.shift);
    EXPECT_EQ(k->scan, c.scan) << SDL_GetKeyName(c.key) << " shift " << int(c.shift);
  }
}

TEST(SdlKeys, AgreesWithTheScriptKeyNames) {
  // KeyByName gets no shift state: the modifier is part of the name ("ShiftTab") or of the
  // character ("Q", "~"). So shift must hold what a typist would press to get that name.
  struct Named {
    const char* name;
    SDL_Keycode key;
    Byte shift;
  };
  const Named named[] = {
      {"Enter", SDLK_RETURN, kNone},
      {"Esc", SDLK_ESCAPE, kNone},
      {"Tab", SDLK_TAB, kNone},
      {"ShiftTab", SDLK_TAB, kRShift},
      {"Backspace", SDLK_BACKSPACE, kNone},
      {"Space", SDLK_SPACE, kNone},
      {"Ins", SDLK_INSERT, kNone},
      {"Del", SDLK_DELETE, kNone},
      {"Home", SDLK_HOME, kNone},
      {"End", SDLK_END, kNone},
      {"PgUp", SDLK_PAGEUP, kNone},
      {"PgDn", SDLK_PAGEDOWN, kNone},
      {"Up", SDLK_UP, kNone},
      {"Down", SDLK_DOWN, kNone},
      {"Left", SDLK_LEFT, kNone},
      {"Right", SDLK_RIGHT, kNone},
      {"F5", SDLK_F5, kNone},
      {"Ctrl-V", SDLK_v, kCtrl},
      {"Alt-S", SDLK_s, kAlt},
      {"q", SDLK_q, kNone},
      {"Q", SDLK_q, kLShift},
      {"~", SDLK_BACKQUOTE, kLShift},
      {"|", SDLK_BACKSLASH, kRShift},
  };
  for (const Named& n : named) {
    auto want = host::KeyByName(n.name);
    auto got = KeyStrokeFor(n.key, n.shift);
    ASSERT_TRUE(want && got) << n.name;
    EXPECT_EQ(got->ascii, want->ascii) << n.name;
    EXPECT_EQ(got->scan, want->scan) << n.name;
  }
}

TEST(SdlKeys, KeysThatQueueNothing) {
  // Modifier and lock keys queue nothing by themselves. For others the shift state decides: Alt
  // with keypad 7 has no pair.
  const std::pair<SDL_Keycode, Byte> none[] = {
      {SDLK_F11, kNone}, {SDLK_F11, kLShift},     {SDLK_LSHIFT, kLShift},     {SDLK_RCTRL, kCtrl},
      {SDLK_LALT, kAlt}, {SDLK_CAPSLOCK, kNone},  {SDLK_NUMLOCKCLEAR, kNone}, {SDLK_KP_5, kAlt},
      {SDLK_KP_7, kAlt}, {SDLK_SEMICOLON, kCtrl}, {SDLK_PRINTSCREEN, kNone},
  };
  for (auto [key, shift] : none) {
    EXPECT_FALSE(KeyStrokeFor(key, shift)) << SDL_GetKeyName(key) << " shift " << int(shift);
  }
}

}  // namespace
