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
constexpr Byte kLastOnPage = kMenuPageItems - 1;

bool IsLetterOrDigit(Byte c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void Highlight(const WindowSlot& slot) {
  TextAttr = SelectedAttr;
  DrawMenuItem(slot.Selection, true);
}

// Acts on an extended key; true when it ends the selection.
bool ExtendedKey(WindowSlot& slot) {
  switch (KeyCode) {
    case kScanHome:
      slot.Selection = slot.Top;
      break;
    case kScanEnd:
      slot.Selection = slot.Top + kLastOnPage <= slot.ItemCount
                           ? static_cast<Byte>(slot.Top + kLastOnPage)
                           : slot.ItemCount;
      break;
    case kScanUp:
      if (slot.Selection > slot.Top) --slot.Selection;
      break;
    case kScanDown:
      if (slot.Selection < slot.ItemCount && slot.Selection < slot.Top + kLastOnPage) {
        ++slot.Selection;
      }
      break;
    case kScanPgUp:
      if (slot.Top > 1) {
        slot.Top = static_cast<Byte>(slot.Top - kMenuPageItems);
        slot.Selection = slot.Top;
        DrawMenuPage();
      } else {
        Beep(kRefusedKeyHz);
      }
      break;
    case kScanPgDn:
      if (slot.Top + kLastOnPage < slot.ItemCount) {
        slot.Top = static_cast<Byte>(slot.Top + kMenuPageItems);
        slot.Selection = slot.Top;
        DrawMenuPage();
      } else {
        Beep(kRefusedKeyHz);
      }
      break;
    case kScanF1:
      Highlight(slot);
      return true;
    default:
      break;
  }
  return false;
}

// Acts on an ordinary key; true when it ends the selection.
bool OrdinaryKey(WindowSlot& slot) {
  if (KeyCode == kKeyEsc || KeyCode == kKeyEnter) {
    Highlight(slot);
    return true;
  }
  if (!IsLetterOrDigit(KeyCode)) return false;
  if (KeyCode >= 'a' && KeyCode <= 'z') KeyCode = static_cast<Byte>(KeyCode - 'a' + 'A');
  int last = std::min(slot.Top + kLastOnPage, int{slot.ItemCount});
  for (int k = slot.Top; k <= last && k < static_cast<int>(HotKeys.size()); ++k) {
    if (HotKeys[k] == KeyCode) {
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
  TextAttr = MenuAttr;
  if (slot.Selection < 1) slot.Selection = 1;
  slot.Top = static_cast<Byte>((slot.Selection - 1) / kMenuPageItems * kMenuPageItems + 1);
  DrawMenuPage();
  bool done = false;
  while (!done) {
    TextAttr = SelectedAttr;
    DrawMenuItem(slot.Selection, true);
    GetKey();
    TextAttr = MenuAttr;
    DrawMenuItem(slot.Selection, false);
    done = KeyExtended ? ExtendedKey(slot) : OrdinaryKey(slot);
  }
  Byte result = slot.Selection;
  if (EscPressed) result = kMenuEscape;
  if (KeyExtended && KeyCode == kScanF1) result = kMenuHelp;
  NormalCursor();
  return result;
}

}  // namespace ui
