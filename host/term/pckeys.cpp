/*
 * Maps a key or character with its modifiers to a pair of ASCII byte and scan code, using constant
 * tables and no state. The named-key functions pick one modifier by a fixed precedence, while
 * CharKey tries Alt, then Ctrl, then the plain character, and returns nothing for what it cannot
 * express.
 */
#include "host/term/pckeys.h"

#include <array>
#include <string_view>

#include "host/common/cp437.h"
#include "host/common/keys.h"

namespace host::term {
namespace {

using pc::Byte;
using pc::KeyStroke;

// Scan codes of modified keys.
constexpr Byte kScanShiftF11 = 0x87;
constexpr Byte kScanCtrlF11 = 0x89;
constexpr Byte kScanAltF11 = 0x8B;
constexpr Byte kScanCtrlTab = 0x94;

// The cursor and editing keys: plain, with Ctrl, with Alt.
struct NavScans {
  Byte plain, ctrl, alt;
};
// NavKey indexes this by the Nav value, so the rows must keep the enum's order.
constexpr std::array<NavScans, 10> kNavScans = {{
    {kScanHome, 0x77, 0x97},
    {kScanUp, 0x8D, 0x98},
    {kScanPgUp, 0x84, 0x99},
    {kScanLeft, 0x73, 0x9B},
    {kScanRight, 0x74, 0x9D},
    {kScanEnd, 0x75, 0x9F},
    {kScanDown, 0x91, 0xA0},
    {kScanPgDn, 0x76, 0xA1},
    {kScanIns, 0x92, 0xA2},
    {kScanDel, 0x93, 0xA3},
}};

constexpr int kLowFunctionKeys = 10;

// Ctrl with the punctuation keys that have a control code.
struct CtrlPunct {
  char ch, alsoShifted;
  KeyStroke key;
};
// Either character of a key matches, so Ctrl with '6' or with '^' gives the same stroke.
constexpr std::array<CtrlPunct, 6> kCtrlPunct = {{
    {'[', '{', {0x1B, 0x1A}},
    {'\\', '|', {0x1C, 0x2B}},
    {']', '}', {0x1D, 0x1B}},
    {'6', '^', {0x1E, 0x07}},
    {'-', '_', {0x1F, 0x0C}},
    {'2', '@', {0x00, kScanCtrl2}},
}};

// CharKey adds the position to kScanAlt1, so the order matters: '3' is at index 2 and gives
// kScanAlt1 + 2.
constexpr std::string_view kAltDigits = "1234567890-=";

// US shifted forms of the unshifted characters.
constexpr std::string_view kUnshifted = "1234567890-=[]\\;',./`";
// Must pair with kUnshifted position by position: ';' at index 15 gives ':'.
constexpr std::string_view kShifted = "!@#$%^&*()_+{}|:\"<>?~";

}  // namespace

KeyStroke NavKey(Nav nav, Mods m) {
  const auto& s = kNavScans[static_cast<std::size_t>(nav)];
  // Alt wins over Ctrl, and Shift alone leaves the plain scan code.
  return {0, m.alt ? s.alt : m.ctrl ? s.ctrl : s.plain};
}

KeyStroke FnKey(int n, Mods m) {
  if (n > kLowFunctionKeys) {  // F11 and F12 are neighbours in each group
    Byte base = m.alt ? kScanAltF11 : m.ctrl ? kScanCtrlF11 : m.shift ? kScanShiftF11 : kScanF11;
    // Shift-F12 gives 0x87 + 12 - 10 - 1 = 0x88.
    return {0, static_cast<Byte>(base + n - kLowFunctionKeys - 1)};
  }
  Byte base = m.alt ? kScanAltF1 : m.ctrl ? kScanCtrlF1 : m.shift ? kScanShiftF1 : kScanF1;
  return {0, static_cast<Byte>(base + n - 1)};
}

KeyStroke EnterKey(Mods m) {
  // Ctrl is tested first, so here it wins over Alt, unlike in NavKey and FnKey.
  if (m.ctrl) return {kAsciiLineFeed, kScanEnter};
  return {static_cast<Byte>(m.alt ? 0 : kAsciiEnter), kScanEnter};
}
KeyStroke TabKey(Mods m) {
  if (m.ctrl) return {0, kScanCtrlTab};
  return {static_cast<Byte>(m.shift || m.alt ? 0 : kAsciiTab), kScanTab};
}
KeyStroke BackspaceKey(Mods m) {
  if (m.ctrl) return {kAsciiDel, kScanBackspace};
  return {static_cast<Byte>(m.alt ? 0 : kAsciiBackspace), kScanBackspace};
}
KeyStroke EscKey(Mods m) { return {static_cast<Byte>(m.alt ? 0 : kAsciiEsc), kScanEsc}; }

char32_t ShiftedChar(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 'a' + 'A';
  if (cp < 0x80) {
    auto at = kUnshifted.find(static_cast<char>(cp));
    if (at != std::string_view::npos) return static_cast<unsigned char>(kShifted[at]);
  }
  return cp;
}

std::optional<KeyStroke> CharKey(char32_t cp, Mods m) {
  bool ascii = cp >= 0x20 && cp < 0x7F;
  char ch = ascii ? static_cast<char>(cp) : '\0';
  // Without a match in this block, control goes on to the Ctrl test and then to the plain key: the
  // modifier is dropped, not the key.
  if (m.alt && ascii) {
    if (auto k = AltLetter(ch)) return k;
    auto at = kAltDigits.find(ch);
    if (at != std::string_view::npos) return KeyStroke{0, static_cast<Byte>(kScanAlt1 + at)};
  }
  if (m.ctrl && ascii) {
    if (auto k = CtrlLetter(ch)) return k;
    for (const auto& p : kCtrlPunct) {
      if (p.ch == ch || p.alsoShifted == ch) return p.key;
    }
  }
  if (ascii) return KeyForChar(ch);
  std::uint8_t b = 0;
  // Control characters and DEL (0x7F) are neither in the ascii range nor at 0x80 or above, so they
  // end at nullopt.
  if (cp >= 0x80 && UnicodeToCp437(cp, b)) return KeyStroke{b, 0};
  return std::nullopt;
}

}  // namespace host::term
