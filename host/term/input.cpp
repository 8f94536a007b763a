#include "host/term/input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "host/common/keys.h"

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
constexpr std::size_t kMaxSequence = 64;  // longer "sequences" are noise
constexpr int kPasteStart = 200;          // CSI 200 ~ ... CSI 201 ~
constexpr std::string_view kPasteEnd = "\x1b[201~";

constexpr char kControlToChar = '@';  // a control byte is Ctrl with this + it
constexpr PcMods kAlt{.alt = true};
constexpr PcMods kCtrl{.ctrl = true};

// The modifiers of a parameter "1 + bits" (CapsLock and NumLock included).
PcMods ModsOf(int param) {
  int bits = param > 0 ? param - 1 : 0;
  return {.shift = (bits & kitty::kModShift) != 0,
          .ctrl = (bits & kitty::kModCtrl) != 0,
          .alt = (bits & kitty::kModAlt) != 0,
          .capsLock = (bits & kitty::kModCapsLock) != 0,
          .numLock = (bits & kitty::kModNumLock) != 0};
}

void Key(std::vector<InputEvent>& out, std::optional<KeyStroke> k) {
  if (k) out.push_back({EventKind::kKey, *k, 0, 0});
}

void Key(std::vector<InputEvent>& out, PcKey key, PcMods m = {}) { Key(out, PcKeyStroke(key, m)); }

