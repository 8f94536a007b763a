/*
 * Decodes a stream of Linux key-code bytes into input events. TakeKeyCodes assembles the codes;
 * KeyCodeEvent records whether the key is down and sends it on as a modifier, a lock or an
 * ordinary key. RawKeyboard carries the held keys, the locks, the Alt code and a half-read long
 * code from call to call, so one object must serve the whole stream. Switching consoles and
 * quitting are just noted there as requests.
 */
#include "host/term/rawkeys.h"

#include <linux/input-event-codes.h>

#include <array>

#include "host/common/keys.h"

namespace host::term {
namespace {

using pc::Byte;
using pc::KeyStroke;

// KeyCodeEvent checks codes against kKeyCodes before indexing down, so that limit has to match the
// kernel's.
static_assert(kKeyCodes == KEY_CNT);

constexpr unsigned char kReleaseBit = 0x80;
constexpr unsigned char kCodeBits = 0x7F;
constexpr int kLongCodeBytes = 2;  // after the leading 0
constexpr int kLongHighShift = 7;

// Key codes 1-88 are the PC's own make codes; the keys that come after an
// E0 prefix on the PC have codes of their own.
constexpr unsigned kLastPcCode = KEY_F12;
struct ExtendedCode {
  unsigned code;
  PcKey key;
};
constexpr std::array<ExtendedCode, 12> kExtended = {{
    {KEY_KPENTER, PcKey::kPadEnter},
    {KEY_KPSLASH, PcKey::kPadSlash},
    {KEY_HOME, PcKey::kHome},
    {KEY_UP, PcKey::kUp},
    {KEY_PAGEUP, PcKey::kPgUp},
    {KEY_LEFT, PcKey::kLeft},
    {KEY_RIGHT, PcKey::kRight},
    {KEY_END, PcKey::kEnd},
    {KEY_DOWN, PcKey::kDown},
    {KEY_PAGEDOWN, PcKey::kPgDn},
    {KEY_INSERT, PcKey::kIns},
    {KEY_DELETE, PcKey::kDel},
}};

// The cast relies on PcKey values equal to the make codes up to KEY_F12 (88). Higher codes are
// looked up in kExtended, and one not listed becomes kNone.
PcKey PcKeyOfCode(unsigned code) {
  if (code <= kLastPcCode) return static_cast<PcKey>(code);
  for (const ExtendedCode& e : kExtended) {
    if (e.code == code) return e.key;
  }
  return PcKey::kNone;
}

bool IsShiftKey(unsigned code) { return code == KEY_LEFTSHIFT || code == KEY_RIGHTSHIFT; }
bool IsCtrlKey(unsigned code) { return code == KEY_LEFTCTRL || code == KEY_RIGHTCTRL; }
bool IsAltKey(unsigned code) { return code == KEY_LEFTALT || code == KEY_RIGHTALT; }

// A result of 0 means no lock key, which is how KeyCodeEvent tells them apart.
Byte LockOf(unsigned code) {
  switch (code) {
    case KEY_CAPSLOCK: return pc::kShiftCapsLock;
    case KEY_NUMLOCK: return pc::kShiftNumLock;
    case KEY_SCROLLLOCK: return pc::kShiftScrollLock;
    default: return 0;
  }
}

void PushShift(const RawKeyboard& kb, std::vector<InputEvent>& out) {
  out.push_back({EventKind::kShift, {}, kKeyCodeShiftMask, KeyCodeShiftBits(kb)});
}

void PushKey(KeyStroke k, std::vector<InputEvent>& out) {
  out.push_back({EventKind::kKey, k, 0, 0});
}

// A modifier's press or release. Letting go of Alt types the character
// whose code was entered on the keypad (a code of 0 types nothing).
void ModifierEvent(RawKeyboard& kb, unsigned code, bool pressed, std::vector<InputEvent>& out) {
  // KeyCodeEvent has already updated down, so this is the state after the change: releasing one
  // Alt while the other is held does not end the code.
  bool altHeld = kb.down[KEY_LEFTALT] || kb.down[KEY_RIGHTALT];
  if (!pressed && IsAltKey(code) && !altHeld) {
    if (auto k = EndAltCode(kb.altCode)) PushKey(*k, out);
  }
  // Comes after the typed character, so the key precedes the event that clears the Alt bit.
  PushShift(kb, out);
}

// A key pressed with Ctrl and Alt held that the front end takes for itself.
bool ConsoleCommand(RawKeyboard& kb, PcKey key, std::vector<InputEvent>& out) {
  if (int n = FunctionNumber(key)) {
    kb.switchConsole = n;
    ReleaseAllKeys(kb, out);  // the releases go to the other console
    return true;
  }
  if (key == PcKey::kBackspace) {
    // Returning true makes KeyCodeEvent stop, so the command is not typed as a key too.
    kb.quit = true;
    return true;
  }
  return false;
}

}  // namespace

pc::Byte KeyCodeShiftBits(const RawKeyboard& kb) {
  Byte b = kb.locks;
  if (kb.down[KEY_LEFTSHIFT]) b |= pc::kShiftLeft;
  if (kb.down[KEY_RIGHTSHIFT]) b |= pc::kShiftRight;
  // Ctrl and Alt have one bit for both sides, which stays set until the second key is released;
  // the Shift keys have a bit each.
  if (kb.down[KEY_LEFTCTRL] || kb.down[KEY_RIGHTCTRL]) b |= pc::kShiftCtrl;
  if (kb.down[KEY_LEFTALT] || kb.down[KEY_RIGHTALT]) b |= pc::kShiftAlt;
  return b;
}

// Works from the given shift state alone: held keys and a pending Alt code play no part.
std::optional<KeyStroke> KeyOfCode(unsigned code, pc::Byte shiftState) {
  return StrokeOf({.key = PcKeyOfCode(code), .mods = ModsOfShiftState(shiftState)});
}

void KeyCodeEvent(RawKeyboard& kb, unsigned code, bool pressed, std::vector<InputEvent>& out) {
  if (code >= kKeyCodes) return;
  // Must be read before down is overwritten: a press of a key already down is a repeat.
  bool repeat = pressed && kb.down[code];
  kb.down[code] = pressed;
  if (IsShiftKey(code) || IsCtrlKey(code) || IsAltKey(code)) {
    return ModifierEvent(kb, code, pressed, out);
  }
  if (Byte lock = LockOf(code)) {
    // Repeats are ignored, or holding the key would flip the lock back and forth.
    if (pressed && !repeat) {
      kb.locks ^= lock;
      PushShift(kb, out);
    }
    return;
  }
  if (!pressed) return;
  KeyPress press{.key = PcKeyOfCode(code), .mods = ModsOfShiftState(KeyCodeShiftBits(kb))};
  if (press.mods.ctrl && press.mods.alt && ConsoleCommand(kb, press.key, out)) return;
  if (auto k = PressKey(kb.altCode, press)) PushKey(*k, out);  // a repeat types again
}

// The locks survive, as they do not depend on held keys. A half-entered Alt code is dropped
// without typing its character.
void ReleaseAllKeys(RawKeyboard& kb, std::vector<InputEvent>& out) {
  kb.down.reset();
  kb.altCode = {};
  PushShift(kb, out);
}

void TakeKeyCodes(RawKeyboard& kb, std::string_view bytes, std::vector<InputEvent>& out) {
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    // The count is kept in kb, so a long code split between two calls is finished by the next one.
    if (kb.longBytesLeft > 0) {
      // The high part comes first: bytes 00 83 D0 give (3 << 7) | 0x50 = 464, a press because the
      // leading byte has no release bit.
      kb.longCode = (kb.longCode << kLongHighShift) | (b & kCodeBits);
      if (--kb.longBytesLeft == 0) KeyCodeEvent(kb, kb.longCode, !kb.longRelease, out);
      continue;
    }
    unsigned code = b & kCodeBits;
    bool release = (b & kReleaseBit) != 0;
    if (code == 0) {
      kb.longBytesLeft = kLongCodeBytes;
      kb.longRelease = release;
      kb.longCode = 0;
      continue;
    }
    KeyCodeEvent(kb, code, !release, out);
  }
}

}  // namespace host::term
