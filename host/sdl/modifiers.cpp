/*
 * Keeps the held modifier keys by side, from single key events or from SDL's whole state, and
 * folds them and the toggles into shift-state bits that the caller ORs together.
 */
#include "host/sdl/keymap.h"

#include "pc/every_tick.h"

namespace host::sdl {

bool TrackModifier(Modifiers& m, SDL_Keycode key, bool down) {
  switch (key) {
    case SDLK_LSHIFT: m.leftShift = down; return true;
    case SDLK_RSHIFT: m.rightShift = down; return true;
    case SDLK_LCTRL: m.leftCtrl = down; return true;
    case SDLK_RCTRL: m.rightCtrl = down; return true;
    case SDLK_LALT: m.leftAlt = down; return true;
    case SDLK_RALT: m.rightAlt = down; return true;
    default: return false;
  }
}

Modifiers ModifiersOf(SDL_Keymod mod) {
  Modifiers m;
  m.leftShift = (mod & KMOD_LSHIFT) != 0;
  m.rightShift = (mod & KMOD_RSHIFT) != 0;
  m.leftCtrl = (mod & KMOD_LCTRL) != 0;
  m.rightCtrl = (mod & KMOD_RCTRL) != 0;
  m.leftAlt = (mod & KMOD_LALT) != 0;
  m.rightAlt = (mod & KMOD_RALT) != 0;
  return m;
}

QV_EVERY_TICK pc::Byte ShiftBits(const Modifiers& m) {
  pc::Byte b = 0;
  if (m.rightShift) b |= pc::kShiftRight;
  if (m.leftShift) b |= pc::kShiftLeft;
  // Both sides share one bit: with both Ctrl keys down, releasing the left leaves rightCtrl true
  // and the bit set.
  if (m.leftCtrl || m.rightCtrl) b |= pc::kShiftCtrl;
  if (m.leftAlt || m.rightAlt) b |= pc::kShiftAlt;
  return b;
}

QV_EVERY_TICK pc::Byte ToggleBits(SDL_Keymod mod, bool insert) {
  pc::Byte b = 0;
  if (mod & KMOD_SCROLL) b |= pc::kShiftScrollLock;
  if (mod & KMOD_NUM) b |= pc::kShiftNumLock;
  if (mod & KMOD_CAPS) b |= pc::kShiftCapsLock;
  // SDL's modifier state has no Insert toggle, so the caller keeps it and passes it in.
  if (insert) b |= pc::kShiftInsert;
  return b;
}

}  // namespace host::sdl