// A control byte or printable ASCII character typed without a sequence.
void PlainByte(const InputParser& p, char c, std::vector<InputEvent>& out) {
  switch (c) {
    case kReturn: return Key(out, PcKey::kEnter);
    case kLineFeed:
      if (p.lineFeedIsEnter) return Key(out, PcKey::kEnter);
      break;
    case kTabChar: return Key(out, PcKey::kTab);
    case kDel: return Key(out, PcKey::kBackspace);
    default: break;
  }
  auto u = static_cast<unsigned char>(c);
  if (u < ' ') return Key(out, CharStroke(static_cast<char32_t>(u + kControlToChar), kCtrl));
  Key(out, CharStroke(u, {}));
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
constexpr int kKittyKeypad0 = 57399;  // 0-9 follow
constexpr int kKittyKeypadDecimal = 57409;
constexpr int kKittyKeypadDivide = 57410;
constexpr int kKittyKeypadMultiply = 57411;
constexpr int kKittyKeypadSubtract = 57412;
constexpr int kKittyKeypadAdd = 57413;
constexpr int kKittyKeypadEnter = 57414;
constexpr int kKittyKeypadLeft = 57417;   // Right Up Down PgUp PgDn Home End Ins Del Begin
constexpr int kKittyKeypadBegin = 57427;  // keypad 5 as a cursor key

// The keypad keys by kitty code: 0-9, then the same keys as cursor keys
// (the terminal has applied Num Lock already).
constexpr std::array<PcKey, 10> kKeypadDigits = {
    PcKey::kPad0, PcKey::kPad1, PcKey::kPad2, PcKey::kPad3, PcKey::kPad4,
    PcKey::kPad5, PcKey::kPad6, PcKey::kPad7, PcKey::kPad8, PcKey::kPad9};
constexpr std::array<PcKey, 11> kKeypadCursor = {
    PcKey::kPad4, PcKey::kPad6, PcKey::kPad8, PcKey::kPad2,   PcKey::kPad9, PcKey::kPad3,
    PcKey::kPad7, PcKey::kPad1, PcKey::kPad0, PcKey::kPadDot, PcKey::kPad5};

// The keypad key of a kitty code, with Num Lock set as the code says.
PcKey KeypadKey(int code, PcMods& m) {
  if (code >= kKittyKeypad0 && code < kKittyKeypad0 + static_cast<int>(kKeypadDigits.size())) {
    m.numLock = !m.shift;
    return kKeypadDigits[static_cast<std::size_t>(code - kKittyKeypad0)];
  }
  if (code >= kKittyKeypadLeft && code <= kKittyKeypadBegin) {
    m.numLock = m.shift;
    return kKeypadCursor[static_cast<std::size_t>(code - kKittyKeypadLeft)];
  }
  switch (code) {
    case kKittyKeypadDecimal: m.numLock = !m.shift; return PcKey::kPadDot;
    case kKittyKeypadDivide: return PcKey::kPadSlash;
    case kKittyKeypadMultiply: return PcKey::kPadStar;
    case kKittyKeypadSubtract: return PcKey::kPadMinus;
    case kKittyKeypadAdd: return PcKey::kPadPlus;
    case kKittyKeypadEnter: return PcKey::kPadEnter;
    default: return PcKey::kNone;
  }
}

// Whether ch is what the US key types with Shift.
bool IsUsShifted(PcKey key, char32_t ch) {
  if (ch < ' ' || ch > '~') return false;
  auto typed = KeyOfChar(static_cast<char>(ch));
  return typed && typed->key == key && typed->shift;
}

// A key reported by its unshifted character, with the shifted one where
// the terminal gives it: a US key follows the model (Shift and Caps Lock
// as the PC has them); another layout's shifted character is taken as it is.
KeyPress CharacterKey(const Params& p, char32_t base, PcMods m) {
  bool ascii = base >= ' ' && base <= '~';
  auto typed = ascii ? KeyOfChar(static_cast<char>(base)) : std::nullopt;
  bool hasShifted = p.count[0] > 1;
  auto shifted = static_cast<char32_t>(Field(p, 0, 1, 0));
  if (typed && !typed->shift && (!m.shift || !hasShifted || IsUsShifted(typed->key, shifted))) {
    return {.key = typed->key, .mods = m};
  }
  return {.text = m.shift && hasShifted ? shifted : base, .mods = m};
}

// A modifier key's own press or release. Letting go of Alt types the
// character whose code was entered on the keypad.
bool ModifierKey(InputParser& parser, int code, int event, std::vector<InputEvent>& out) {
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
  if (bit == pc::kShiftAlt && event == kitty::kRelease) Key(out, EndAltCode(parser.altCode));
  return true;
}

// The press of a kitty key code that is no modifier or lock key.
std::optional<KeyPress> KittyPress(const Params& p, int code, PcMods m) {
  switch (code) {
    case kAsciiEnter: return KeyPress{.key = PcKey::kEnter, .mods = m};
    case kAsciiTab: return KeyPress{.key = PcKey::kTab, .mods = m};
    case kAsciiDel:
    case kAsciiBackspace: return KeyPress{.key = PcKey::kBackspace, .mods = m};
    case kAsciiEsc: return KeyPress{.key = PcKey::kEsc, .mods = m};
    default: break;
  }
  if (PcKey pad = KeypadKey(code, m); pad != PcKey::kNone) return KeyPress{.key = pad, .mods = m};
  if (code >= kPrivateUseFirst && code <= kPrivateUseLast) return std::nullopt;  // other keys
  return CharacterKey(p, static_cast<char32_t>(code), m);
}

// CSI code[:shifted] ; mods[:event] u
void KittyKey(InputParser& parser, const Params& p, std::vector<InputEvent>& out) {
  int code = Field(p, 0, 0, 0);
  int mods = Field(p, 1, 0, 1);
  int event = Field(p, 1, 1, kitty::kPress);
  if (ModifierKey(parser, code, event, out)) return;
  if (code == kKittyCapsLock || code == kKittyNumLock) return;  // state comes in mods
  ModifierState(mods, true, out);
  if (event == kitty::kRelease) return;
  if (auto press = KittyPress(p, code, ModsOf(mods))) Key(out, PressKey(parser.altCode, *press));
}

// The key of CSI n ~.
PcKey TildeKey(int n) {
  switch (n) {
    case 1:
    case 7: return PcKey::kHome;
    case 2: return PcKey::kIns;
    case 3: return PcKey::kDel;
    case 4:
    case 8: return PcKey::kEnd;
    case 5: return PcKey::kPgUp;
    case 6: return PcKey::kPgDn;
    default: break;
  }
  // F1-F5 are 11-15, F6-F10 17-21, F11 and F12 23 and 24.
  constexpr std::array<int, kFunctionKeys> kCodes = {11, 12, 13, 14, 15, 17,
                                                     18, 19, 20, 21, 23, 24};
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    if (kCodes[i] == n) return FunctionKey(static_cast<int>(i) + 1);
  }
  return PcKey::kNone;
}

