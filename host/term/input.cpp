#include "host/term/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "host/common/keys.h"
#include "host/term/pckeys.h"

namespace host::term {

// Event types, modifier bits and key codes of the kitty keyboard protocol.
namespace kitty {
constexpr int kPress = 1;
constexpr int kRelease = 3;
constexpr int kModShift = 1;
constexpr int kModAlt = 2;
constexpr int kModCtrl = 4;
constexpr int kModCapsLock = 64;
constexpr int kModNumLock = 128;
constexpr int kLeftShift = 57441;
constexpr int kLeftCtrl = 57442;
constexpr int kLeftAlt = 57443;
constexpr int kRightShift = 57447;
constexpr int kRightCtrl = 57448;
constexpr int kRightAlt = 57449;
}  // namespace kitty

namespace {

using pc::Byte;
using pc::KeyStroke;

constexpr char kEsc = 0x1B;
constexpr char kDel = 0x7F;
constexpr char kLineFeed = 0x0A;
constexpr char kReturn = 0x0D;
constexpr char kTabChar = 0x09;
constexpr char kBackspaceChar = 0x08;
constexpr std::size_t kMaxSequence = 64;  // longer "sequences" are noise

Mods ModsOf(int param) {
  int bits = param > 0 ? param - 1 : 0;
  return {(bits & kitty::kModShift) != 0, (bits & kitty::kModAlt) != 0,
          (bits & kitty::kModCtrl) != 0};
}

void Key(std::vector<InputEvent>& out, std::optional<KeyStroke> k) {
  if (k) out.push_back({EventKind::kKey, *k, 0, 0});
}

// A control byte or printable ASCII character typed without a sequence.
void PlainByte(const InputParser& p, char c, std::vector<InputEvent>& out) {
  Mods none;
  switch (c) {
    case kReturn: return Key(out, EnterKey(none));
    case kLineFeed:
      return Key(out, p.lineFeedIsEnter ? EnterKey(none) : *CtrlLetter('J'));
    case kTabChar: return Key(out, TabKey(none));
    case kDel: return Key(out, BackspaceKey(none));
    case kBackspaceChar: return Key(out, CtrlLetter('H'));
    default: break;
  }
  auto u = static_cast<unsigned char>(c);
  if (u == 0) return Key(out, KeyStroke{0, kScanCtrl2});
  if (u <= 'Z' - '@') return Key(out, CtrlLetter(static_cast<char>(u + '@')));
  if (u < 0x20) return Key(out, CharKey(static_cast<char32_t>(u + '@'), {false, false, true}));
  Key(out, CharKey(u, none));
}

// ---- Sequences ------------------------------------------------------------

// Parameters of a control sequence: fields split by ';', sub-fields by ':'.
struct Params {
  bool privateMark = false;  // '?' first
  std::array<std::array<int, 3>, 3> v{};
  std::array<int, 3> count{};  // sub-fields given per field
  int fields = 0;
};

Params ParseParams(std::string_view s) {
  Params p;
  if (!s.empty() && (s[0] == '?' || s[0] == '>' || s[0] == '<' || s[0] == '=')) {
    p.privateMark = s[0] == '?';
    s.remove_prefix(1);
  }
  if (s.empty()) return p;
  std::size_t field = 0, sub = 0;
  p.fields = 1;
  while (!s.empty()) {
    char c = s[0];
    if (c == ';' || c == ':') {
      s.remove_prefix(1);
      if (c == ';') {
        ++field;
        sub = 0;
        if (field < p.v.size()) p.fields = static_cast<int>(field) + 1;
      } else {
        ++sub;
      }
      continue;
    }
    int n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    std::size_t used = static_cast<std::size_t>(end - s.data());
    if (ec != std::errc{} || used == 0) used = 1;
    if (field < p.v.size() && sub < p.v[field].size()) {
      p.v[field][sub] = n;
      p.count[field] = std::max(p.count[field], static_cast<int>(sub) + 1);
    }
    s.remove_prefix(used);
  }
  return p;
}

int Field(const Params& p, std::size_t field, std::size_t sub, int fallback) {
  return p.count[field] > static_cast<int>(sub) ? p.v[field][sub] : fallback;
}

// The held-key state a kitty key event reports in its modifier field.
void ModifierState(int modsParam, bool shiftKnown, std::vector<InputEvent>& out) {
  int bits = modsParam > 0 ? modsParam - 1 : 0;
  Byte mask = pc::kShiftCtrl | pc::kShiftAlt | pc::kShiftCapsLock | pc::kShiftNumLock;
  Byte value = 0;
  if (bits & kitty::kModCtrl) value |= pc::kShiftCtrl;
  if (bits & kitty::kModAlt) value |= pc::kShiftAlt;
  if (bits & kitty::kModCapsLock) value |= pc::kShiftCapsLock;
  if (bits & kitty::kModNumLock) value |= pc::kShiftNumLock;
  // Without Shift in the field neither Shift key is down.
  if (shiftKnown && !(bits & kitty::kModShift)) mask |= pc::kShiftLeft | pc::kShiftRight;
  out.push_back({EventKind::kShift, {}, mask, value});
}

// Kitty codes of the lock keys and the keypad.
constexpr int kPrivateUseFirst = 0xE000;  // kitty numbers its special keys here
constexpr int kPrivateUseLast = 0xF8FF;
constexpr int kKittyCapsLock = 57358;
constexpr int kKittyNumLock = 57360;
constexpr int kKittyKeypad0 = 57399;   // 0-9 follow
constexpr int kKittyKeypadDecimal = 57409;
constexpr int kKittyKeypadDivide = 57410;
constexpr int kKittyKeypadMultiply = 57411;
constexpr int kKittyKeypadSubtract = 57412;
constexpr int kKittyKeypadAdd = 57413;
constexpr int kKittyKeypadEnter = 57414;
constexpr int kKittyKeypadLeft = 57417;  // Right Up Down PgUp PgDn Home End Ins Del
constexpr int kKittyKeypadDelete = 57426;

// PC keypad scan codes of the digits 0-9.
constexpr std::array<Byte, 10> kKeypadDigitScans = {kScanIns,   kScanEnd,  kScanDown, kScanPgDn,
                                                    kScanLeft,  kScanKeypad5, kScanRight,
                                                    kScanHome,  kScanUp,   kScanPgUp};
constexpr std::array<Nav, 10> kKeypadNav = {Nav::kLeft, Nav::kRight, Nav::kUp,   Nav::kDown,
                                            Nav::kPgUp, Nav::kPgDn,  Nav::kHome, Nav::kEnd,
                                            Nav::kIns,  Nav::kDel};

std::optional<KeyStroke> KeypadKey(int code, Mods m) {
  if (code >= kKittyKeypad0 && code < kKittyKeypad0 + 10) {
    int d = code - kKittyKeypad0;
    return KeyStroke{static_cast<Byte>('0' + d), kKeypadDigitScans[static_cast<std::size_t>(d)]};
  }
  switch (code) {
    case kKittyKeypadDecimal: return KeyStroke{'.', kScanDel};
    case kKittyKeypadDivide: return KeyStroke{'/', kScanKeypadSlash};
    case kKittyKeypadMultiply: return KeyStroke{'*', kScanKeypadStar};
    case kKittyKeypadSubtract: return KeyStroke{'-', kScanKeypadMinus};
    case kKittyKeypadAdd: return KeyStroke{'+', kScanKeypadPlus};
    case kKittyKeypadEnter: return EnterKey(m);
    default: break;
  }
  if (code >= kKittyKeypadLeft && code <= kKittyKeypadDelete) {
    return NavKey(kKeypadNav[static_cast<std::size_t>(code - kKittyKeypadLeft)], m);
  }
  return std::nullopt;
}

// A modifier key's own press or release.
bool ModifierKey(int code, int event, std::vector<InputEvent>& out) {
  Byte bit = 0;
  switch (code) {
    case kitty::kLeftShift: bit = pc::kShiftLeft; break;
    case kitty::kRightShift: bit = pc::kShiftRight; break;
    case kitty::kLeftCtrl:
    case kitty::kRightCtrl: bit = pc::kShiftCtrl; break;
    case kitty::kLeftAlt:
    case kitty::kRightAlt: bit = pc::kShiftAlt; break;
    default: return false;
  }
  out.push_back({EventKind::kShift, {}, bit, event == kitty::kRelease ? Byte{0} : bit});
  return true;
}

// CSI code[:shifted] ; mods[:event] u
void KittyKey(const Params& p, std::vector<InputEvent>& out) {
  int code = Field(p, 0, 0, 0);
  int mods = Field(p, 1, 0, 1);
  int event = Field(p, 1, 1, kitty::kPress);
  if (ModifierKey(code, event, out)) return;
  if (code == kKittyCapsLock || code == kKittyNumLock) return;  // state comes in mods
  ModifierState(mods, true, out);
  if (event == kitty::kRelease) return;
  Mods m = ModsOf(mods);
  switch (code) {
    case kAsciiEnter: return Key(out, EnterKey(m));
    case kAsciiTab: return Key(out, TabKey(m));
    case kAsciiDel:
    case kAsciiBackspace: return Key(out, BackspaceKey(m));
    case kAsciiEsc: return Key(out, EscKey(m));
    default: break;
  }
  if (auto k = KeypadKey(code, m)) return Key(out, k);
  if (code >= kPrivateUseFirst && code <= kPrivateUseLast) return;  // other special keys
  char32_t cp = static_cast<char32_t>(code);
  if (m.shift) cp = p.count[0] > 1 ? static_cast<char32_t>(p.v[0][1]) : ShiftedChar(cp);
  bool caps = mods > 0 && ((mods - 1) & kitty::kModCapsLock) != 0;
  if (caps && cp < 0x80 && std::isalpha(static_cast<int>(cp))) {
    cp = static_cast<char32_t>(m.shift ? std::tolower(static_cast<int>(cp))
                                       : std::toupper(static_cast<int>(cp)));
  }
  Key(out, CharKey(cp, m));
}

// The key of CSI n ~.
std::optional<KeyStroke> TildeKey(int n, Mods m) {
  switch (n) {
    case 1:
    case 7: return NavKey(Nav::kHome, m);
    case 2: return NavKey(Nav::kIns, m);
    case 3: return NavKey(Nav::kDel, m);
    case 4:
    case 8: return NavKey(Nav::kEnd, m);
    case 5: return NavKey(Nav::kPgUp, m);
    case 6: return NavKey(Nav::kPgDn, m);
    default: break;
  }
  // F1-F5 are 11-15, F6-F10 17-21, F11 and F12 23 and 24.
  constexpr std::array<int, kFunctionKeys> kCodes = {11, 12, 13, 14, 15, 17,
                                                     18, 19, 20, 21, 23, 24};
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    if (kCodes[i] == n) return FnKey(static_cast<int>(i) + 1, m);
  }
  return std::nullopt;
}

// The key of a final letter (CSI or SS3): cursor keys, Home, End, F1-F4.
std::optional<KeyStroke> LetterKey(char final, Mods m) {
  switch (final) {
    case 'A': return NavKey(Nav::kUp, m);
    case 'B': return NavKey(Nav::kDown, m);
    case 'C': return NavKey(Nav::kRight, m);
    case 'D': return NavKey(Nav::kLeft, m);
    case 'H': return NavKey(Nav::kHome, m);
    case 'F': return NavKey(Nav::kEnd, m);
    case 'P': return FnKey(1, m);
    case 'Q': return FnKey(2, m);
    case 'R': return FnKey(3, m);
    case 'S': return FnKey(4, m);
    case 'M': return EnterKey(m);  // keypad Enter in application mode
    default: return std::nullopt;
  }
}

void ControlSequence(std::string_view params, char final, std::vector<InputEvent>& out) {
  Params p = ParseParams(params);
  if (p.privateMark) {
    if (final == 'u') out.push_back({EventKind::kKittyReply, {}, 0, 0});
    if (final == 'c') out.push_back({EventKind::kDeviceReply, {}, 0, 0});
    return;
  }
  if (params.empty() && (final == 'O' || final == 'I')) {  // focus lost, regained
    if (final == 'O') out.push_back({EventKind::kFocusLost, {}, 0, 0});
    return;
  }
  if (final == 'u') return KittyKey(p, out);
  int mods = Field(p, 1, 0, 1);
  bool kittyEvent = p.count[1] > 1;
  int event = Field(p, 1, 1, kitty::kPress);
  if (kittyEvent) ModifierState(mods, true, out);
  if (event == kitty::kRelease) return;
  Mods m = ModsOf(mods);
  if (final == '~') return Key(out, TildeKey(Field(p, 0, 0, 0), m));
  if (final == 'Z') return Key(out, TabKey({true, false, false}));
  Key(out, LetterKey(final, m));
}

bool IsParamByte(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// Tries to take one escape sequence from the front of s (s[0] is ESC).
// Returns the bytes used, or 0 when more bytes are needed.
std::size_t EscapeSequence(std::string_view s, std::vector<InputEvent>& out) {
  if (s.size() < 2) return 0;
  char second = s[1];
  if (second == '[') {
    if (s.size() >= 3 && s[2] == '[') {  // Linux console F1-F5: ESC [ [ A-E
      if (s.size() < 4) return 0;
      char c = s[3];
      if (c >= 'A' && c <= 'E') Key(out, FnKey(c - 'A' + 1, {}));
      return 4;
    }
    std::size_t i = 2;
    while (i < s.size() && IsParamByte(static_cast<unsigned char>(s[i]))) ++i;
    while (i < s.size() && IsIntermediate(static_cast<unsigned char>(s[i]))) ++i;
    if (i == s.size()) return 0;
    if (!IsFinal(static_cast<unsigned char>(s[i]))) return i;  // malformed: dropped
    ControlSequence(s.substr(2, i - 2), s[i], out);
    return i + 1;
  }
  if (second == 'O') {
    if (s.size() < 3) return 0;
    Key(out, LetterKey(s[2], {}));
    return 3;
  }
  if (second == kEsc) {  // ESC ESC: the first is the Esc key
    Key(out, EscKey({}));
    return 1;
  }
  auto u = static_cast<unsigned char>(second);
  if (u >= 0x20 && u < 0x7F) {
    Key(out, CharKey(u, {false, true, false}));
    return 2;
  }
  if (second == kDel) {
    Key(out, BackspaceKey({false, true, false}));
    return 2;
  }
  if (second == kReturn) {
    Key(out, EnterKey({false, true, false}));
    return 2;
  }
  // ESC with another byte: Esc, then that byte on its own.
  Key(out, EscKey({}));
  return 1;
}

// Length of the UTF-8 sequence a lead byte starts (0: not a lead byte).
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

char32_t DecodeUtf8(std::string_view s) {
  constexpr unsigned char kContinuationBits = 0x3F;
  constexpr std::array<unsigned char, 5> kLeadBits = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t cp = static_cast<unsigned char>(s[0]) & kLeadBits[s.size()];
  for (std::size_t i = 1; i < s.size(); ++i) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & kContinuationBits);
  }
  return cp;
}

