#include "host/sdl/keymap.h"

#include <array>
#include <cctype>
#include <string_view>

#include "host/common/cp437.h"
#include "host/common/keys.h"

namespace host::sdl {
namespace {

using pc::Byte;
using pc::KeyStroke;

constexpr SDL_Keycode kFirstNonAscii = 0x80;

// F12 with a modifier; F11 is one less.
constexpr Byte kScanShiftF12 = 0x88;
constexpr Byte kScanCtrlF12 = 0x8A;
constexpr Byte kScanAltF12 = 0x8C;

// Alt with the top row: Alt-1 .. Alt-0, Alt--, Alt-=.
constexpr std::string_view kAltTopRow = "1234567890-=";

struct ScanPair {
  SDL_Keycode key;
  Byte scan;
};
// Grey cursor keys and the keypad without Num Lock.
constexpr std::array<ScanPair, 20> kNavigation = {{
    {SDLK_HOME, kScanHome},    {SDLK_UP, kScanUp},         {SDLK_PAGEUP, kScanPgUp},
    {SDLK_LEFT, kScanLeft},    {SDLK_RIGHT, kScanRight},   {SDLK_END, kScanEnd},
    {SDLK_DOWN, kScanDown},    {SDLK_PAGEDOWN, kScanPgDn}, {SDLK_INSERT, kScanIns},
    {SDLK_DELETE, kScanDel},   {SDLK_KP_7, kScanHome},     {SDLK_KP_8, kScanUp},
    {SDLK_KP_9, kScanPgUp},    {SDLK_KP_4, kScanLeft},     {SDLK_KP_6, kScanRight},
    {SDLK_KP_1, kScanEnd},     {SDLK_KP_2, kScanDown},     {SDLK_KP_3, kScanPgDn},
    {SDLK_KP_0, kScanIns},     {SDLK_KP_PERIOD, kScanDel},
}};
constexpr std::size_t kFirstKeypadNavigation = 10;

// Ctrl with a cursor key.
constexpr std::array<ScanPair, 6> kCtrlNavigation = {{
    {SDLK_LEFT, 0x73}, {SDLK_RIGHT, 0x74}, {SDLK_END, 0x75},
    {SDLK_PAGEDOWN, 0x76}, {SDLK_HOME, 0x77}, {SDLK_PAGEUP, 0x84},
}};

struct KeyPair {
  SDL_Keycode key;
  KeyStroke stroke;
};
// Keypad keys with Num Lock on.
constexpr std::array<KeyPair, 11> kKeypadDigits = {{
    {SDLK_KP_7, {'7', kScanHome}}, {SDLK_KP_8, {'8', kScanUp}},    {SDLK_KP_9, {'9', kScanPgUp}},
    {SDLK_KP_4, {'4', kScanLeft}}, {SDLK_KP_5, {'5', kScanKeypad5}}, {SDLK_KP_6, {'6', kScanRight}},
    {SDLK_KP_1, {'1', kScanEnd}},  {SDLK_KP_2, {'2', kScanDown}},  {SDLK_KP_3, {'3', kScanPgDn}},
    {SDLK_KP_0, {'0', kScanIns}},  {SDLK_KP_PERIOD, {'.', kScanDel}},
}};
// Keypad keys that never depend on Num Lock, unshifted.
constexpr std::array<KeyPair, 5> kKeypadFixed = {{
    {SDLK_KP_PLUS, {'+', kScanKeypadPlus}},
    {SDLK_KP_MINUS, {'-', kScanKeypadMinus}},
    {SDLK_KP_MULTIPLY, {'*', kScanKeypadStar}},
    {SDLK_KP_DIVIDE, {'/', kScanKeypadSlash}},
    {SDLK_KP_ENTER, {kAsciiEnter, kScanEnter}},
}};
// Ctrl with keys that are not letters.
constexpr std::array<KeyPair, 10> kCtrlOthers = {{
    {SDLK_RETURN, {kAsciiLineFeed, kScanEnter}},
    {SDLK_KP_ENTER, {kAsciiLineFeed, kScanEnter}},
    {SDLK_BACKSPACE, {kAsciiDel, kScanBackspace}},
    {SDLK_ESCAPE, {kAsciiEsc, kScanEsc}},
    {SDLK_SPACE, {' ', kScanSpace}},
    {SDLK_LEFTBRACKET, {0x1B, 0x1A}},
    {SDLK_BACKSLASH, {0x1C, 0x2B}},
    {SDLK_RIGHTBRACKET, {0x1D, 0x1B}},
    {SDLK_6, {0x1E, 0x07}},
    {SDLK_MINUS, {0x1F, 0x0C}},
}};
constexpr KeyStroke kCtrl2 = {0, 0x03};
// Alt with keys that are not letters or digits.
constexpr std::array<KeyPair, 4> kAltOthers = {{
    {SDLK_ESCAPE, {0, kScanEsc}},
    {SDLK_BACKSPACE, {0, kScanBackspace}},
    {SDLK_RETURN, {0, kScanEnter}},
    {SDLK_SPACE, {' ', kScanSpace}},
}};

constexpr std::string_view kUsPlain = "`1234567890-=[]\\;',./";
constexpr std::string_view kUsShifted = "~!@#$%^&*()_+{}|:\"<>?";

template <typename Table>
std::optional<KeyStroke> Lookup(const Table& table, SDL_Keycode key) {
  for (const auto& e : table) {
    if (e.key == key) return e.stroke;
  }
  return std::nullopt;
}

std::optional<Byte> ScanIn(std::span<const ScanPair> table, SDL_Keycode key) {
  for (const auto& e : table) {
    if (e.key == key) return e.scan;
  }
  return std::nullopt;
}

// F1-F10 as 1-10, F12 as 12, else 0.
int FunctionNumber(SDL_Keycode key) {
  if (key >= SDLK_F1 && key <= SDLK_F10) return static_cast<int>(key - SDLK_F1) + 1;
  if (key == SDLK_F12) return 12;
  return 0;
}

KeyStroke FunctionStroke(int n, Byte firstOfBlock, Byte f12) {
  if (n == 12) return {0, f12};
  return {0, static_cast<Byte>(firstOfBlock + n - 1)};
}

bool IsLetter(SDL_Keycode key) { return key >= SDLK_a && key <= SDLK_z; }

std::optional<KeyStroke> WithAlt(SDL_Keycode key) {
  if (int n = FunctionNumber(key)) return FunctionStroke(n, kScanAltF1, kScanAltF12);
  if (IsLetter(key)) return AltLetter(static_cast<char>(key));
  if (key > 0 && key < kFirstNonAscii) {
    auto at = kAltTopRow.find(static_cast<char>(key));
    if (at != std::string_view::npos) return KeyStroke{0, static_cast<Byte>(kScanAlt1 + at)};
  }
  return Lookup(kAltOthers, key);
}

std::optional<KeyStroke> WithCtrl(SDL_Keycode key) {
  if (int n = FunctionNumber(key)) return FunctionStroke(n, kScanCtrlF1, kScanCtrlF12);
  if (IsLetter(key)) return CtrlLetter(static_cast<char>(key));
  if (key == SDLK_2) return kCtrl2;
  if (auto scan = ScanIn(kCtrlNavigation, key)) return KeyStroke{0, *scan};
  return Lookup(kCtrlOthers, key);
}

std::optional<KeyStroke> Keypad(SDL_Keycode key, bool shift, bool numLock) {
  if (auto k = Lookup(kKeypadFixed, key)) return k;
  if (shift != numLock) return Lookup(kKeypadDigits, key);
  std::span<const ScanPair> keypad(kNavigation.begin() + kFirstKeypadNavigation, kNavigation.end());
  if (auto scan = ScanIn(keypad, key)) return KeyStroke{0, *scan};
  return std::nullopt;
}

std::optional<KeyStroke> Printable(SDL_Keycode key, bool shift, bool capsLock) {
  if (key >= kFirstNonAscii) {
    Byte ch = 0;
    if (UnicodeToCp437(static_cast<char32_t>(key), ch)) return KeyStroke{ch, 0};
    return std::nullopt;
  }
  if (key < ' ') return std::nullopt;
  char ch = static_cast<char>(key);
  if (IsLetter(key)) {
    if (shift != capsLock) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  } else if (shift) {
    auto at = kUsPlain.find(ch);
    if (at != std::string_view::npos) ch = kUsShifted[at];
  }
  return KeyForChar(ch);
}

}  // namespace

std::optional<KeyStroke> KeyStrokeFor(SDL_Keycode key, Byte shiftState) {
  bool shift = (shiftState & (pc::kShiftLeft | pc::kShiftRight)) != 0;
  if (key == SDLK_F11) return std::nullopt;
  if (shiftState & pc::kShiftAlt) return WithAlt(key);
  if (shiftState & pc::kShiftCtrl) return WithCtrl(key);
  if (int n = FunctionNumber(key)) {
    return shift ? FunctionStroke(n, kScanShiftF1, kScanShiftF12) : FunctionStroke(n, kScanF1, kScanF12);
  }
  switch (key) {
    case SDLK_RETURN: return KeyStroke{kAsciiEnter, kScanEnter};
    case SDLK_ESCAPE: return KeyStroke{kAsciiEsc, kScanEsc};
    case SDLK_BACKSPACE: return KeyStroke{kAsciiBackspace, kScanBackspace};
    case SDLK_TAB: return shift ? KeyStroke{0, kScanTab} : KeyStroke{kAsciiTab, kScanTab};
    default: break;
  }
  std::span<const ScanPair> grey(kNavigation.begin(), kNavigation.begin() + kFirstKeypadNavigation);
  if (auto scan = ScanIn(grey, key)) return KeyStroke{0, *scan};
  if (key >= SDLK_KP_DIVIDE && key <= SDLK_KP_PERIOD) {
    return Keypad(key, shift, (shiftState & pc::kShiftNumLock) != 0);
  }
  if (key & SDLK_SCANCODE_MASK) return std::nullopt;
  return Printable(key, shift, (shiftState & pc::kShiftCapsLock) != 0);
}

}  // namespace host::sdl
