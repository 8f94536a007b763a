// Browser key events through the shared key model: what the BIOS queues
// and the shift-state byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/web/page_keys.h"

namespace host::web {
namespace {

using pc::Byte;

struct Event {
  bool down;
  const char* code;
  const char* key;
  // Set on each event that comes while AltGr is down, its own press included. It lets the German Q
  // case give '@' although Ctrl and Alt are both held there.
  bool altGraph = false;
};

struct KeyCase {
  const char* name;
  std::vector<Event> events;
  // In the order they are queued; an empty list means that the events queue nothing, as with F11
  // or modifiers alone.
  std::vector<std::pair<Byte, Byte>> keys;  // ascii, scan
  // These hold for every event of the case, as the browser reports lock states along with each key
  // and not only when they change.
  bool numLock = false, capsLock = false;
};

// Runs all events of a case through one fresh Keyboard, so a Shift or Alt pressed early still
// counts for the keys after it, and nothing carries over to the next case.
std::vector<std::pair<Byte, Byte>> KeysOf(const KeyCase& c) {
  Keyboard k;
  std::vector<std::pair<Byte, Byte>> keys;
  for (const Event& e : c.events) {
    PageKey p;
    p.down = e.down;
    p.code = e.code;
    p.key = e.key;
    p.altGraph = e.altGraph;
    p.numLock = c.numLock;
    p.capsLock = c.capsLock;
    // Releases go through TakeKey as well, since a release can give a key: with Alt held, keypad 6
    // and 5 queue nothing, and letting go of Alt gives character 65, 'A', with scan code 0.
    if (auto stroke = TakeKey(k, p)) keys.emplace_back(stroke->ascii, stroke->scan);
  }
  return keys;
}

TEST(WebKeys, EventsGiveBiosKeys) {
  // Scan codes go with the character typed, not with the place of the key. On the German layout
  // the key coded KeyY types z and gives 0x2C, as Z does, and '@' gives 0x03, the same key as '2'.
  // Characters found only in code page 437, such as 0x82 for e acute, have scan code 0. Ctrl
  // leaves the low five bits of the letter: 's' is 0x73, so Ctrl-S is 0x13.
  const std::vector<KeyCase> cases = {
      {"a", {{true, "KeyA", "a"}, {false, "KeyA", "a"}}, {{'a', 0x1E}}},
      {"shift a", {{true, "ShiftLeft", "Shift"}, {true, "KeyA", "A"}}, {{'A', 0x1E}}},
      {"caps lock a", {{true, "KeyA", "A"}}, {{'A', 0x1E}}, false, true},
      {"shift 1", {{true, "ShiftRight", "Shift"}, {true, "Digit1", "!"}}, {{'!', 0x02}}},
      {"ctrl s", {{true, "ControlLeft", "Control"}, {true, "KeyS", "s"}}, {{0x13, 0x1F}}},
      {"alt x", {{true, "AltLeft", "Alt"}, {true, "KeyX", "x"}}, {{0, 0x2D}}},
      // A Mac's Option key gives a character of its own; Alt goes by the key.
      {"option x", {{true, "AltLeft", "Alt"}, {true, "KeyX", "\u2248"}}, {{0, 0x2D}}},
      // AltGr (Ctrl and Alt on some systems) types the layout's character.
      {"altgr q on a German layout",
       {{true, "ControlLeft", "Control"},
        {true, "AltRight", "AltGraph", true},
        {true, "KeyQ", "@", true}},
       {{'@', 0x03}}},
      {"z of a German layout", {{true, "KeyY", "z"}}, {{'z', 0x2C}}},
      {"e acute", {{true, "Digit2", "\u00e9"}}, {{0x82, 0}}},
      {"dead key then a", {{true, "BracketLeft", "Dead"}, {true, "KeyA", "\u00e2"}}, {{0x83, 0}}},
      {"unidentified key by its code", {{true, "Slash", "Unidentified"}}, {{'/', 0x35}}},
      {"f1 shift f1 f12",
       {{true, "F1", "F1"},
        {true, "ShiftLeft", "Shift"},
        {true, "F1", "F1"},
        {false, "ShiftLeft", "Shift"},
        {true, "F12", "F12"}},
       {{0, 0x3B}, {0, 0x54}, {0, 0x86}}},
      {"f11 is the page's", {{true, "F11", "F11"}}, {}},
      {"ctrl up", {{true, "ControlRight", "Control"}, {true, "ArrowUp", "ArrowUp"}}, {{0, 0x8D}}},
      {"keypad 7 without num lock", {{true, "Numpad7", "Home"}}, {{0, 0x47}}},
      {"keypad 7 with num lock", {{true, "Numpad7", "7"}}, {{'7', 0x47}}, true},
      {"alt with keypad 6 5",
       {{true, "AltLeft", "Alt"},
        {true, "Numpad6", "6"},
        {true, "Numpad5", "5"},
        {false, "AltLeft", "Alt"}},
       {{'A', 0}},
       true},
      {"modifiers and locks alone",
       {{true, "ShiftLeft", "Shift"}, {true, "CapsLock", "CapsLock"}, {true, "MetaLeft", "Meta"}},
       {}},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysOf(c), c.keys) << c.name;
}

TEST(WebKeys, HeldKeysAndLocksMakeTheShiftState) {
  Keyboard k;
  // Feeds one event and returns the shift state after it. Caps Lock is reported on with every
  // event, so its bit is in each full comparison below.
  auto take = [&](bool down, const char* code, bool repeat = false) {
    PageKey p;
    p.down = down;
    p.code = code;
    p.key = code;
    p.repeat = repeat;
    p.capsLock = true;
    TakeKey(k, p);
    return ShiftState(k);
  };
  EXPECT_EQ(take(true, "ShiftLeft"), pc::kShiftLeft | pc::kShiftCapsLock);
  EXPECT_EQ(take(true, "ShiftRight"), pc::kShiftLeft | pc::kShiftRight | pc::kShiftCapsLock);
  // Each Shift key has its own bit, so letting go of the left one leaves the right one held.
  EXPECT_EQ(take(false, "ShiftLeft"), pc::kShiftRight | pc::kShiftCapsLock);
  EXPECT_EQ(take(true, "ControlRight"), pc::kShiftRight | pc::kShiftCtrl | pc::kShiftCapsLock);
  EXPECT_EQ(take(true, "AltLeft") & pc::kShiftAlt, pc::kShiftAlt);
  take(false, "AltLeft");
  EXPECT_EQ(take(false, "ControlRight"), pc::kShiftRight | pc::kShiftCapsLock);
  // Ins toggles the insert state; its repeats do not.
  EXPECT_EQ(take(true, "Insert") & pc::kShiftInsert, pc::kShiftInsert);
  EXPECT_EQ(take(true, "Insert", true) & pc::kShiftInsert, pc::kShiftInsert);
  // A second press that is no repeat turns insert off again, which also leaves the bit clear for
  // the last check.
  EXPECT_EQ(take(true, "Insert") & pc::kShiftInsert, 0);
  // The page lost the focus: nothing is held, the locks stay.
  ReleaseAll(k);
  // The right Shift was never let go above, so its missing bit shows that ReleaseAll dropped it.
  EXPECT_EQ(ShiftState(k), pc::kShiftCapsLock);
}

}  // namespace
}  // namespace host::web