// Takes one input unit from the front of s; 0 when it is incomplete.
std::size_t TakeOne(const InputParser& parser, std::string_view s, std::vector<InputEvent>& out) {
  auto lead = static_cast<unsigned char>(s[0]);
  if (s[0] == kEsc) return EscapeSequence(s, out);
  if (lead < 0x80) {
    PlainByte(parser, s[0], out);
    return 1;
  }
  std::size_t n = Utf8Length(lead);
  if (n == 0) return 1;  // stray byte
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;  // broken: dropped
  }
  Key(out, CharKey(DecodeUtf8(s.substr(0, n)), {}));
  return n;
}

}  // namespace

void ParseInput(InputParser& parser, std::string_view bytes, std::vector<InputEvent>& out) {
  parser.pending.append(bytes);
  std::string_view s = parser.pending;
  std::size_t used = 0;
  while (used < s.size()) {
    std::size_t n = TakeOne(parser, s.substr(used), out);
    if (n == 0) {
      if (s.size() - used > kMaxSequence) n = 1;  // never completes: drop its start
      else break;
    }
    used += n;
  }
  parser.pending.erase(0, used);
}

void FlushInput(InputParser& parser, std::vector<InputEvent>& out) {
  std::string rest;
  rest.swap(parser.pending);
  if (rest.empty()) return;
  if (rest[0] == kEsc) {
    if (rest.size() == 1) return Key(out, EscKey({}));
    // ESC [ or ESC O that went no further: Alt with that key.
    if (rest.size() == 2) {
      return Key(out, CharKey(static_cast<unsigned char>(rest[1]), {false, true, false}));
    }
  }
  // An unfinished sequence or UTF-8 character: dropped.
}

}  // namespace host::term