// The key of a final letter (CSI or SS3): cursor keys, Home, End, F1-F4.
PcKey LetterKey(char final) {
  switch (final) {
    case 'A': return PcKey::kUp;
    case 'B': return PcKey::kDown;
    case 'C': return PcKey::kRight;
    case 'D': return PcKey::kLeft;
    case 'H': return PcKey::kHome;
    case 'F': return PcKey::kEnd;
    case 'P': return FunctionKey(1);
    case 'Q': return FunctionKey(2);
    case 'R': return FunctionKey(3);
    case 'S': return FunctionKey(4);
    case 'M': return PcKey::kPadEnter;  // keypad Enter in application mode
    default: return PcKey::kNone;
  }
}

void ControlSequence(InputParser& parser, std::string_view params, char final,
                     std::vector<InputEvent>& out) {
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
  if (final == 'u') return KittyKey(parser, p, out);
  if (final == '~' && Field(p, 0, 0, 0) == kPasteStart) {
    parser.inPaste = true;
    parser.pasteAfterReturn = false;
    return;
  }
  int mods = Field(p, 1, 0, 1);
  bool kittyEvent = p.count[1] > 1;
  int event = Field(p, 1, 1, kitty::kPress);
  if (kittyEvent) ModifierState(mods, true, out);
  if (event == kitty::kRelease) return;
  PcMods m = ModsOf(mods);
  if (final == '~') return Key(out, TildeKey(Field(p, 0, 0, 0)), m);
  if (final == 'Z') return Key(out, PcKey::kTab, {.shift = true});
  Key(out, LetterKey(final), m);
}

