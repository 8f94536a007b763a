// The window, the terminal (kitty key events) and the Linux console (key
// codes) reach the same BIOS pair as the PC key model for every key of the
// keyboard in every modifier state.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/common/keys.h"
#include "host/sdl/keymap.h"
#include "host/term/input.h"
#include "host/term/rawkeys.h"

namespace host {
namespace {

using pc::Byte;
using Pair = std::optional<std::pair<Byte, Byte>>;

// Reduces a key stroke to its ASCII and scan bytes. A key that types nothing stays an empty Pair,
// which equals only another empty Pair, so a front end that makes up a stroke where the model has
// none fails the comparison.
Pair PairOf(std::optional<pc::KeyStroke> k) {
  if (!k) return std::nullopt;
  return std::pair<Byte, Byte>{k->ascii, k->scan};
}

// How one key reaches each front end. A kitty key event is "CSI number ;
// modifiers final"; a character key's number is its character.
struct KeyWays {
  PcKey key;
  SDL_Keycode sdl;
  unsigned linuxCode;
  // Text rather than a number, because a character key carries a second part after a colon:
  // "97:65" for the a key.
  std::string kittyNumber;
  char kittyFinal;
};

std::vector<KeyWays> AllKeys() {
  std::vector<KeyWays> keys = {
      {PcKey::kEsc, SDLK_ESCAPE, KEY_ESC, "27", 'u'},
      {PcKey::kBackspace, SDLK_BACKSPACE, KEY_BACKSPACE, "127", 'u'},
      {PcKey::kTab, SDLK_TAB, KEY_TAB, "9", 'u'},
      {PcKey::kEnter, SDLK_RETURN, KEY_ENTER, "13", 'u'},
      {PcKey::kSpace, SDLK_SPACE, KEY_SPACE, "32", 'u'},
      {PcKey::kF1, SDLK_F1, KEY_F1, "1", 'P'},
      {FunctionKey(2), SDLK_F2, KEY_F2, "1", 'Q'},
      {FunctionKey(4), SDLK_F4, KEY_F4, "1", 'S'},
      {FunctionKey(5), SDLK_F5, KEY_F5, "15", '~'},
      {PcKey::kF10, SDLK_F10, KEY_F10, "21", '~'},
      {PcKey::kF12, SDLK_F12, KEY_F12, "24", '~'},
      {PcKey::kHome, SDLK_HOME, KEY_HOME, "1", 'H'},
      {PcKey::kEnd, SDLK_END, KEY_END, "1", 'F'},
      {PcKey::kUp, SDLK_UP, KEY_UP, "1", 'A'},
      {PcKey::kDown, SDLK_DOWN, KEY_DOWN, "1", 'B'},
      {PcKey::kRight, SDLK_RIGHT, KEY_RIGHT, "1", 'C'},
      {PcKey::kLeft, SDLK_LEFT, KEY_LEFT, "1", 'D'},
      {PcKey::kIns, SDLK_INSERT, KEY_INSERT, "2", '~'},
      {PcKey::kDel, SDLK_DELETE, KEY_DELETE, "3", '~'},
      {PcKey::kPgUp, SDLK_PAGEUP, KEY_PAGEUP, "5", '~'},
      {PcKey::kPgDn, SDLK_PAGEDOWN, KEY_PAGEDOWN, "6", '~'},
      {PcKey::kPadSlash, SDLK_KP_DIVIDE, KEY_KPSLASH, "57410", 'u'},
      {PcKey::kPadStar, SDLK_KP_MULTIPLY, KEY_KPASTERISK, "57411", 'u'},
      {PcKey::kPadMinus, SDLK_KP_MINUS, KEY_KPMINUS, "57412", 'u'},
      {PcKey::kPadPlus, SDLK_KP_PLUS, KEY_KPPLUS, "57413", 'u'},
      {PcKey::kPadEnter, SDLK_KP_ENTER, KEY_KPENTER, "57414", 'u'},
  };
  // These are the unshifted characters of a US keyboard, one for each key. KeyOfChar must know
  // every one of them, since its result is used without a test.
  for (char ch : std::string("1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./")) {
    auto typed = KeyOfChar(ch);
    // Holds only while PcKey numbers these keys by their make codes: the a key is 30 in both
    // numberings. A key whose Linux code differs from its make code needs a row in the table above
    // instead.
    auto code = static_cast<unsigned>(typed->key);  // Linux codes 1-88 are make codes
    std::string number = std::to_string(static_cast<unsigned char>(ch));
    // The model itself supplies the shifted character, so 1 gives "49:33", the codes of 1 and !.
    auto shifted = PcKeyStroke(typed->key, {.shift = true});
    number += ':';
    number += std::to_string(shifted->ascii);  // the US shifted key
    keys.push_back({typed->key, static_cast<SDL_Keycode>(ch), code, number, 'u'});
  }
  return keys;
}

// Packs the modifiers into the shift flags byte that the window and console lookups take. Shift is
// always given as the left one.
Byte ShiftByte(PcMods m) {
  Byte b = 0;
  if (m.shift) b |= pc::kShiftLeft;
  if (m.ctrl) b |= pc::kShiftCtrl;
  if (m.alt) b |= pc::kShiftAlt;
  if (m.capsLock) b |= pc::kShiftCapsLock;
  if (m.numLock) b |= pc::kShiftNumLock;
  return b;
}

// The protocol sends one more than the sum of the modifier bits: no modifier is 1, Shift with Ctrl
// is 1 + 1 + 4 = 6, and all five together are 200.
int KittyModifiers(PcMods m) {
  constexpr int kShiftBit = 1, kAltBit = 2, kCtrlBit = 4, kCapsBit = 64, kNumBit = 128;
  return 1 + (m.shift ? kShiftBit : 0) + (m.alt ? kAltBit : 0) + (m.ctrl ? kCtrlBit : 0) +
         (m.capsLock ? kCapsBit : 0) + (m.numLock ? kNumBit : 0);
}

// Each call starts with a fresh parser, so no held Alt or half-read sequence carries over from an
// earlier case. The last key event wins, and input that yields no key gives an empty Pair.
Pair TerminalPair(const std::string& bytes) {
  term::InputParser parser;
  std::vector<term::InputEvent> events;
  term::ParseInput(parser, bytes, events);
  Pair got;
  for (const auto& e : events) {
    if (e.kind == term::EventKind::kKey) got = PairOf(e.key);
  }
  return got;
}

std::vector<PcMods> AllModifierStates() {
  std::vector<PcMods> all;
  // Five modifiers make 32 states. Each bit sets one field, so all combinations come up whatever
  // order the fields stand in.
  for (int bits = 0; bits < 32; ++bits) {
    all.push_back(
        {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0});
  }
  return all;
}

std::string Describe(const KeyWays& k, PcMods m) {
  return "key " + std::to_string(static_cast<int>(k.key)) + " (" + SDL_GetKeyName(k.sdl) + ")" +
         (m.shift ? " shift" : "") + (m.ctrl ? " ctrl" : "") + (m.alt ? " alt" : "") +
         (m.capsLock ? " caps" : "") + (m.numLock ? " num" : "");
}

TEST(KeyAgreement, EveryFrontEndReachesTheModelsPair) {
  for (const KeyWays& k : AllKeys()) {
    for (PcMods m : AllModifierStates()) {
      // The model's answer is the standard for all three front ends, including the states where
      // the key types nothing.
      Pair want = PairOf(PcKeyStroke(k.key, m));
      EXPECT_EQ(PairOf(sdl::KeyStrokeFor(k.sdl, ShiftByte(m))), want)
          << "window " << Describe(k, m);
      EXPECT_EQ(PairOf(term::KeyOfCode(k.linuxCode, ShiftByte(m))), want)
          << "console " << Describe(k, m);
      // F5 with Ctrl, for example, becomes ESC [15;5~ and the a key with Shift becomes ESC
      // [97:65;2u.
      std::string kitty =
          "\x1b[" + k.kittyNumber + ";" + std::to_string(KittyModifiers(m)) + k.kittyFinal;
      EXPECT_EQ(TerminalPair(kitty), want) << "terminal " << Describe(k, m);
    }
  }
}

// The keypad's digit keys: kitty sends a digit or a cursor key as Num Lock
// and Shift make it; the others see the lock and Shift themselves.
TEST(KeyAgreement, KeypadDigitKeysAgree) {
  struct Pad {
    PcKey key;
    SDL_Keycode sdl;
    unsigned linuxCode;
    // The cursor codes do not follow the order of the digits, so both are listed for each key:
    // keypad 1 is 57400 as a digit and 57424 as End.
    int kittyDigit, kittyCursor;
  };
  const Pad pads[] = {
      {PcKey::kPad0, SDLK_KP_0, KEY_KP0, 57399, 57425},
      {PcKey::kPad1, SDLK_KP_1, KEY_KP1, 57400, 57424},
      {PcKey::kPad2, SDLK_KP_2, KEY_KP2, 57401, 57420},
      {PcKey::kPad3, SDLK_KP_3, KEY_KP3, 57402, 57422},
      {PcKey::kPad4, SDLK_KP_4, KEY_KP4, 57403, 57417},
      {PcKey::kPad5, SDLK_KP_5, KEY_KP5, 57404, 57427},
      {PcKey::kPad6, SDLK_KP_6, KEY_KP6, 57405, 57418},
      {PcKey::kPad7, SDLK_KP_7, KEY_KP7, 57406, 57423},
      {PcKey::kPad8, SDLK_KP_8, KEY_KP8, 57407, 57419},
      {PcKey::kPad9, SDLK_KP_9, KEY_KP9, 57408, 57421},
      {PcKey::kPadDot, SDLK_KP_PERIOD, KEY_KPDOT, 57409, 57426},
  };
  for (const Pad& p : pads) {
    for (PcMods m : AllModifierStates()) {
      Pair want = PairOf(PcKeyStroke(p.key, m));
      // Describe reads only the key and its SDL code, so the kitty fields are mere filler here.
      std::string what = Describe({p.key, p.sdl, p.linuxCode, "", 'u'}, m);
      EXPECT_EQ(PairOf(sdl::KeyStrokeFor(p.sdl, ShiftByte(m))), want) << "window " << what;
      EXPECT_EQ(PairOf(term::KeyOfCode(p.linuxCode, ShiftByte(m))), want) << "console " << what;
      // Shift reverses Num Lock, so the digit is sent when exactly one of the two is on. With both
      // on, or neither, keypad 1 arrives as End.
      int code = m.numLock != m.shift ? p.kittyDigit : p.kittyCursor;
      std::string kitty =
          "\x1b[" + std::to_string(code) + ";" + std::to_string(KittyModifiers(m)) + "u";
      EXPECT_EQ(TerminalPair(kitty), want) << "terminal " << what;
    }
  }
}

// Alt held with keypad digits types the character of that code when Alt
// is let go, in the terminal as on the console.
TEST(KeyAgreement, AltWithKeypadDigitsTypesTheCode) {
  // The modifier field 3 is 1 plus the Alt bit, and ":3" after it marks a release. The typed
  // number must come out only at that release, as character 130 with scan code 0.
  std::string kitty =
      "\x1b[57443;3u"                            // left Alt down
      "\x1b[57400;3u\x1b[57402;3u\x1b[57399;3u"  // keypad 1 3 0
      "\x1b[57443;3:3u";                         // Alt up
  EXPECT_EQ(TerminalPair(kitty), Pair({130, 0}));
  std::string cursorKeys = "\x1b[57443;3u\x1b[57424;3u\x1b[57443;3:3u";  // keypad End: 1
  EXPECT_EQ(TerminalPair(cursorKeys), Pair({1, 0})) << "with Num Lock off too";

  // One keyboard object serves the whole sequence, since the digits typed so far have to last from
  // one event to the next.
  term::RawKeyboard kb;
  std::vector<term::InputEvent> events;
  for (unsigned code : {KEY_KP1, KEY_KP3, KEY_KP0}) {
    // Alt goes down again before every digit without having been released, as a repeating key
    // does. The repeat must not clear the number so far: otherwise only the final 0 would be left
    // of 130.
    term::KeyCodeEvent(kb, KEY_LEFTALT, true, events);
    term::KeyCodeEvent(kb, code, true, events);
    term::KeyCodeEvent(kb, code, false, events);
  }
  // Letting go of Alt ends the number, so the key checked below is the last one in the list.
  term::KeyCodeEvent(kb, KEY_LEFTALT, false, events);
  Pair console;
  for (const auto& e : events) {
    if (e.kind == term::EventKind::kKey) console = PairOf(e.key);
  }
  EXPECT_EQ(console, Pair({130, 0}));
}

}  // namespace
}  // namespace host
