/*
 * Turns browser key events into BIOS keystrokes while keeping track of which modifiers are held.
 * TakeKey takes the events in order: it copies the lock states, records modifiers, and for other
 * presses looks the key up by its physical name or by the character it types. The resulting press
 * goes through PressKey together with the Alt code state in Keyboard, which also lives on between
 * events. ReleaseAll must be called when the focus is lost, since the releases may then never
 * arrive.
 */
#include "host/web/page_keys.h"

#include <array>

namespace host::web {
namespace {

using pc::KeyStroke;

struct CodeKey {
  std::string_view code;
  PcKey key;
};
// The keys that are no character of the main block. F11 is the page's own.
constexpr std::array<CodeKey, 42> kCodeKeys = {{
    {"Enter", PcKey::kEnter},
    {"Escape", PcKey::kEsc},
    {"Backspace", PcKey::kBackspace},
    {"Tab", PcKey::kTab},
    {"Space", PcKey::kSpace},
    {"F1", PcKey::kF1},
    {"F2", FunctionKey(2)},
    {"F3", FunctionKey(3)},
    {"F4", FunctionKey(4)},
    {"F5", FunctionKey(5)},
    {"F6", FunctionKey(6)},
    {"F7", FunctionKey(7)},
    {"F8", FunctionKey(8)},
    {"F9", FunctionKey(9)},
    {"F10", PcKey::kF10},
    {"F12", PcKey::kF12},
    {"Home", PcKey::kHome},
    {"ArrowUp", PcKey::kUp},
    {"PageUp", PcKey::kPgUp},
    {"ArrowLeft", PcKey::kLeft},
    {"ArrowRight", PcKey::kRight},
    {"End", PcKey::kEnd},
    {"ArrowDown", PcKey::kDown},
    {"PageDown", PcKey::kPgDn},
    {"Insert", PcKey::kIns},
    {"Delete", PcKey::kDel},
    {"NumpadDivide", PcKey::kPadSlash},
    {"NumpadMultiply", PcKey::kPadStar},
    {"NumpadSubtract", PcKey::kPadMinus},
    {"NumpadAdd", PcKey::kPadPlus},
    {"NumpadEnter", PcKey::kPadEnter},
    {"Numpad7", PcKey::kPad7},
    {"Numpad8", PcKey::kPad8},
    {"Numpad9", PcKey::kPad9},
    {"Numpad4", PcKey::kPad4},
    {"Numpad5", PcKey::kPad5},
    {"Numpad6", PcKey::kPad6},
    {"Numpad1", PcKey::kPad1},
    {"Numpad2", PcKey::kPad2},
    {"Numpad3", PcKey::kPad3},
    {"Numpad0", PcKey::kPad0},
    {"NumpadDecimal", PcKey::kPadDot},
}};

struct CodeChar {
  std::string_view code;
  char ch;  // what the key types unshifted on a US keyboard
};
constexpr std::array<CodeChar, 11> kPunctuation = {{
    {"Minus", '-'},
    {"Equal", '='},
    {"BracketLeft", '['},
    {"BracketRight", ']'},
    {"Backslash", '\\'},
    {"Semicolon", ';'},
    {"Quote", '\''},
    {"Backquote", '`'},
    {"Comma", ','},
    {"Period", '.'},
    {"Slash", '/'},
}};

constexpr std::string_view kLetterPrefix = "Key", kDigitPrefix = "Digit";

// Code names are matched exactly, and nullopt sends PressOf on to the character keys.
std::optional<PcKey> NamedKey(std::string_view code) {
  for (const auto& k : kCodeKeys) {
    if (k.code == code) return k.key;
  }
  return std::nullopt;
}

// The character a main-block key types unshifted on a US keyboard.
std::optional<char> UsChar(std::string_view code) {
  // The length check admits exactly one character after the prefix, so "KeyA" gives 'a' and
  // "Digit7" gives '7', while longer names fall through to the table.
  if (code.size() == kLetterPrefix.size() + 1 && code.starts_with(kLetterPrefix)) {
    char c = code.back();
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  }
  if (code.size() == kDigitPrefix.size() + 1 && code.starts_with(kDigitPrefix)) {
    char c = code.back();
    if (c >= '0' && c <= '9') return c;
  }
  for (const auto& p : kPunctuation) {
    if (p.code == code) return p.ch;
  }
  return std::nullopt;
}

// The one code point a UTF-8 text holds; none for longer or broken texts
// (key names such as "Dead" or "Unidentified").
std::optional<char32_t> SingleCodePoint(std::string_view s) {
  constexpr unsigned char kContinuation = 0xC0, kContinuationBits = 0x80;
  if (s.empty()) return std::nullopt;
  // The first byte tells how long the sequence must be; 0 marks a continuation byte, which cannot
  // start one.
  auto first = static_cast<unsigned char>(s[0]);
  std::size_t length = first < 0x80    ? 1
                       : first >= 0xF0 ? 4
                       : first >= 0xE0 ? 3
                       : first >= 0xC0 ? 2
                                       : 0;
  // The text must be exactly that long. "Dead" starts with a one-byte character but has four
  // bytes, so it is refused.
  if (length == 0 || s.size() != length) return std::nullopt;
  constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  // The length picks the mask for the payload bits, and each further byte adds six. For C3 A9, C3
  // & 1F is 3, and 3 << 6 | 29 gives E9, the letter é.
  char32_t cp = first & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if ((c & kContinuation) != kContinuationBits) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  return cp;
}

// Returns whether the code is a Shift, Ctrl or Alt key, for presses and releases alike. Each side
// has its own flag, so letting go of one Shift leaves the other held.
bool TrackModifier(Keyboard& k, std::string_view code, bool down) {
  bool* held = code == "ShiftLeft"      ? &k.leftShift
               : code == "ShiftRight"   ? &k.rightShift
               : code == "ControlLeft"  ? &k.leftCtrl
               : code == "ControlRight" ? &k.rightCtrl
               : code == "AltLeft"      ? &k.leftAlt
               : code == "AltRight"     ? &k.rightAlt
                                        : nullptr;
  if (!held) return false;
  *held = down;
  return true;
}

bool IsLockOrOtherModifier(std::string_view code) {
  return code == "CapsLock" || code == "NumLock" || code == "ScrollLock" || code == "MetaLeft" ||
         code == "MetaRight" || code == "OSLeft" || code == "OSRight" || code == "ContextMenu";
}

std::optional<KeyPress> CharacterKey(const PageKey& e, PcMods mods) {
  // Ctrl and Alt combinations go by the physical key, as on a US keyboard
  // (a layout's Option characters would hide the Alt); plain typing and
  // AltGr go by the character the layout gives.
  // A dead key or a key taken by an input method types nothing yet.
  if (e.key == "Dead" || e.key == "Process") return std::nullopt;
  // AltGr wins over Ctrl and Alt here, since its events may come with those marked as held.
  bool byKey = e.altGraph || (!mods.ctrl && !mods.alt);
  if (auto cp = SingleCodePoint(e.key); byKey && cp) {
    // The character already includes the effect of AltGr, so Ctrl and Alt are taken off; otherwise
    // an AltGr "@" would count as a Ctrl+Alt combination.
    if (e.altGraph) mods.ctrl = mods.alt = false;
    return KeyPress{.text = *cp, .mods = mods};
  }
  // Also reached in plain typing when key holds no single character. Shift stays in mods, as the
  // US table knows only unshifted characters.
  auto ch = UsChar(e.code);
  if (!ch) return std::nullopt;
  auto typed = KeyOfChar(*ch);
  if (!typed) return std::nullopt;
  return KeyPress{.key = typed->key, .mods = mods};
}

// The press of a key that is no modifier or lock key.
std::optional<KeyPress> PressOf(const PageKey& e, PcMods mods) {
  // Named keys come first, so "Numpad7" stays the keypad key although its key text may be "7",
  // just like the main row's.
  if (auto named = NamedKey(e.code)) return KeyPress{.key = *named, .mods = mods};
  return CharacterKey(e, mods);
}

}  // namespace

pc::Byte ShiftState(const Keyboard& k) {
  pc::Byte b = 0;
  if (k.rightShift) b |= pc::kShiftRight;
  if (k.leftShift) b |= pc::kShiftLeft;
  // The state byte has one general bit each for Ctrl and Alt, so either side sets it; the two
  // Shift keys have separate bits.
  if (k.leftCtrl || k.rightCtrl) b |= pc::kShiftCtrl;
  if (k.leftAlt || k.rightAlt) b |= pc::kShiftAlt;
  if (k.scrollLock) b |= pc::kShiftScrollLock;
  if (k.numLock) b |= pc::kShiftNumLock;
  if (k.capsLock) b |= pc::kShiftCapsLock;
  if (k.insert) b |= pc::kShiftInsert;
  return b;
}

// Lock states and the insert state stay, as they do not depend on a key being held. An unfinished
// Alt code is dropped without typing anything.
void ReleaseAll(Keyboard& k) {
  k.leftShift = k.rightShift = k.leftCtrl = k.rightCtrl = k.leftAlt = k.rightAlt = false;
  k.altCode = {};
}

std::optional<KeyStroke> TakeKey(Keyboard& k, const PageKey& e) {
  // Taken from each event rather than toggled on the lock keys, so a lock switched while the page
  // had no focus is right again at the next key.
  k.capsLock = e.capsLock;
  k.numLock = e.numLock;
  k.scrollLock = e.scrollLock;
  // TrackModifier stands first because it must run for every event. After it, modifier presses and
  // all releases are done, except that an Alt code ends once neither Alt is held; releasing one
  // Alt while the other is down keeps it open.
  if (TrackModifier(k, e.code, e.down) || !e.down) {
    if (!k.leftAlt && !k.rightAlt) return EndAltCode(k.altCode);
    return std::nullopt;
  }
  if (IsLockOrOtherModifier(e.code) || e.code == "F11") return std::nullopt;
  // The modifiers come from the tracked state, which already includes every earlier event.
  auto press = PressOf(e, ModsOfShiftState(ShiftState(k)));
  auto stroke = press ? PressKey(k.altCode, *press) : std::nullopt;
  // Tested on the finished stroke, so whichever key produced Ins counts. Repeats are left out, or
  // holding the key would flip the state over and over.
  if (stroke && stroke->ascii == 0 && stroke->scan == kScanIns && !e.repeat) k.insert = !k.insert;
  return stroke;
}

}  // namespace host::web
