// Key reading into the key globals.
#include "ui/keyboard.h"

#include "pc/console.h"
#include "pc/state.h"

namespace ui {

KeyboardState keyboardState;

namespace {

pc::StateRecord<KeyboardState> record{"ui/keyboard", keyboardState};

Byte ReadConsoleKey() { return static_cast<Byte>(pc::con::ReadKeyChar()); }

pc::Regs KeyboardService(Byte service) {
  pc::Regs r;
  r.ah = service;
  pc::Int16(r);
  return r;
}

}  // namespace

void GetKey() {
  KeyCode = ReadConsoleKey();
  KeyChar = KeyCode;
  KeyExtended = KeyCode == kKeyExtendedPrefix;
  if (KeyExtended) {
    KeyCode = ReadConsoleKey();
    KeyChar = KeyCode;
  }
  EscPressed = !KeyExtended && KeyCode == kKeyEsc;
}

bool PollKeyboard() {
  KeyExtended = false;
  bool waiting = !KeyboardService(pc::bios::kCheckKey).zero;
  if (waiting) {
    pc::Regs key = KeyboardService(pc::bios::kReadKey);
    KeyChar = key.al;
    KeyCode = key.ah;
    if (KeyChar == kKeyExtendedPrefix) {
      KeyExtended = true;
    } else {
      KeyCode = KeyChar;
    }
  }
  ShiftFlags = KeyboardService(pc::bios::kShiftFlags).al;
  if (KeyChar == kKeyEsc && !KeyExtended) EscPressed = true;
  return waiting;
}

}  // namespace ui
