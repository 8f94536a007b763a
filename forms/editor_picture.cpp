// The picture language: which typed characters each picture character
// accepts at its position.
#include <string_view>

#include "forms/editor_internal.h"

namespace forms::detail {
namespace {

// Decides what a typed character does at a position: TestTyped switches on the picture character
// and answers accept, refuse, ignore, replace the whole text, or invalid picture. Cases that fold
// case change ch through the reference, so the caller then types the capital letter. The dial
// cases also weigh the position and the text already entered.
constexpr Byte kFirstPrintable = 32;
constexpr Byte kLastPrintable = 126;
constexpr Byte kZipDashPosition = 6;
constexpr Byte kDialLastAtPosition = 2;

bool Digit(Byte c) { return c >= '0' && c <= '9'; }
bool Upper(Byte c) { return c >= 'A' && c <= 'Z'; }
bool Lower(Byte c) { return c >= 'a' && c <= 'z'; }
bool HexLetter(Byte c) { return c >= 'A' && c <= 'F'; }
bool DialLetter(Byte c) { return c >= 'A' && c <= 'D'; }
bool Printable(Byte c) { return c >= kFirstPrintable && c <= kLastPrintable; }

void Upcase(Byte& c) {
  if (Lower(c)) c = static_cast<Byte>(c - 'a' + 'A');
}

Typed Accept(bool ok) { return ok ? Typed::kAccept : Typed::kRefuse; }

// Characters a file-name position refuses: bell, backspace, line feed,
// shift-out and the wildcards.
bool NameRefuses(Byte c) {
  return c == '\a' || c == '\b' || c == '\n' || c == '\x0E' || c == '*' || c == '?';
}

bool Holds(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// "*" is allowed once, and once more after the first ",".
bool DialStarAllowed(std::string_view text) {
  // With "*5,1" the part after the comma has no star, so a second one may come; with "*5,*" a
  // further one may not. The cursor is not looked at, so a lone star after the comma also blocks
  // one before it.
  if (!Holds(text, '*')) return true;
  std::size_t comma = text.find(',');
  return comma != std::string_view::npos && !Holds(text.substr(comma + 1), '*');
}

bool DialAccepts(Byte c, Byte pos, std::string_view text) {
  if (Digit(c) || c == '?') return true;
  switch (c) {
    case '$': return pos == 1;
    case '@': return pos <= kDialLastAtPosition && !Holds(text, '@');
    case ',': return !Holds(text, ',');
    case '*': return DialStarAllowed(text);
    default: return false;
  }
}

}  // namespace

// TestTyped has no case for these four, so a key tested on one of them gives kInvalid;
// StepOverLiterals keeps the cursor moving past them.
bool IsLiteral(char pic) { return pic == '.' || pic == ':' || pic == '/' || pic == ' '; }

Typed TestTyped(char pic, Byte& ch, Byte pos, std::string_view text) {
  switch (pic) {
    case '9': return Accept(Digit(ch));
    case '0': return Accept(ch == '0');
    case '3': return Accept(ch == '0' || ch == '3');
    case '5': return Accept(ch == '0' || ch == '5');
    case '$': return Accept(ch == ' ' || Digit(ch));
    case '#': return Accept(Digit(ch) || ch == '*' || ch == '#');
    case '*': return Accept(Printable(ch));
    case 'a': return Accept(Digit(ch) || Upper(ch) || Lower(ch));
    // A dash is required at position 6 and digits elsewhere, as in 12345-6789.
    case 'z': return Accept(pos == kZipDashPosition ? ch == '-' : Digit(ch));
    case 'A': Upcase(ch); return Accept(Upper(ch));
    case 'Z': Upcase(ch); return Accept(Digit(ch) || Upper(ch));
    case 'F': Upcase(ch); return Accept(Digit(ch) || HexLetter(ch));
    case 'D': Upcase(ch); return Accept(Digit(ch) || ch == '*' || ch == '#' || DialLetter(ch));
    case '\\': Upcase(ch); return Accept(!NameRefuses(ch));
    case 'R':
      Upcase(ch);
      // R or U wipes the text and becomes its single character, with the cursor back at 1.
      if (ch == 'R' || ch == 'U') return Typed::kReplace;
      return Accept(Digit(ch));
    case '!':
      if (ch == '!') return Typed::kReplace;
      return Accept(Digit(ch));
    case 'P':
    // An unsuitable key is dropped without the RefuseKey call that kRefuse leads to.
    case 'S': return DialAccepts(ch, pos, text) ? Typed::kAccept : Typed::kIgnore;
    default: return Typed::kInvalid;
  }
}

}  // namespace forms::detail
