// SDL key events as the BIOS keyboard delivers them.
#pragma once
#include <SDL_keyboard.h>

#include <optional>

#include "host/common/keys.h"
#include "pc/keyboard.h"

namespace host::sdl {

// The press a key gives with the modifiers: its PC key, or the character of
// the layout in use; none for keys the BIOS does not queue alone
// (modifiers, locks). F11 is the window's own key and gives none.
std::optional<KeyPress> PressOf(SDL_Keycode key, PcMods mods);
// The keystroke a key gives with the shift-state byte as it is (Shift,
// Ctrl, Alt, Caps Lock and Num Lock matter); none where PressOf gives none
// or the BIOS drops the combination.
std::optional<pc::KeyStroke> KeyStrokeFor(SDL_Keycode key, pc::Byte shift);

// Held Shift, Ctrl and Alt keys, tracked from the key events themselves.
struct Modifiers {
  bool leftShift = false, rightShift = false;
  bool leftCtrl = false, rightCtrl = false;
  bool leftAlt = false, rightAlt = false;
};

// Applies a modifier key's press or release; false when key is no modifier.
bool TrackModifier(Modifiers& m, SDL_Keycode key, bool down);
// What SDL reports held, for when the window gains the focus back.
Modifiers ModifiersOf(SDL_Keymod mod);
// Shift-state bits of the held keys, and of the lock toggles and Insert.
pc::Byte ShiftBits(const Modifiers& m);
pc::Byte ToggleBits(SDL_Keymod mod, bool insert);

}  // namespace host::sdl
