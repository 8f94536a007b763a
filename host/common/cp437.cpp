/*
 * Maps code page 437 bytes to Unicode and back, and converts whole texts to and from UTF-8. Two
 * glyph tables cover the bytes outside printable ASCII, and the way back searches them through
 * Cp437ToUnicode, so both directions share one set of data. Cp437ToUtf8 looks up and encodes byte
 * by byte, while Utf8ToCp437 decodes one character at a time and asks UnicodeToCp437 for its byte.
 */
#include "host/common/cp437.h"

#include <array>

namespace host {
namespace {

// Glyphs of 0x00-0x1F, 0x7F-0xFF; 0x20-0x7E are ASCII.
constexpr std::array<char32_t, 32> kLow = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};
constexpr std::array<char32_t, 129> kHigh = {
    U'⌂', U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì',
    U'Ä', U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£',
    U'¥', U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½',
    U'¼', U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║',
    U'╗', U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔',
    U'╩', U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪',
    U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀', U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ',
    U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩', U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷',
    U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U' '};

constexpr std::uint8_t kFirstHigh = 0x7F;
constexpr std::uint8_t kFirstPrintable = 0x20;

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t ch) {
  if (ch < kFirstPrintable) return kLow[ch];
  if (ch < kFirstHigh) return ch;
  // 0x7F takes entry 0 and 0x80 entry 1, so the 129 entries end at 0xFF.
  return kHigh[ch - kFirstHigh];
}

bool UnicodeToCp437(char32_t cp, std::uint8_t& ch) {
  if (cp >= kFirstPrintable && cp < kFirstHigh) {
    ch = static_cast<std::uint8_t>(cp);
    return true;
  }
  // Bytes 0x00 and 0xFF are left out of the search, so neither is ever the answer. A control code
  // such as U+000A matches nothing, as the table holds glyphs for those bytes.
  for (int i = 1; i < 0xFF; ++i) {
    if (Cp437ToUnicode(static_cast<std::uint8_t>(i)) == cp) {
      ch = static_cast<std::uint8_t>(i);
      return true;
    }
  }
  return false;
}

// UTF-8: the lead byte's tag by length, continuation bytes of six bits each.
constexpr char32_t kOneByteEnd = 0x80, kTwoByteEnd = 0x800, kThreeByteEnd = 0x10000;
constexpr char32_t kTwoByteLead = 0xC0, kThreeByteLead = 0xE0, kFourByteLead = 0xF0;
constexpr char32_t kContinuation = 0x80, kSixBits = 0x3F;
constexpr int kBitsPerContinuation = 6;

int EncodeUtf8(char32_t cp, Utf8Bytes& out) {
  int length = cp < kOneByteEnd ? 1 : cp < kTwoByteEnd ? 2 : cp < kThreeByteEnd ? 3 : 4;
  constexpr std::array<char32_t, kMaxUtf8Bytes + 1> kLead = {0, 0, kTwoByteLead, kThreeByteLead,
                                                             kFourByteLead};
  // Filled from the back, six bits at a time: U+2502 gives 82, then 94, and the 2 left over joins
  // the lead as E2.
  for (int i = length - 1; i > 0; --i) {
    out[static_cast<std::size_t>(i)] = static_cast<char>(kContinuation | (cp & kSixBits));
    cp >>= kBitsPerContinuation;
  }
  out[0] = static_cast<char>(kLead[static_cast<std::size_t>(length)] | cp);
  return length;
}

void AppendUtf8(std::string& out, char32_t cp) {
  Utf8Bytes bytes{};
  out.append(bytes.data(), static_cast<std::size_t>(EncodeUtf8(cp, bytes)));
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  // None of the glyphs lies past U+FFFF, so three bytes for each are enough.
  out.reserve(text.size() * 3);
  for (char c : text) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::string Utf8ToCp437(std::string_view text) {
  constexpr unsigned char kContinuation = 0xC0, kContinuationTag = 0x80;
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask keeps the lead's own bits: 0x1F, 0x0F or 0x07 for one, two or three further bytes.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i) {
      auto b = static_cast<unsigned char>(text[i]);
      // This byte is not consumed and starts the next character: C3 41 gives '?' and then 'A'.
      if ((b & kContinuation) != kContinuationTag) break;
      cp = (cp << 6) | (b & 0x3F);
    }
    std::uint8_t ch = '?';
    if (!UnicodeToCp437(cp, ch) && cp == U' ') ch = ' ';
    out += static_cast<char>(ch);
  }
  return out;
}

}  // namespace host
