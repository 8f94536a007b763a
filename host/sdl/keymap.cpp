#include "host/sdl/keymap.h"

#include <array>

#include "host/common/keys.h"

namespace host::sdl {
namespace {

using pc::Byte;
using pc::KeyStroke;

struct KeyPair {
  SDL_Keycode sdl;
  PcKey key;
};
// The keys that are no character of the main block. F11 is the window's
// own key.
constexpr std::array<KeyPair, 42> kKeys = {{
    {SDLK_RETURN, PcKey::kEnter},
    {SDLK_ESCAPE, PcKey::kEsc},
    {SDLK_BACKSPACE, PcKey::kBackspace},
    {SDLK_TAB, PcKey::kTab},
    {SDLK_F1, PcKey::kF1},
    {SDLK_F2, FunctionKey(2)},
    {SDLK_F3, FunctionKey(3)},
    {SDLK_F4, FunctionKey(4)},
    {SDLK_F5, FunctionKey(5)},
    {SDLK_F6, FunctionKey(6)},
    {SDLK_F7, FunctionKey(7)},
    {SDLK_F8, FunctionKey(8)},
    {SDLK_F9, FunctionKey(9)},
    {SDLK_F10, PcKey::kF10},
    {SDLK_F12, PcKey::kF12},
    {SDLK_HOME, PcKey::kHome},
    {SDLK_UP, PcKey::kUp},
    {SDLK_PAGEUP, PcKey::kPgUp},
    {SDLK_LEFT, PcKey::kLeft},
    {SDLK_RIGHT, PcKey::kRight},
    {SDLK_END, PcKey::kEnd},
    {SDLK_DOWN, PcKey::kDown},
    {SDLK_PAGEDOWN, PcKey::kPgDn},
    {SDLK_INSERT, PcKey::kIns},
    {SDLK_DELETE, PcKey::kDel},
    {SDLK_KP_DIVIDE, PcKey::kPadSlash},
    {SDLK_KP_MULTIPLY, PcKey::kPadStar},
    {SDLK_KP_MINUS, PcKey::kPadMinus},
    {SDLK_KP_PLUS, PcKey::kPadPlus},
    {SDLK_KP_ENTER, PcKey::kPadEnter},
    {SDLK_KP_7, PcKey::kPad7},
    {SDLK_KP_8, PcKey::kPad8},
    {SDLK_KP_9, PcKey::kPad9},
    {SDLK_KP_4, PcKey::kPad4},
    {SDLK_KP_5, PcKey::kPad5},
    {SDLK_KP_6, PcKey::kPad6},
    {SDLK_KP_1, PcKey::kPad1},
    {SDLK_KP_2, PcKey::kPad2},
    {SDLK_KP_3, PcKey::kPad3},
    {SDLK_KP_0, PcKey::kPad0},
    {SDLK_KP_PERIOD, PcKey::kPadDot},
    {SDLK_SPACE, PcKey::kSpace},
}};

constexpr SDL_Keycode kFirstNonAscii = 0x80;

std::optional<PcKey> PcKeyOf(SDL_Keycode key) {
  for (const KeyPair& k : kKeys) {
    if (k.sdl == key) return k.key;
  }
  return std::nullopt;
}

// A key whose key code is a character of the layout in use: a US
// character as the key that types it (a layout's shifted character keeps
// its Shift), others in code page 437.
std::optional<KeyPress> CharacterKey(SDL_Keycode key, PcMods m) {
  if (key >= kFirstNonAscii) return KeyPress{.text = static_cast<char32_t>(key), .mods = m};
  if (key < ' ') return std::nullopt;
  auto typed = KeyOfChar(static_cast<char>(key));
  if (!typed) return std::nullopt;
  if (typed->shift) m.shift = true;
  return KeyPress{.key = typed->key, .mods = m};
}

}  // namespace

std::optional<KeyPress> PressOf(SDL_Keycode key, PcMods mods) {
  if (auto pcKey = PcKeyOf(key)) return KeyPress{.key = *pcKey, .mods = mods};
  if (key & SDLK_SCANCODE_MASK) return std::nullopt;
  return CharacterKey(key, mods);
}

std::optional<KeyStroke> KeyStrokeFor(SDL_Keycode key, Byte shiftState) {
  auto press = PressOf(key, ModsOfShiftState(shiftState));
  if (!press) return std::nullopt;
  return StrokeOf(*press);
}

}  // namespace host::sdl
