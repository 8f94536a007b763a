// Keyboard reading into the key globals: blocking GetKey, non-blocking
// PollKeyboard that also samples the shift state.
#pragma once
#include "pc/keyboard.h"
#include "pc/types.h"

namespace ui {

using pc::Byte;

struct KeyboardState {
  // After GetKey: KeyCode. After PollKeyboard: the BIOS ASCII byte (0 for an
  // extended key).
  Byte KeyChar = 0;
  // Character of an ordinary key, or scan code of an extended key.
  Byte KeyCode = 0;
  // The last key was extended (character 0 plus scan code).
  bool KeyExtended = false;
  // The last key read was Esc (PollKeyboard only ever sets it).
  bool EscPressed = false;
  // BIOS shift-state byte as last sampled by PollKeyboard.
  Byte ShiftFlags = 0;
  bool operator==(const KeyboardState&) const = default;
};
extern KeyboardState keyboardState;

// ShiftFlags bits.
inline constexpr Byte kShiftRight = pc::kShiftRight;
inline constexpr Byte kShiftLeft = pc::kShiftLeft;
inline constexpr Byte kShiftCtrl = pc::kShiftCtrl;
inline constexpr Byte kShiftAlt = pc::kShiftAlt;
inline constexpr Byte kShiftScrollLock = pc::kShiftScrollLock;
inline constexpr Byte kShiftNumLock = pc::kShiftNumLock;
inline constexpr Byte kShiftCapsLock = pc::kShiftCapsLock;
inline constexpr Byte kShiftInsert = pc::kShiftInsert;

// Character codes of ordinary keys.
inline constexpr Byte kKeyExtendedPrefix = 0;
inline constexpr Byte kKeyCtrlC = 3;
inline constexpr Byte kKeyBackspace = 8;  // also Ctrl-H
inline constexpr Byte kKeyTab = 9;
inline constexpr Byte kKeyEnter = 13;
inline constexpr Byte kKeyCtrlR = 18;
inline constexpr Byte kKeyCtrlV = 22;
inline constexpr Byte kKeyEsc = 27;
inline constexpr Byte kKeySpace = 32;

// Scan codes of extended keys (KeyCode when KeyExtended). Others come
// too (Alt with a digit, Ctrl with a function key): the type holds any.
enum class Scan : Byte {
  kShiftTab = 15,
  kAltQ = 16,
  kAltW = 17,
  kAltE = 18,
  kAltR = 19,
  kAltT = 20,
  kAltY = 21,
  kAltU = 22,
  kAltI = 23,
  kAltO = 24,
  kAltP = 25,
  kAltA = 30,
  kAltS = 31,
  kAltD = 32,
  kAltF = 33,
  kAltG = 34,
  kAltH = 35,
  kAltJ = 36,
  kAltK = 37,
  kAltL = 38,
  kAltZ = 44,
  kAltX = 45,
  kAltC = 46,
  kAltV = 47,
  kAltB = 48,
  kAltN = 49,
  kAltM = 50,
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kF4 = 62,
  kF5 = 63,
  kF6 = 64,
  kF7 = 65,
  kF8 = 66,
  kF9 = 67,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPgUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPgDn = 81,
  kIns = 82,
  kDel = 83,
  kCtrlLeft = 115,
  kCtrlRight = 116,
  kCtrlEnd = 117,
  kCtrlPgDn = 118,
  kCtrlHome = 119,
  kCtrlPgUp = 132,
};
// The scan code of an extended key's KeyCode, and back.
constexpr Scan ScanOf(Byte keyCode) { return static_cast<Scan>(keyCode); }
constexpr Byte CodeOf(Scan scan) { return static_cast<Byte>(scan); }

// A key as GetKey reads it: the character of an ordinary key, or the scan
// code of an extended one.
struct Key {
  Byte Code = 0;
  bool Extended = false;
  bool operator==(const Key&) const = default;
};

// Waits for a key, sets the key globals and returns the key; every call
// sets or clears EscPressed.
Key GetKey();
// Reads a waiting key, if any (true then), and samples ShiftFlags. Never
// waits.
bool PollKeyboard();

}  // namespace ui
