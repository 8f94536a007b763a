/*
 * Checks the path from raw Linux console key codes to BIOS keys. KeyOfCode maps one code and a
 * shift state to a pair, while TakeKeyCodes reads a byte stream, updates a RawKeyboard and emits
 * key and shift events. The RawKeyboard holds the keys that are down, the locks, a half-read long
 * code and requests to switch console or quit, so its bytes must arrive in order. Feed replays the
 * shift events and compares the outcome with the state that the keyboard itself tracks.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/term/rawkeys.h"

namespace host::term {
namespace {

using pc::Byte;
using Keys = std::vector<std::pair<Byte, Byte>>;  // ascii, scan

constexpr Byte kL = pc::kShiftLeft, kR = pc::kShiftRight, kCtrl = pc::kShiftCtrl,
               kAlt = pc::kShiftAlt, kNum = pc::kShiftNumLock, kCaps = pc::kShiftCapsLock,
               kScroll = pc::kShiftScrollLock;

// An empty key means that the BIOS queues nothing. That differs from a pair with ASCII 0, which is
// a real key.
struct StrokeCase {
  unsigned code;
  Byte shift;
  std::optional<std::pair<Byte, Byte>> key;
};

TEST(TermRawKeys, KeyCodesGiveBiosKeys) {
  using P = std::pair<Byte, Byte>;
  // Ctrl with 2 gives ASCII 0 and scan code 0x03, still a key. On the keypad, Shift reverses Num
  // Lock, so 7 is a digit with either one and Home with both. Ctrl goes before Num Lock: keypad 4
  // with both gives 0x73, the same as Ctrl with the Left key.
  const std::vector<StrokeCase> cases = {
      // Letters, Shift (either side) and Caps Lock.
      {KEY_A, 0, P{'a', 0x1E}},
      {KEY_A, kL, P{'A', 0x1E}},
      {KEY_A, kR, P{'A', 0x1E}},
      {KEY_A, kCaps, P{'A', 0x1E}},
      {KEY_A, kCaps | kL, P{'a', 0x1E}},
      {KEY_M, 0, P{'m', 0x32}},
      {KEY_1, kCaps, P{'1', 0x02}},
      {KEY_1, kR, P{'!', 0x02}},
      {KEY_SLASH, kL, P{'?', 0x35}},
      {KEY_GRAVE, kL, P{'~', 0x29}},
      {KEY_BACKSLASH, 0, P{'\\', 0x2B}},
      {KEY_APOSTROPHE, kL, P{'"', 0x28}},
      {KEY_SPACE, 0, P{' ', 0x39}},
      // Ctrl and Alt.
      {KEY_C, kCtrl, P{0x03, 0x2E}},
      {KEY_Z, kCtrl | kL, P{0x1A, 0x2C}},
      {KEY_LEFTBRACE, kCtrl, P{0x1B, 0x1A}},
      {KEY_2, kCtrl, P{0x00, 0x03}},
      {KEY_X, kAlt, P{0, 0x2D}},
      {KEY_X, kAlt | kL, P{0, 0x2D}},
      {KEY_1, kAlt, P{0, 0x78}},
      {KEY_EQUAL, kAlt, P{0, 0x83}},
      // Function keys.
      {KEY_F1, 0, P{0, 0x3B}},
      {KEY_F10, 0, P{0, 0x44}},
      {KEY_F1, kL, P{0, 0x54}},
      {KEY_F5, kCtrl, P{0, 0x62}},
      {KEY_F10, kAlt, P{0, 0x71}},
      {KEY_F11, 0, P{0, 0x85}},
      {KEY_F12, kR, P{0, 0x88}},
      {KEY_F11, kCtrl, P{0, 0x89}},
      {KEY_F12, kAlt, P{0, 0x8C}},
      // Cursor and editing keys.
      {KEY_UP, 0, P{0, 0x48}},
      {KEY_DOWN, 0, P{0, 0x50}},
      {KEY_LEFT, 0, P{0, 0x4B}},
      {KEY_RIGHT, 0, P{0, 0x4D}},
      {KEY_HOME, 0, P{0, 0x47}},
      {KEY_END, 0, P{0, 0x4F}},
      {KEY_PAGEUP, 0, P{0, 0x49}},
      {KEY_PAGEDOWN, 0, P{0, 0x51}},
      {KEY_INSERT, 0, P{0, 0x52}},
      {KEY_DELETE, 0, P{0, 0x53}},
      {KEY_UP, kL, P{0, 0x48}},
      {KEY_LEFT, kCtrl, P{0, 0x73}},
      {KEY_PAGEUP, kCtrl, P{0, 0x84}},
      {KEY_HOME, kAlt, P{0, 0x97}},
      // The keypad: digits with Num Lock (or Shift), cursor keys without.
      {KEY_KP7, 0, P{0, 0x47}},
      {KEY_KP7, kNum, P{'7', 0x47}},
      {KEY_KP7, kNum | kL, P{0, 0x47}},
      {KEY_KP7, kR, P{'7', 0x47}},
      {KEY_KP0, kNum, P{'0', 0x52}},
      {KEY_KP0, 0, P{0, 0x52}},
      {KEY_KPDOT, kNum, P{'.', 0x53}},
      {KEY_KPDOT, 0, P{0, 0x53}},
      {KEY_KP5, kNum, P{'5', 0x4C}},
      {KEY_KP5, 0, P{0, 0x4C}},
      {KEY_KP4, kNum | kCtrl, P{0, 0x73}},
      {KEY_KPMINUS, 0, P{'-', 0x4A}},
      {KEY_KPPLUS, kNum, P{'+', 0x4E}},
      {KEY_KPASTERISK, 0, P{'*', 0x37}},
      {KEY_KPSLASH, 0, P{'/', 0x35}},
      {KEY_KPENTER, 0, P{13, 0x1C}},
      // Enter, Esc, Tab, Backspace.
      {KEY_ENTER, 0, P{13, 0x1C}},
      {KEY_ENTER, kCtrl, P{10, 0x1C}},
      {KEY_ESC, 0, P{27, 0x01}},
      {KEY_TAB, 0, P{9, 0x0F}},
      {KEY_TAB, kL, P{0, 0x0F}},
      {KEY_BACKSPACE, 0, P{8, 0x0E}},
      {KEY_BACKSPACE, kCtrl, P{0x7F, 0x0E}},
      // Keys the BIOS does not queue.
      {KEY_LEFTSHIFT, 0, std::nullopt},
      {KEY_RIGHTALT, 0, std::nullopt},
      {KEY_CAPSLOCK, 0, std::nullopt},
      {KEY_PAUSE, 0, std::nullopt},
      {KEY_F13, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    auto k = KeyOfCode(c.code, c.shift);
    std::optional<std::pair<Byte, Byte>> got;
    if (k) got = std::pair<Byte, Byte>{k->ascii, k->scan};
    EXPECT_EQ(got, c.key) << "code " << c.code << " shift " << int{c.shift};
  }
}

// Key codes as the console sends them.
std::string Down(unsigned code) { return std::string(1, static_cast<char>(code)); }
// Bit 7 marks a release: KEY_A is 0x1E and its release 0x9E. Down and Up therefore work only for
// codes 1 to 127; higher ones take the three-byte form.
std::string Up(unsigned code) { return std::string(1, static_cast<char>(code | 0x80)); }

struct Fed {
  Keys keys;
  Byte shift = 0;
};

// The keyboard is the caller's, so keys held at the end of one call are still down in the next.
Fed Feed(RawKeyboard& kb, const std::string& bytes) {
  std::vector<InputEvent> events;
  TakeKeyCodes(kb, bytes, events);
  Fed r;
  // Held keys are not in the locks, so a modifier kept down from an earlier call shows up here
  // only if an event in this call reports it; without one the check below fails.
  r.shift = kb.locks;
  for (const auto& e : events) {
    if (e.kind == EventKind::kKey) r.keys.emplace_back(e.key.ascii, e.key.scan);
    if (e.kind == EventKind::kShift) r.shift = static_cast<Byte>((r.shift & ~e.mask) | e.bits);
  }
  // A front end sees only the events, so they have to lead to the same bits as the keyboard's own
  // record.
  EXPECT_EQ(r.shift, KeyCodeShiftBits(kb)) << "reported state differs from the tracked one";
  return r;
}

struct SequenceCase {
  const char* name;
  Byte locks;  // at start
  std::string bytes;
  Keys keys;
  Byte shift;  // at the end
};

TEST(TermRawKeys, PressAndReleaseDriveTheShiftState) {
  // A second Caps Lock press without a release is a repeat and doesn't toggle again, while a
  // repeated letter types again. Digits typed on the keypad under Alt build a character code,
  // queued with scan code 0 once both Alts are up: 6 and 5 give 65, and 300 wraps modulo 256 to
  // 44. A byte of 0x00 or 0x80 starts a long code, whose two further bytes must not be taken for
  // keys of their own.
  const std::vector<SequenceCase> cases = {
      {"left shift down", 0, Down(KEY_LEFTSHIFT), {}, kL},
      {"right shift down", 0, Down(KEY_RIGHTSHIFT), {}, kR},
      {"left shift up", 0, Down(KEY_LEFTSHIFT) + Up(KEY_LEFTSHIFT), {}, 0},
      {"both, left up", 0, Down(KEY_LEFTSHIFT) + Down(KEY_RIGHTSHIFT) + Up(KEY_LEFTSHIFT), {}, kR},
      {"held shift repeats", 0, Down(KEY_RIGHTSHIFT) + Down(KEY_RIGHTSHIFT), {}, kR},
      {"shifted letter",
       0,
       Down(KEY_LEFTSHIFT) + Down(KEY_A) + Up(KEY_A) + Up(KEY_LEFTSHIFT),
       {{'A', 0x1E}},
       0},
      {"right shift letter", 0, Down(KEY_RIGHTSHIFT) + Down(KEY_Q), {{'Q', 0x10}}, kR},
      {"ctrl and alt", 0, Down(KEY_LEFTCTRL) + Down(KEY_RIGHTALT), {}, kCtrl | kAlt},
      {"one ctrl of two up",
       0,
       Down(KEY_LEFTCTRL) + Down(KEY_RIGHTCTRL) + Up(KEY_RIGHTCTRL),
       {},
       kCtrl},
      {"ctrl letter", 0, Down(KEY_RIGHTCTRL) + Down(KEY_S), {{0x13, 0x1F}}, kCtrl},
      {"alt letter", 0, Down(KEY_LEFTALT) + Down(KEY_S), {{0, 0x1F}}, kAlt},
      {"caps lock toggles on press", 0, Down(KEY_CAPSLOCK) + Up(KEY_CAPSLOCK), {}, kCaps},
      {"caps lock repeat toggles once",
       0,
       Down(KEY_CAPSLOCK) + Down(KEY_CAPSLOCK) + Up(KEY_CAPSLOCK),
       {},
       kCaps},
      {"caps lock twice",
       0,
       Down(KEY_CAPSLOCK) + Up(KEY_CAPSLOCK) + Down(KEY_CAPSLOCK) + Up(KEY_CAPSLOCK),
       {},
       0},
      {"caps letter", 0, Down(KEY_CAPSLOCK) + Up(KEY_CAPSLOCK) + Down(KEY_B), {{'B', 0x30}}, kCaps},
      {"num lock keypad",
       0,
       Down(KEY_NUMLOCK) + Up(KEY_NUMLOCK) + Down(KEY_KP8),
       {{'8', 0x48}},
       kNum},
      {"num lock from the start", kNum, Down(KEY_KP8), {{'8', 0x48}}, kNum},
      {"num lock turned off", kNum, Down(KEY_NUMLOCK) + Down(KEY_KP8), {{0, 0x48}}, 0},
      {"scroll lock", 0, Down(KEY_SCROLLLOCK), {}, kScroll},
      {"typematic repeats",
       0,
       Down(KEY_A) + Down(KEY_A) + Down(KEY_A) + Up(KEY_A),
       {{'a', 0x1E}, {'a', 0x1E}, {'a', 0x1E}},
       0},
      {"release alone is no key", 0, Up(KEY_A) + Up(KEY_ENTER), {}, 0},
      {"release byte", 0, "\x1e\x9e\x1c\x9c", {{'a', 0x1E}, {13, 0x1C}}, 0},
      {"long codes are taken whole",
       0,
       std::string("\x00\x81\xb7\x80\x81\xb7\x1e", 7),
       {{'a', 0x1E}},
       0},
      {"alt with keypad digits",
       0,
       Down(KEY_LEFTALT) + Down(KEY_KP6) + Up(KEY_KP6) + Down(KEY_KP5) + Up(KEY_KP5) +
           Up(KEY_LEFTALT),
       {{65, 0}},
       0},
      {"alt keypad counts modulo 256",
       0,
       Down(KEY_RIGHTALT) + Down(KEY_KP3) + Down(KEY_KP0) + Down(KEY_KP0) + Up(KEY_RIGHTALT),
       {{44, 0}},
       0},
      {"alt keypad waits for both alts",
       0,
       Down(KEY_LEFTALT) + Down(KEY_RIGHTALT) + Down(KEY_KP9) + Up(KEY_LEFTALT),
       {},
       kAlt},
      {"ins", 0, Down(KEY_INSERT), {{0, 0x52}}, 0},
  };
  for (const auto& c : cases) {
    RawKeyboard kb;
    // The locks are set before the first byte, as a front end would pass on locks that are already
    // on.
    kb.locks = c.locks;
    Fed r = Feed(kb, c.bytes);
    EXPECT_EQ(r.keys, c.keys) << c.name;
    EXPECT_EQ(r.shift, c.shift) << c.name;
  }
}

TEST(TermRawKeys, LongCodesTrackKeysAbove127) {
  RawKeyboard kb;
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  Feed(kb, std::string("\x00\x81", 2));
  EXPECT_EQ(kb.longBytesLeft, 1) << "waits for the low bits";
  // The long code is built from 7 bits a byte, high part first: 0x81 and 0xB7 give 1 * 128 + 55 =
  // 183, which is KEY_F13.
  Feed(kb, "\xb7");
  EXPECT_TRUE(kb.down[KEY_F13]);
  Feed(kb, std::string("\x80\x85\x80", 3));  // release of key 640
  EXPECT_TRUE(kb.down[KEY_F13]);
  // In third place 0x80 stands for low bits of zero, so 5 * 128 + 0 is 640; the next 0x80 starts
  // the release of F13. Only the count of bytes left tells the two apart.
  Feed(kb, std::string("\x00\x85\x80\x80\x81\xb7", 6));
  EXPECT_TRUE(kb.down[640]);
  EXPECT_FALSE(kb.down[KEY_F13]);
}

TEST(TermRawKeys, CtrlAltKeysBelongToTheFrontEnd) {
  RawKeyboard kb;
  // With Ctrl and Alt down, F2 becomes a request for console 2 instead of a key.
  Fed r = Feed(kb, Down(KEY_LEFTCTRL) + Down(KEY_LEFTALT) + Down(KEY_F2));
  EXPECT_EQ(kb.switchConsole, 2);
  EXPECT_TRUE(r.keys.empty());
  EXPECT_EQ(r.shift, 0) << "held keys are let go on leaving the console";
  // The real releases come after the keyboard has already let the keys go, and must do no harm. X
  // then types a plain 'x'; a Ctrl or Alt still thought to be held would change it.
  r = Feed(kb, Up(KEY_F2) + Up(KEY_LEFTALT) + Up(KEY_LEFTCTRL) + Down(KEY_X));
  EXPECT_EQ(r.keys, (Keys{{'x', 0x2D}}));
  EXPECT_FALSE(kb.quit);

  RawKeyboard quit;
  r = Feed(quit, Down(KEY_RIGHTCTRL) + Down(KEY_RIGHTALT) + Down(KEY_F12));
  EXPECT_EQ(quit.switchConsole, 12);
  // Ctrl and Alt are pressed anew although no release was sent, because the console switch cleared
  // them. Either side of each key will do, and Backspace sets quit without being queued.
  r = Feed(quit, Down(KEY_RIGHTCTRL) + Down(KEY_LEFTALT) + Down(KEY_BACKSPACE));
  EXPECT_TRUE(quit.quit);
  EXPECT_TRUE(r.keys.empty());
}

}  // namespace
}  // namespace host::term
