// Drawing menu items with their hot keys, and whole pages.
#include <string>

#include "pc/console.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window_palette.h"

namespace ui {
namespace {

namespace con = pc::con;

// Draws the items of the current window's menu and gives them hot keys. DrawMenuPage clears the
// shared HotKeys table and then draws one page in ascending order. DrawMenuItem writes an item's
// row, asks ChooseHotKey for a letter and writes that letter again in the hot-key color. A choice
// depends on the keys already stored for lower-numbered items, so a page must be drawn in order
// after the clear.
constexpr int kFirstItemRow = 4;
constexpr int kItemColumn = 2;
constexpr int kHotKeyOffset = 3;  // item text starts at column 4
constexpr int kPageMarksFromRight = 12;
constexpr Byte kBackgroundBits = 0x70;
constexpr Byte kForegroundMask = 0x0F;
constexpr int kHighNibble = 4;
constexpr std::string_view kPgUp = "PgUp  ";
constexpr std::string_view kNoPgUp = "      ";
constexpr std::string_view kPgDn = "PgDn";
constexpr std::string_view kNoPgDn = "    ";

int MenuHeight(const WindowSlot& s) { return s.MenuY2 - s.MenuY1 + 1; }
int MenuWidth(const WindowSlot& s) { return s.MenuX2 - s.MenuX1 + 1; }

// Without the test a negative count would become a huge size_t.
std::string Blanks(int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : ""; }

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Position (from 0) of the item's hot key, or npos; stores it in HotKeys.
std::size_t ChooseHotKey(Byte item, const std::string& text) {
  std::size_t p = std::string::npos;
  // Item 1 takes its first character whatever it is, even a blank or a dot.
  if (item == 1) {
    if (!text.empty()) p = 0;
  } else {
    for (std::size_t i = 0; i < text.size() && p == std::string::npos; ++i) {
      char up = UpperLetter(text[i]);
      if (up == ' ' || up == '.') continue;
      bool taken = false;
      // Only lower items are compared, so an item drawn again is not blocked by its own stored
      // key. After "Open" (O) and "Save" (S), "Sound" finds S and O taken and gets U, position 2.
      for (Byte j = 1; j < item && j < menuState.HotKeys.size(); ++j) {
        if (menuState.HotKeys[j] == static_cast<Byte>(up)) taken = true;
      }
      if (!taken) p = i;
    }
  }
  if (item < menuState.HotKeys.size()) {
    menuState.HotKeys[item] = p == std::string::npos ? 0 : static_cast<Byte>(UpperLetter(text[p]));
  }
  return p;
}

}  // namespace

void DrawMenuItem(Byte item, bool selected) {
  const WindowSlot& slot = CurrentSlot();
  if (item < 1) return;
  int row = (item - 1) % kMenuPageItems + kFirstItemRow;
  if (row > MenuHeight(slot) - 3) return;
  int width = MenuWidth(slot);
  con::PlaceCursor(kItemColumn, row);
  // Numbers past the last item blank their row, which wipes what another page left there.
  if (item > slot.ItemCount) {
    con::Write(Blanks(width - 2));
    return;
  }
  const std::string& text = slot.ItemTexts[item - 1];
  con::Write("  " + text);
  con::Write(Blanks(width - con::CursorColumn()));
  std::size_t p = ChooseHotKey(item, text);
  if (p == std::string::npos) return;
  Byte saved = consoleState.TextAttr;
  // HotKeyAttr packs two foregrounds: 0x1E gives 1 for a selected item and 14 otherwise. The
  // background stays that of the row.
  Byte fg = selected ? static_cast<Byte>(paletteState.HotKeyAttr >> kHighNibble)
                     : paletteState.HotKeyAttr & kForegroundMask;
  consoleState.TextAttr = static_cast<Byte>((consoleState.TextAttr & kBackgroundBits) | fg);
  con::PlaceCursor(static_cast<int>(p) + 1 + kHotKeyOffset, row);
  con::Write(std::string(1, text[p]));
  consoleState.TextAttr = saved;
}

void DrawMenuPage() {
  menuState.HotKeys.fill(0);
  const WindowSlot& slot = CurrentSlot();
  for (int k = slot.Top; k < slot.Top + kMenuPageItems; ++k) {
    DrawMenuItem(static_cast<Byte>(k), false);
  }
  if (slot.ItemCount <= kMenuPageItems) return;
  con::PlaceCursor(MenuWidth(slot) - kPageMarksFromRight, MenuHeight(slot) - 1);
  con::Write(slot.Top > 1 ? kPgUp : kNoPgUp);
  con::Write(slot.Top + kMenuPageItems - 1 < slot.ItemCount ? kPgDn : kNoPgDn);
}

}  // namespace ui
