// The selection loop of a menu: cursor keys, pages, hot keys.
#include <algorithm>
#include <cstdint>

#include "pc/console.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/window_palette.h"

namespace ui {
namespace {

constexpr std::uint16_t kRefusedKeyHz = 1000;
// Distance from a page's first item to its last, so Top 10 reaches item 18.
constexpr Byte kLastOnPage = kMenuPageItems - 1;

bool IsLetterOrDigit(Byte c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// MenuChoice removes the bar before it acts on a key, so a key that ends the selection draws it
// again on the chosen item.
void Highlight(const WindowSlot& slot) {
  consoleState.TextAttr = paletteState.SelectedAttr;
  DrawMenuItem(slot.Selection, true);
}

// Acts on an extended key; true when it ends the selection.
bool ExtendedKey(WindowSlot& slot) {
  switch (ScanOf(keyboardState.KeyCode)) {
    case Scan::kHome: slot.Selection = slot.Top; break;
    case Scan::kEnd:
      // A short last page ends at the last item: with Top 10 and 14 items, End goes to 14.
      slot.Selection = slot.Top + kLastOnPage <= slot.ItemCount
                           ? static_cast<Byte>(slot.Top + kLastOnPage)
                           : slot.ItemCount;
      break;
    case Scan::kUp:
      if (slot.Selection > slot.Top) --slot.Selection;
      break;
    case Scan::kDown:
      if (slot.Selection < slot.ItemCount && slot.Selection < slot.Top + kLastOnPage) {
        ++slot.Selection;
      }
      break;
    case Scan::kPgUp:
      if (slot.Top > 1) {
        slot.Top = static_cast<Byte>(slot.Top - kMenuPageItems);
        slot.Selection = slot.Top;
        DrawMenuPage();
      } else {
        Beep(kRefusedKeyHz);
      }
      break;
    case Scan::kPgDn:
      // Another page exists only if items remain past this one: with Top 1, nine items refuse PgDn
      // and ten allow it.
      if (slot.Top + kLastOnPage < slot.ItemCount) {
        slot.Top = static_cast<Byte>(slot.Top + kMenuPageItems);
        slot.Selection = slot.Top;
        DrawMenuPage();
      } else {
        Beep(kRefusedKeyHz);
      }
      break;
    case Scan::kF1: Highlight(slot); return true;
    default: break;
  }
  return false;
}

// Acts on an ordinary key; true when it ends the selection.
bool OrdinaryKey(WindowSlot& slot) {
  if (keyboardState.KeyCode == kKeyEsc || keyboardState.KeyCode == kKeyEnter) {
    Highlight(slot);
    return true;
  }
  if (!IsLetterOrDigit(keyboardState.KeyCode)) return false;
  // Hot keys are stored in upper case, so letters are matched regardless of case.
  if (keyboardState.KeyCode >= 'a' && keyboardState.KeyCode <= 'z')
    keyboardState.KeyCode = static_cast<Byte>(keyboardState.KeyCode - 'a' + 'A');
  // Only the page on screen is searched, since the hot keys belong to the page last drawn.
  int last = std::min(slot.Top + kLastOnPage, int{slot.ItemCount});
  for (int k = slot.Top; k <= last && k < static_cast<int>(menuState.HotKeys.size()); ++k) {
    if (menuState.HotKeys[k] == keyboardState.KeyCode) {
      slot.Selection = static_cast<Byte>(k);
      Highlight(slot);
      return true;
    }
  }
  return false;
}

}  // namespace

Byte MenuChoice() {
  WindowSlot& slot = CurrentSlot();
  HideCursor();
  consoleState.TextAttr = paletteState.MenuAttr;
  if (slot.Selection < 1) slot.Selection = 1;
  // Finds the first item of the page holding the kept selection: 12 gives 11 / 9 * 9 + 1 = 10.
  slot.Top = static_cast<Byte>((slot.Selection - 1) / kMenuPageItems * kMenuPageItems + 1);
  DrawMenuPage();
  bool done = false;
  while (!done) {
    consoleState.TextAttr = paletteState.SelectedAttr;
    DrawMenuItem(slot.Selection, true);
    GetKey();
    consoleState.TextAttr = paletteState.MenuAttr;
    // The bar is removed before the key is handled, because the handler may change the selection
    // or the page and the old item would stay lit.
    DrawMenuItem(slot.Selection, false);
    // Scan codes and characters overlap: 72 is Up when extended and the letter H otherwise, so the
    // flag picks the handler.
    done = keyboardState.KeyExtended ? ExtendedKey(slot) : OrdinaryKey(slot);
  }
  Byte result = slot.Selection;
  // Esc and F1 end the loop with a valid selection still in the slot, so the result is replaced
  // here and the selection is kept for the next call.
  if (keyboardState.EscPressed) result = kMenuEscape;
  if (keyboardState.KeyExtended && ScanOf(keyboardState.KeyCode) == Scan::kF1) result = kMenuHelp;
  NormalCursor();
  return result;
}

}  // namespace ui
