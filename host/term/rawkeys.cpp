#include "host/term/rawkeys.h"

#include <linux/input-event-codes.h>

#include <array>
#include <cctype>

#include "host/common/keys.h"
#include "host/term/pckeys.h"

namespace host::term {
namespace {

using pc::Byte;
using pc::KeyStroke;

static_assert(kKeyCodes == KEY_CNT);

constexpr unsigned char kReleaseBit = 0x80;
constexpr unsigned char kCodeBits = 0x7F;
constexpr int kLongCodeBytes = 2;  // after the leading 0
constexpr int kLongHighShift = 7;
constexpr int kCharacterCodes = 256;  // Alt with keypad digits counts modulo this
constexpr int kDecimal = 10;

// The main block: characters of consecutive key codes, unshifted.
struct CharRow {
  std::string_view plain;
  unsigned firstCode;
};
constexpr std::array<CharRow, 5> kCharRows = {{
    {"1234567890-=", KEY_1},
    {"qwertyuiop[]", KEY_Q},
    {"asdfghjkl;'`", KEY_A},
    {"\\zxcvbnm,./", KEY_BACKSLASH},
    {" ", KEY_SPACE},
}};

struct NavCode {
  unsigned code;
  Nav nav;
};
constexpr std::array<NavCode, 10> kGreyNav = {{
    {KEY_HOME, Nav::kHome},   {KEY_UP, Nav::kUp},         {KEY_PAGEUP, Nav::kPgUp},
    {KEY_LEFT, Nav::kLeft},   {KEY_RIGHT, Nav::kRight},   {KEY_END, Nav::kEnd},
    {KEY_DOWN, Nav::kDown},   {KEY_PAGEDOWN, Nav::kPgDn}, {KEY_INSERT, Nav::kIns},
    {KEY_DELETE, Nav::kDel},
}};

// The keypad's digit keys: their character with Num Lock, their cursor key
// without. Key codes 1-88 are the PC's own scan codes, so a digit's
// keystroke is its character and its code.
struct KeypadCode {
  unsigned code;
  char digit;
  std::optional<Nav> nav;
};
constexpr std::array<KeypadCode, 11> kKeypad = {{
    {KEY_KP7, '7', Nav::kHome}, {KEY_KP8, '8', Nav::kUp},      {KEY_KP9, '9', Nav::kPgUp},
    {KEY_KP4, '4', Nav::kLeft}, {KEY_KP5, '5', std::nullopt},  {KEY_KP6, '6', Nav::kRight},
    {KEY_KP1, '1', Nav::kEnd},  {KEY_KP2, '2', Nav::kDown},    {KEY_KP3, '3', Nav::kPgDn},
    {KEY_KP0, '0', Nav::kIns},  {KEY_KPDOT, '.', Nav::kDel},
}};

// Keypad keys that type the same with or without Num Lock.
struct FixedCode {
  unsigned code;
  char ch;
};
constexpr std::array<FixedCode, 4> kKeypadFixed = {{
    {KEY_KPMINUS, '-'}, {KEY_KPPLUS, '+'}, {KEY_KPASTERISK, '*'}, {KEY_KPSLASH, '/'},
}};

constexpr std::array<unsigned, kFunctionKeys> kFunctionCodes = {
    KEY_F1, KEY_F2, KEY_F3, KEY_F4,  KEY_F5,  KEY_F6,
    KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12};

int FunctionNumber(unsigned code) {
  for (std::size_t i = 0; i < kFunctionCodes.size(); ++i) {
    if (kFunctionCodes[i] == code) return static_cast<int>(i) + 1;
  }
  return 0;
}

const KeypadCode* KeypadOf(unsigned code) {
  for (const auto& k : kKeypad) {
    if (k.code == code) return &k;
  }
  return nullptr;
}

std::optional<char> CharOf(unsigned code) {
  for (const auto& row : kCharRows) {
    if (code >= row.firstCode && code < row.firstCode + row.plain.size()) {
      return row.plain[code - row.firstCode];
    }
  }
  return std::nullopt;
}

std::optional<KeyStroke> KeypadKey(unsigned code, Mods m, bool numLock) {
  for (const auto& f : kKeypadFixed) {
    if (f.code != code) continue;
    // Key codes 1-88 are the PC's scan codes; keypad / is the one that is not.
    Byte scan = code == KEY_KPSLASH ? kScanKeypadSlash : static_cast<Byte>(code);
    return KeyStroke{static_cast<Byte>(f.ch), scan};
  }
  const KeypadCode* k = KeypadOf(code);
  if (!k || m.alt) return std::nullopt;  // Alt with digits types a character code
  if (!m.ctrl && m.shift != numLock) {
    return KeyStroke{static_cast<Byte>(k->digit), static_cast<Byte>(code)};
  }
  if (!k->nav) return std::nullopt;
  return NavKey(*k->nav, m);
}

std::optional<KeyStroke> MainBlockKey(unsigned code, Mods m, bool capsLock) {
  auto plain = CharOf(code);
  if (!plain) return std::nullopt;
  char32_t ch = static_cast<unsigned char>(*plain);
  // Ctrl and Alt take the key as it is unshifted.
  if (!m.alt && !m.ctrl) {
    bool letter = std::isalpha(static_cast<unsigned char>(*plain)) != 0;
    if (letter ? m.shift != capsLock : m.shift) ch = ShiftedChar(ch);
  }
  return CharKey(ch, m);
}

bool IsShiftKey(unsigned code) { return code == KEY_LEFTSHIFT || code == KEY_RIGHTSHIFT; }
bool IsCtrlKey(unsigned code) { return code == KEY_LEFTCTRL || code == KEY_RIGHTCTRL; }
bool IsAltKey(unsigned code) { return code == KEY_LEFTALT || code == KEY_RIGHTALT; }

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
  bool altHeld = kb.down[KEY_LEFTALT] || kb.down[KEY_RIGHTALT];
  if (!pressed && IsAltKey(code) && !altHeld) {
    if (kb.altNumber > 0) PushKey({static_cast<Byte>(kb.altNumber), 0}, out);
    kb.altNumber = -1;
  }
  PushShift(kb, out);
}

// A key pressed with Ctrl and Alt held that the front end takes for itself.
bool ConsoleCommand(RawKeyboard& kb, unsigned code, std::vector<InputEvent>& out) {
  if (int n = FunctionNumber(code)) {
    kb.switchConsole = n;
    ReleaseAllKeys(kb, out);  // the releases go to the other console
    return true;
  }
  if (code == KEY_BACKSPACE) {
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
  if (kb.down[KEY_LEFTCTRL] || kb.down[KEY_RIGHTCTRL]) b |= pc::kShiftCtrl;
  if (kb.down[KEY_LEFTALT] || kb.down[KEY_RIGHTALT]) b |= pc::kShiftAlt;
  return b;
}

std::optional<KeyStroke> KeyOfCode(unsigned code, pc::Byte shiftState) {
  Mods m{(shiftState & (pc::kShiftLeft | pc::kShiftRight)) != 0,
         (shiftState & pc::kShiftAlt) != 0, (shiftState & pc::kShiftCtrl) != 0};
  if (int n = FunctionNumber(code)) return FnKey(n, m);
  switch (code) {
    case KEY_ENTER:
    case KEY_KPENTER: return EnterKey(m);
    case KEY_ESC: return EscKey(m);
    case KEY_TAB: return TabKey(m);
    case KEY_BACKSPACE: return BackspaceKey(m);
    default: break;
  }
  for (const auto& g : kGreyNav) {
    if (g.code == code) return NavKey(g.nav, m);
  }
  if (auto k = KeypadKey(code, m, (shiftState & pc::kShiftNumLock) != 0)) return k;
  return MainBlockKey(code, m, (shiftState & pc::kShiftCapsLock) != 0);
}

void KeyCodeEvent(RawKeyboard& kb, unsigned code, bool pressed, std::vector<InputEvent>& out) {
  if (code >= kKeyCodes) return;
  bool repeat = pressed && kb.down[code];
  kb.down[code] = pressed;
  if (IsShiftKey(code) || IsCtrlKey(code) || IsAltKey(code)) {
    return ModifierEvent(kb, code, pressed, out);
  }
  if (Byte lock = LockOf(code)) {
    if (pressed && !repeat) {
      kb.locks ^= lock;
      PushShift(kb, out);
    }
    return;
  }
  if (!pressed) return;
  Byte state = KeyCodeShiftBits(kb);
  bool ctrl = state & pc::kShiftCtrl, alt = state & pc::kShiftAlt;
  if (ctrl && alt && ConsoleCommand(kb, code, out)) return;
  if (alt && !ctrl) {
    const KeypadCode* k = KeypadOf(code);
    if (k && k->digit != '.') {
      int sofar = kb.altNumber < 0 ? 0 : kb.altNumber;
      kb.altNumber = (sofar * kDecimal + (k->digit - '0')) % kCharacterCodes;
      return;
    }
  }
  if (auto k = KeyOfCode(code, state)) PushKey(*k, out);  // a repeat types again
}

void ReleaseAllKeys(RawKeyboard& kb, std::vector<InputEvent>& out) {
  kb.down.reset();
  kb.altNumber = -1;
  PushShift(kb, out);
}

void TakeKeyCodes(RawKeyboard& kb, std::string_view bytes, std::vector<InputEvent>& out) {
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (kb.longBytesLeft > 0) {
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
