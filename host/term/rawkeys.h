// A Linux console keyboard in key-code mode: every key's press (repeats
// included) and release as a key code, turned into PC keystrokes of a US
// keyboard and the shift-state byte, tracked here from the keys themselves.
#pragma once
#include <bitset>
#include <optional>
#include <string_view>
#include <vector>

#include "host/common/keys.h"
#include "host/term/input.h"

namespace host::term {

inline constexpr std::size_t kKeyCodes = 768;  // the kernel's key code range

// The shift-state bits the key codes drive.
inline constexpr pc::Byte kKeyCodeShiftMask = pc::kShiftLeft | pc::kShiftRight | pc::kShiftCtrl |
                                              pc::kShiftAlt | pc::kShiftScrollLock |
                                              pc::kShiftNumLock | pc::kShiftCapsLock;

struct RawKeyboard {
  std::bitset<kKeyCodes> down;  // keys held now
  pc::Byte locks = 0;           // Scroll, Num and Caps Lock as shift-state bits
  // A code above 127 comes as three bytes: 0 (with the release bit), then
  // the high and the low 7 bits, each with bit 7 set.
  int longBytesLeft = 0;
  bool longRelease = false;
  unsigned longCode = 0;
  AltCode altCode;        // Alt with keypad digits
  int switchConsole = 0;  // Ctrl-Alt-Fn asked for console n; the caller acts and clears it
  bool quit = false;      // Ctrl-Alt-Backspace asked to end the program
};

// Takes the bytes the console sent, appending keystrokes and shift-state
// changes (kKey and kShift events).
void TakeKeyCodes(RawKeyboard& kb, std::string_view bytes, std::vector<InputEvent>& out);
// One key's press or release.
void KeyCodeEvent(RawKeyboard& kb, unsigned code, bool pressed, std::vector<InputEvent>& out);
// Forgets the held keys (their releases go elsewhere) and reports the state.
void ReleaseAllKeys(RawKeyboard& kb, std::vector<InputEvent>& out);
// The tracked shift-state bits now.
pc::Byte KeyCodeShiftBits(const RawKeyboard& kb);

// The keystroke of a key code with the shift state given; none for keys
// the BIOS does not queue on their own (modifiers, locks, unknown keys).
std::optional<pc::KeyStroke> KeyOfCode(unsigned code, pc::Byte shiftState);

}  // namespace host::term