bool IsParamByte(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// Tries to take one escape sequence from the front of s (s[0] is ESC).
// Returns the bytes used, or 0 when more bytes are needed.
std::size_t EscapeSequence(InputParser& parser, std::string_view s, std::vector<InputEvent>& out) {
  if (s.size() < 2) return 0;
  char second = s[1];
  if (second == '[') {
    if (s.size() >= 3 && s[2] == '[') {  // Linux console F1-F5: ESC [ [ A-E
      if (s.size() < 4) return 0;
      char c = s[3];
      if (c >= 'A' && c <= 'E') Key(out, FunctionKey(c - 'A' + 1));
      return 4;
    }
    std::size_t i = 2;
    while (i < s.size() && IsParamByte(static_cast<unsigned char>(s[i]))) ++i;
    while (i < s.size() && IsIntermediate(static_cast<unsigned char>(s[i]))) ++i;
    if (i == s.size()) return 0;
    if (!IsFinal(static_cast<unsigned char>(s[i]))) return i;  // malformed: dropped
    ControlSequence(parser, s.substr(2, i - 2), s[i], out);
    return i + 1;
  }
  if (second == 'O') {
    if (s.size() < 3) return 0;
    Key(out, LetterKey(s[2]));
    return 3;
  }
  if (second == kEsc) {  // ESC ESC: the first is the Esc key
    Key(out, PcKey::kEsc);
    return 1;
  }
  auto u = static_cast<unsigned char>(second);
  if (u >= 0x20 && u < 0x7F) {
    Key(out, CharStroke(u, kAlt));
    return 2;
  }
  if (second == kDel) {
    Key(out, PcKey::kBackspace, kAlt);
    return 2;
  }
  if (second == kReturn) {
    Key(out, PcKey::kEnter, kAlt);
    return 2;
  }
  // ESC with another byte: Esc, then that byte on its own.
  Key(out, PcKey::kEsc);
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

void PastedKey(std::vector<InputEvent>& out, std::optional<KeyStroke> k) {
  if (k) out.push_back({EventKind::kKey, *k, 0, 0, true});
}

// Pasted characters from the front of text; returns the bytes used, short
// of an unfinished UTF-8 character at the end (dropped when whole is set).
std::size_t PastedChars(InputParser& parser, std::string_view text, bool whole,
                        std::vector<InputEvent>& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto u = static_cast<unsigned char>(text[i]);
    bool afterReturn = parser.pasteAfterReturn;
    parser.pasteAfterReturn = text[i] == kReturn;
    if (u >= 0x80) {
      std::size_t n = Utf8Length(u);
      if (n == 0) {  // stray byte
        ++i;
        continue;
      }
      if (text.size() - i < n) {
        if (!whole) return i;
        break;
      }
      std::size_t good = 1;
      while (good < n && (static_cast<unsigned char>(text[i + good]) & 0xC0) == 0x80) ++good;
      if (good == n) PastedKey(out, CharStroke(DecodeUtf8(text.substr(i, n)), {}));
      i += good;
      continue;
    }
    ++i;
    if (text[i - 1] == kReturn || (text[i - 1] == kLineFeed && !afterReturn)) {
      PastedKey(out, PcKeyStroke(PcKey::kEnter, {}));
    } else if (text[i - 1] == kTabChar) {
      PastedKey(out, PcKeyStroke(PcKey::kTab, {}));
    } else if (u >= ' ' && u != static_cast<unsigned char>(kDel)) {
      PastedKey(out, CharStroke(u, {}));
    }
  }
  return text.size();
}

// Pasted text from the front of s up to the end mark (taken too); 0 when
// nothing can be taken yet. A possible start of the end mark stays.
std::size_t PastedText(InputParser& parser, std::string_view s, std::vector<InputEvent>& out) {
  std::size_t end = s.find(kPasteEnd);
  if (end != std::string_view::npos) {
    PastedChars(parser, s.substr(0, end), true, out);
    parser.inPaste = false;
    return end + kPasteEnd.size();
  }
  std::size_t keep = 0;
  for (std::size_t n = std::min(kPasteEnd.size() - 1, s.size()); n > 0 && keep == 0; --n) {
    if (s.substr(s.size() - n) == kPasteEnd.substr(0, n)) keep = n;
  }
  return PastedChars(parser, s.substr(0, s.size() - keep), false, out);
}

// The top bit a terminal sets on a character for Alt (its "meta" mode).
constexpr char32_t kMetaBit = 0x80;

bool IsMetaLetter(char32_t cp) {
  const char32_t plain = cp & ~kMetaBit;
  return (cp & kMetaBit) != 0 && cp < 2 * kMetaBit &&
         ((plain >= U'a' && plain <= U'z') || (plain >= U'A' && plain <= U'Z'));
}

// Takes one input unit from the front of s; 0 when it is incomplete.
std::size_t TakeOne(InputParser& parser, std::string_view s, std::vector<InputEvent>& out) {
  auto lead = static_cast<unsigned char>(s[0]);
  if (s[0] == kEsc) return EscapeSequence(parser, s, out);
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
  const char32_t cp = DecodeUtf8(s.substr(0, n));
  if (parser.metaAsAlt && IsMetaLetter(cp)) {
    Key(out, CharStroke(cp & ~kMetaBit, kAlt));
  } else {
    Key(out, CharStroke(cp, {}));
  }
  return n;
}

}  // namespace

void ParseInput(InputParser& parser, std::string_view bytes, std::vector<InputEvent>& out) {
  parser.pending.append(bytes);
  std::string_view s = parser.pending;
  std::size_t used = 0;
  while (used < s.size()) {
    if (parser.inPaste) {
      std::size_t n = PastedText(parser, s.substr(used), out);
      if (n == 0) break;
      used += n;
      continue;
    }
    // A sequence is read within its longest length, so one that is too long
    // is noise however the terminal's bytes were split into reads.
    std::size_t n = TakeOne(parser, s.substr(used, kMaxSequence + 1), out);
    if (n == 0) {
      if (s.size() - used > kMaxSequence)
        n = 1;  // never completes: drop its start
      else
        break;
    }
    used += n;
  }
  parser.pending.erase(0, used);
}

void FlushInput(InputParser& parser, std::vector<InputEvent>& out) {
  if (parser.inPaste) return;  // the end mark is still to come
  std::string rest;
  rest.swap(parser.pending);
  if (rest.empty()) return;
  if (rest[0] == kEsc) {
    if (rest.size() == 1) return Key(out, PcKey::kEsc);
    // ESC [ or ESC O that went no further: Alt with that key.
    if (rest.size() == 2) return Key(out, CharStroke(static_cast<unsigned char>(rest[1]), kAlt));
  }
  // An unfinished sequence or UTF-8 character: dropped.
}

}  // namespace host::term
