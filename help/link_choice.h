// Choosing one of a page's links from the keyboard, as the help viewer and
// the field help popup do: Home, End, the arrows and Space move the
// selection; PgUp, PgDn, F1 and Esc end the choice for the page to act on
// (left in the key globals); Enter on a link with a target chooses it, on
// one without beeps.
#pragma once
#include <functional>
#include <string_view>

#include "pc/types.h"

namespace help {

using pc::Byte;
using pc::Word;

// What a caller's keys do beyond the common ones.
struct LinkKeys {
  // Characters besides Space whose key redraws the selection first.
  std::string_view redrawChars;
  // Keys with no meaning here beep (else they are ignored).
  bool beepOthers = false;
};

// Links 1 to count, drawn and followed through the caller.
struct LinkList {
  Byte count = 0;
  std::function<void(Byte n, bool selected)> draw;
  std::function<Word(Byte n)> target;
};

// Draws every link, link 1 selected, and lets the operator choose. Returns
// the target chosen with Enter, or 0 when another key ended the choice.
Word ChooseLink(const LinkList& links, const LinkKeys& keys);

}  // namespace help
