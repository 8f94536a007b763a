// Fitting a menu to its texts and opening its window.
#include "ui/menu.h"

#include <algorithm>

#include "pc/state.h"
#include "ui/screen.h"

namespace ui {

MenuState menuState;

namespace {
pc::StateRecord<MenuState> record{"ui/menu", menuState};

constexpr Byte kFitBase = 5;        // frame, margins and the title column
constexpr Byte kFitItem = 8;        // two blanks and a margin each side
constexpr Byte kFitPageMarks = 12;  // "PgUp  PgDn" and a margin
constexpr Byte kFitRowsPaged = 14;  // a full page of nine items
constexpr Byte kFitRowsBase = 5;    // title, dividers, footer, frame
constexpr Byte kSubmenuColumns = 9;
constexpr Byte kSubmenuRows = 1;
constexpr Byte kTextColumn = 4;
constexpr Byte kTitleRow = 2;

// The smallest of three limits, so a Count of 5 with 3 texts gives 3 and no missing item is read.
Byte UsedItems(const MenuRecord& menu) {
  std::size_t n = std::min<std::size_t>({menu.Count, menu.Items.size(), kMaxMenuItems});
  return static_cast<Byte>(n);
}

Byte Length(const std::string& s, std::size_t capacity) {
  return static_cast<Byte>(std::min(s.size(), capacity));
}

// Only ever moves the edge right, so the widest text wins whatever the order of the calls.
void Widen(Byte& x2, int wanted) {
  if (wanted > x2) x2 = static_cast<Byte>(wanted);
}

Byte FirstFreeSlot() {
  for (Byte n = kFirstWindow; n <= kLastWindow; ++n) {
    if (windowState.WindowTable[n].Kind == WindowKind::kFree) return n;
  }
  WindowFailure("SetMenu - All Windows used up, can't draw Menu");
}

}  // namespace

// Starts from the least width and widens it for each text: with X1 10 and a longest item of 20
// characters, X2 is at least 38.
void FitMenu(MenuRecord& menu) {
  Byte count = UsedItems(menu);
  menu.X2 = static_cast<Byte>(menu.X1 + kFitBase);
  for (Byte i = 0; i < count; ++i) {
    Widen(menu.X2, menu.X1 + kFitItem + Length(menu.Items[i], kMenuTextMax));
  }
  Widen(menu.X2, menu.X1 + kFitBase + Length(menu.Title, kMenuTitleMax));
  Byte footer = Length(menu.Footer, kMenuFooterMax);
  Widen(menu.X2, menu.X1 + kFitBase + footer);
  if (count > kMenuPageItems) Widen(menu.X2, menu.X1 + kFitBase + footer + kFitPageMarks);
  // Both edges move together, which keeps the width. At column 1 the menu stops, even if it is
  // still too wide.
  while (menu.X2 > kScreenColumns && menu.X1 > 1) {
    --menu.X1;
    --menu.X2;
  }
  // From nine items on the height is fixed, since further items go on other pages; nine items give
  // Y1 + 14 by either formula.
  menu.Y2 = count >= kMenuPageItems ? static_cast<Byte>(menu.Y1 + kFitRowsPaged)
                                    : static_cast<Byte>(menu.Y1 + kFitRowsBase + count);
  while (menu.Y2 > screenState.ScreenLines && menu.Y1 > 1) {
    --menu.Y1;
    --menu.Y2;
  }
}

void PlaceSubmenu(MenuRecord& menu) {
  // Reads the parent's corner, so this must run before SetMenu makes the new window current.
  const WindowSlot& current = CurrentSlot();
  menu.X1 = static_cast<Byte>(current.X1 + kSubmenuColumns);
  menu.Y1 = static_cast<Byte>(current.Y1 + kSubmenuRows);
  FitMenu(menu);
}

void SetMenu(MenuRecord& menu, Byte attr, Frame style) {
  RememberCursor();
  // Must come before CurrentSlot, which the rest of the setup uses to fill the new window's slot.
  windowState.CurrentWindow = FirstFreeSlot();
  FitMenu(menu);
  consoleState.TextAttr = attr;
  WindowSlot& slot = CurrentSlot();
  slot.MenuX1 = menu.X1;
  slot.MenuY1 = menu.Y1;
  slot.MenuX2 = menu.X2;
  slot.MenuY2 = menu.Y2;
  slot.ItemCount = UsedItems(menu);
  for (Byte i = 0; i < kMaxMenuItems; ++i) {
    // Unused entries are blanked so that no text of an earlier menu stays in a reused slot.
    slot.ItemTexts[i] = i < slot.ItemCount ? menu.Items[i].substr(0, kMenuTextMax) : "";
  }
  slot.Selection = 1;
  slot.Top = 1;
  OpenTitledWindow({menu.X1, menu.Y1, menu.X2, menu.Y2}, style);
  // Set again so that the title and footer use attr whatever opening the window left there.
  consoleState.TextAttr = attr;
  // Counts both edge rows: Y1 5 and Y2 12 give 8, which puts the footer on row 7, just above the
  // frame.
  Byte h = static_cast<Byte>(slot.MenuY2 - slot.MenuY1 + 1);
  WriteAt(kTextColumn, kTitleRow, menu.Title.substr(0, kMenuTitleMax));
  WriteAt(kTextColumn, static_cast<Byte>(h - 1), menu.Footer.substr(0, kMenuFooterMax));
  DrawMenuPage();
}

}  // namespace ui
