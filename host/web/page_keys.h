// Browser key events (KeyboardEvent.code and .key) as the BIOS keyboard
// delivers them, with Shift, Ctrl and Alt tracked from the events
// themselves, left and right apart.
#pragma once
#include <optional>
#include <string_view>

#include "host/common/keys.h"
#include "pc/keyboard.h"

namespace host::web {

// One key event as the page hands it over.
struct PageKey {
  bool down = true;
  std::string_view code;  // the physical key: "KeyA", "ShiftLeft", "Numpad7" ...
  std::string_view key;   // what it types on the user's layout: "a", "@", "Enter" ...
  bool repeat = false;    // held down: the keyboard repeats it
  bool altGraph = false;  // AltGr is held: key is the character it gives
  bool capsLock = false, numLock = false, scrollLock = false;  // lock lights
};

struct Keyboard {
  bool leftShift = false, rightShift = false;
  bool leftCtrl = false, rightCtrl = false;
  bool leftAlt = false, rightAlt = false;
  bool capsLock = false, numLock = false, scrollLock = false;
  bool insert = false;  // toggled by Ins, as the BIOS does
  AltCode altCode;      // Alt with keypad digits
};

// Applies an event to the keyboard and returns the keystroke it queues, if
// any. Modifier and lock keys queue none; releasing Alt ends an Alt code.
std::optional<pc::KeyStroke> TakeKey(Keyboard& k, const PageKey& e);
// The page lost the focus: no key is known to be held any more.
void ReleaseAll(Keyboard& k);
// The shift-state byte of the keyboard as it stands.
pc::Byte ShiftState(const Keyboard& k);

}  // namespace host::web
