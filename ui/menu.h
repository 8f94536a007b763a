// Pop-up menus: a caller's MenuRecord is sized to its texts, opened as a
// titled window and run with a selection bar, hot keys and pages of nine.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "pc/types.h"
#include "ui/window.h"

namespace ui {

using pc::Byte;

inline constexpr std::size_t kMenuTitleMax = 60;
inline constexpr std::size_t kMenuFooterMax = 25;
inline constexpr Byte kMenuPageItems = 9;
inline constexpr std::size_t kHotKeyTableSize = 47;

// What MenuChoice returns besides an item number.
inline constexpr Byte kMenuEscape = 0;
inline constexpr Byte kMenuHelp = 99;

// A menu as its caller describes it. SetMenu rewrites the four corners in
// place; X2 and Y2 are computed, never read. Texts longer than their
// capacity (title 60, footer 25, items 60) are cut; at most 36 items.
struct MenuRecord {
  Byte X1 = 1, Y1 = 1, X2 = 0, Y2 = 0;
  std::string Title;
  std::string Footer;
  Byte Count = 0;
  std::vector<std::string> Items;  // item 1 first; Count of them are used
  bool operator==(const MenuRecord&) const = default;
};

struct MenuState {
  // Upper-case hot key of each item of the page last drawn, by item number;
  // 0 elsewhere.
  std::array<Byte, kHotKeyTableSize> HotKeys{};
  bool operator==(const MenuState&) const = default;
};
extern MenuState menuState;

// Opens the menu window in attr and frame style, draws its first page and
// leaves it current with the cursor hidden. "SetMenu - All Windows used up,
// can't draw Menu" and exit code 1 when no slot is free.
void SetMenu(MenuRecord& menu, Byte attr, Frame style);
// Runs the selection on the current window's menu: the item number, 0 for
// Esc or 99 for F1. The window stays open; the selection is kept.
Byte MenuChoice();
// Sizes the record's window to its texts and moves it onto the screen.
void FitMenu(MenuRecord& menu);
// Places the record 9 columns right of and 1 row below the current
// window's top-left corner, then fits it.
void PlaceSubmenu(MenuRecord& menu);
// Draws item (its row on the page) in TextAttr with its hot key.
void DrawMenuItem(Byte item, bool selected);
// Draws the page starting at the slot's Top, with the PgUp/PgDn marks.
void DrawMenuPage();

}  // namespace ui
