/*
 * Follows the held modifier keys through TrackModifier, which folds key-down and key-up events
 * into a Modifiers value that ShiftBits turns into a byte. ModifiersOf builds the same value from
 * SDL's modifier mask, for when events were missed, and ToggleBits supplies the lock and insert
 * bits apart from it.
 */
#include <gtest/gtest.h>

#include "host/sdl/keymap.h"

namespace {

using namespace host::sdl;

struct Event {
  SDL_Keycode key;
  bool down;
};

// Starts with nothing held and returns only the bits left after the last event.
pc::Byte After(std::initializer_list<Event> events) {
  Modifiers m;
  for (auto e : events) TrackModifier(m, e.key, e.down);
  return ShiftBits(m);
}

TEST(SdlModifiers, HeldKeysFromDownAndUp) {
  struct Case {
    // The list doesn't own its events: their arrays live as long as cases does, so a copy must not
    // outlive the table.
    std::initializer_list<Event> events;
    pc::Byte bits;
  };
  const Case cases[] = {
      {{{SDLK_LSHIFT, true}}, pc::kShiftLeft},
      {{{SDLK_RSHIFT, true}}, pc::kShiftRight},
      {{{SDLK_LSHIFT, true}, {SDLK_RSHIFT, true}}, pc::kShiftLeft | pc::kShiftRight},
      {{{SDLK_LSHIFT, true}, {SDLK_LSHIFT, false}}, 0},
      // Repeated presses (key repeat) change nothing; one release ends it.
      {{{SDLK_LSHIFT, true}, {SDLK_LSHIFT, true}, {SDLK_LSHIFT, false}}, 0},
      {{{SDLK_LCTRL, true}, {SDLK_RSHIFT, true}}, pc::kShiftCtrl | pc::kShiftRight},
      // Either Ctrl or Alt sets its bit until both are up.
      {{{SDLK_LCTRL, true}, {SDLK_RCTRL, true}, {SDLK_LCTRL, false}}, pc::kShiftCtrl},
      {{{SDLK_RALT, true}, {SDLK_LALT, true}, {SDLK_RALT, false}, {SDLK_LALT, false}}, 0},
      {{{SDLK_LALT, true}, {SDLK_a, true}}, pc::kShiftAlt},
  };
  for (const auto& c : cases) EXPECT_EQ(After(c.events), c.bits);
}

TEST(SdlModifiers, OnlyModifierKeysAreTracked) {
  Modifiers m;
  EXPECT_TRUE(TrackModifier(m, SDLK_RCTRL, true));
  // False tells the caller that the key isn't a held modifier; Caps Lock is a toggle.
  EXPECT_FALSE(TrackModifier(m, SDLK_CAPSLOCK, true));
  EXPECT_FALSE(TrackModifier(m, SDLK_x, true));
  EXPECT_EQ(ShiftBits(m), pc::kShiftCtrl);
}

TEST(SdlModifiers, FocusLossReleasesAndFocusGainRereads) {
  Modifiers m;
  TrackModifier(m, SDLK_LSHIFT, true);
  TrackModifier(m, SDLK_LALT, true);
  m = Modifiers{};  // focus lost: the key-up events go elsewhere
  EXPECT_EQ(ShiftBits(m), 0);
  m = ModifiersOf(static_cast<SDL_Keymod>(KMOD_RSHIFT | KMOD_LCTRL | KMOD_CAPS));
  EXPECT_EQ(ShiftBits(m), pc::kShiftRight | pc::kShiftCtrl);
  EXPECT_EQ(ShiftBits(ModifiersOf(static_cast<SDL_Keymod>(KMOD_RALT | KMOD_LSHIFT))),
            pc::kShiftAlt | pc::kShiftLeft);
}

TEST(SdlModifiers, ToggleBits) {
  EXPECT_EQ(ToggleBits(KMOD_NONE, false), 0);
  // The insert bit comes from the second argument, as SDL's mask has no such state.
  EXPECT_EQ(ToggleBits(static_cast<SDL_Keymod>(KMOD_CAPS | KMOD_NUM | KMOD_SCROLL), true),
            pc::kShiftCapsLock | pc::kShiftNumLock | pc::kShiftScrollLock | pc::kShiftInsert);
  EXPECT_EQ(ToggleBits(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_NUM), false), pc::kShiftNumLock);
}

}  // namespace
