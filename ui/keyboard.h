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

// Scan codes of extended keys (KeyCode when KeyExtended).
inline constexpr Byte kScanShiftTab = 15;
inline constexpr Byte kScanAltQ = 16;
inline constexpr Byte kScanAltW = 17;
inline constexpr Byte kScanAltE = 18;
inline constexpr Byte kScanAltR = 19;
inline constexpr Byte kScanAltT = 20;
inline constexpr Byte kScanAltY = 21;
inline constexpr Byte kScanAltU = 22;
inline constexpr Byte kScanAltI = 23;
inline constexpr Byte kScanAltO = 24;
inline constexpr Byte kScanAltP = 25;
inline constexpr Byte kScanAltA = 30;
inline constexpr Byte kScanAltS = 31;
inline constexpr Byte kScanAltD = 32;
inline constexpr Byte kScanAltF = 33;
inline constexpr Byte kScanAltG = 34;
inline constexpr Byte kScanAltH = 35;
inline constexpr Byte kScanAltJ = 36;
inline constexpr Byte kScanAltK = 37;
inline constexpr Byte kScanAltL = 38;
inline constexpr Byte kScanAltZ = 44;
inline constexpr Byte kScanAltX = 45;
inline constexpr Byte kScanAltC = 46;
inline constexpr Byte kScanAltV = 47;
inline constexpr Byte kScanAltB = 48;
inline constexpr Byte kScanAltN = 49;
inline constexpr Byte kScanAltM = 50;
inline constexpr Byte kScanF1 = 59;
inline constexpr Byte kScanF2 = 60;
inline constexpr Byte kScanF3 = 61;
inline constexpr Byte kScanF4 = 62;
inline constexpr Byte kScanF5 = 63;
inline constexpr Byte kScanF6 = 64;
inline constexpr Byte kScanF7 = 65;
inline constexpr Byte kScanF8 = 66;
inline constexpr Byte kScanF9 = 67;
inline constexpr Byte kScanF10 = 68;
inline constexpr Byte kScanHome = 71;
inline constexpr Byte kScanUp = 72;
inline constexpr Byte kScanPgUp = 73;
inline constexpr Byte kScanLeft = 75;
inline constexpr Byte kScanRight = 77;
inline constexpr Byte kScanEnd = 79;
inline constexpr Byte kScanDown = 80;
inline constexpr Byte kScanPgDn = 81;
inline constexpr Byte kScanIns = 82;
inline constexpr Byte kScanDel = 83;
inline constexpr Byte kScanCtrlLeft = 115;
inline constexpr Byte kScanCtrlRight = 116;
inline constexpr Byte kScanCtrlEnd = 117;
inline constexpr Byte kScanCtrlPgDn = 118;
inline constexpr Byte kScanCtrlHome = 119;
inline constexpr Byte kScanCtrlPgUp = 132;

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
