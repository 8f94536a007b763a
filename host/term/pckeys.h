// The keys of a US PC keyboard with Shift, Ctrl or Alt held, as the BIOS
// gives them (ASCII byte, scan code).
#pragma once
#include <optional>

#include "pc/keyboard.h"

namespace host::term {

// Ctrl-2: the NUL character.
inline constexpr pc::Byte kScanCtrl2 = 0x03;

struct Mods {
  bool shift = false, alt = false, ctrl = false;
};

// The cursor and editing keys.
enum class Nav : unsigned char { kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel };
pc::KeyStroke NavKey(Nav nav, Mods m);

inline constexpr int kFunctionKeys = 12;
// F1-F12 (n = 1..12).
pc::KeyStroke FnKey(int n, Mods m);

pc::KeyStroke EnterKey(Mods m);
pc::KeyStroke TabKey(Mods m);
pc::KeyStroke BackspaceKey(Mods m);
pc::KeyStroke EscKey(Mods m);

// A character typed with the modifiers: Alt with letters and the top row,
// Ctrl with letters and the punctuation that has a control code, the US
// layout's own characters, and other characters in code page 437 (scan 0).
std::optional<pc::KeyStroke> CharKey(char32_t cp, Mods m);
// The US layout's shifted form of an unshifted character (others unchanged).
char32_t ShiftedChar(char32_t cp);

}  // namespace host::term
