// The PC keyboard model every front end shares: the keys of a US 101-key
// keyboard and what the BIOS queues for each with Shift, Ctrl, Alt, Caps
// Lock and Num Lock (ASCII byte, scan code). Front ends only map their own
// events to a PcKey and the modifier state.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/keyboard.h"

namespace host {

// Scan codes of the keys that have no ASCII form of their own.
inline constexpr pc::Byte kScanEsc = 0x01;
inline constexpr pc::Byte kScanBackspace = 0x0E;
inline constexpr pc::Byte kScanTab = 0x0F;
inline constexpr pc::Byte kScanEnter = 0x1C;
inline constexpr pc::Byte kScanSpace = 0x39;
inline constexpr pc::Byte kScanF1 = 0x3B;  // F1-F10 follow in order
inline constexpr pc::Byte kScanF11 = 0x85;
inline constexpr pc::Byte kScanF12 = 0x86;
inline constexpr pc::Byte kScanHome = 0x47;
inline constexpr pc::Byte kScanUp = 0x48;
inline constexpr pc::Byte kScanPgUp = 0x49;
inline constexpr pc::Byte kScanLeft = 0x4B;
inline constexpr pc::Byte kScanRight = 0x4D;
inline constexpr pc::Byte kScanEnd = 0x4F;
inline constexpr pc::Byte kScanDown = 0x50;
inline constexpr pc::Byte kScanPgDn = 0x51;
inline constexpr pc::Byte kScanIns = 0x52;
inline constexpr pc::Byte kScanDel = 0x53;

// Keypad keys.
inline constexpr pc::Byte kScanKeypadSlash = 0x35;
inline constexpr pc::Byte kScanKeypadStar = 0x37;
inline constexpr pc::Byte kScanKeypadMinus = 0x4A;
inline constexpr pc::Byte kScanKeypad5 = 0x4C;
inline constexpr pc::Byte kScanKeypadPlus = 0x4E;

// ASCII bytes of the control keys.
inline constexpr pc::Byte kAsciiBackspace = 8;
inline constexpr pc::Byte kAsciiTab = 9;
inline constexpr pc::Byte kAsciiLineFeed = 10;
inline constexpr pc::Byte kAsciiEnter = 13;
inline constexpr pc::Byte kAsciiEsc = 27;
inline constexpr pc::Byte kAsciiDel = 0x7F;

// A physical key: its keyboard make code (scan code set 1), plus
// kPcKeyExtended for the keys that send an E0 prefix first. The main
// block's character keys have no names here: KeyOfChar finds them.
inline constexpr std::uint16_t kPcKeyExtended = 0x100;
enum class PcKey : std::uint16_t {
  kNone = 0,
  kEsc = 0x01,
  kBackspace = 0x0E,
  kTab = 0x0F,
  kEnter = 0x1C,
  kSpace = 0x39,
  kF1 = 0x3B,  // F1-F10 follow in order
  kF10 = 0x44,
  kF11 = 0x57,
  kF12 = 0x58,
  // The keypad.
  kPadStar = 0x37,
  kPad7 = 0x47,
  kPad8 = 0x48,
  kPad9 = 0x49,
  kPadMinus = 0x4A,
  kPad4 = 0x4B,
  kPad5 = 0x4C,
  kPad6 = 0x4D,
  kPadPlus = 0x4E,
  kPad1 = 0x4F,
  kPad2 = 0x50,
  kPad3 = 0x51,
  kPad0 = 0x52,
  kPadDot = 0x53,
  kPadEnter = kPcKeyExtended | 0x1C,
  kPadSlash = kPcKeyExtended | 0x35,
  // The grey cursor and editing keys.
  kHome = kPcKeyExtended | 0x47,
  kUp = kPcKeyExtended | 0x48,
  kPgUp = kPcKeyExtended | 0x49,
  kLeft = kPcKeyExtended | 0x4B,
  kRight = kPcKeyExtended | 0x4D,
  kEnd = kPcKeyExtended | 0x4F,
  kDown = kPcKeyExtended | 0x50,
  kPgDn = kPcKeyExtended | 0x51,
  kIns = kPcKeyExtended | 0x52,
  kDel = kPcKeyExtended | 0x53,
};

inline constexpr int kFunctionKeys = 12;
// F1..F12 (n = 1..12), and back (0: no function key).
constexpr PcKey FunctionKey(int n) {
  constexpr int kLow = 10;  // F1-F10 have consecutive codes, F11 and F12 others
  if (n <= kLow) return static_cast<PcKey>(static_cast<int>(PcKey::kF1) + n - 1);
  return n == kLow + 1 ? PcKey::kF11 : PcKey::kF12;
}
int FunctionNumber(PcKey key);
// The digit of a keypad digit key (-1: none).
int KeypadDigit(PcKey key);

// The modifier state a key is pressed in.
struct PcMods {
  bool shift = false, ctrl = false, alt = false;
  bool capsLock = false, numLock = false;
};
PcMods ModsOfShiftState(pc::Byte shiftState);

// What the BIOS queues for a key pressed with the modifiers: Alt rules over
// Ctrl, Ctrl over Shift. None where the BIOS queues nothing (Ctrl-1, Alt
// with a keypad digit: that enters a character code).
std::optional<pc::KeyStroke> PcKeyStroke(PcKey key, PcMods mods);

// Alt held with keypad digits enters a character code, queued when Alt
// is let go (a code of 0 queues nothing).
struct AltCode {
  int value = -1;  // the code so far (-1: none)
};
// Takes a keypad digit pressed with Alt alone; false for other keys.
bool TakeAltDigit(AltCode& code, PcKey key, PcMods mods);
// Alt let go: the character entered, if any; starts over.
std::optional<pc::KeyStroke> EndAltCode(AltCode& code);

// The main-block key a printable ASCII character is typed with, and
// whether Shift is part of it.
struct TypedKey {
  PcKey key = PcKey::kNone;
  bool shift = false;
};
std::optional<TypedKey> KeyOfChar(char ch);

// A character a front end receives as text: printable ASCII as the key
// that types it, with the modifiers given (Shift as the character needs);
// others in code page 437 with scan code 0.
std::optional<pc::KeyStroke> CharStroke(char32_t cp, PcMods mods);

// A key press as a front end reads its event, taken once: the PC key, or
// the character typed where the event gives a character no key of the US
// layout stands for (or a terminal's shifted character), and the modifiers.
struct KeyPress {
  PcKey key = PcKey::kNone;
  char32_t text = 0;  // 0: the key is what was pressed
  PcMods mods;
};
// What the BIOS queues for a press: the key with the modifiers, or the
// character as CharStroke types it.
std::optional<pc::KeyStroke> StrokeOf(const KeyPress& press);
// A press as a front end hands it on: a keypad digit with Alt goes into the
// character code and queues nothing; any other press gives its stroke.
std::optional<pc::KeyStroke> PressKey(AltCode& code, const KeyPress& press);

// A printable ASCII character (0x20-0x7E) typed on a US keyboard.
std::optional<pc::KeyStroke> KeyForChar(char ch);
// A key by name: one printable character, or Enter Esc Tab ShiftTab
// Backspace Space Ins Del Home End PgUp PgDn Up Down Left Right F1..F10
// Ctrl-A..Ctrl-Z Alt-A..Alt-Z.
std::optional<pc::KeyStroke> KeyByName(std::string_view name);

}  // namespace host
