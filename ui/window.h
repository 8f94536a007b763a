// The window stack: a fixed table of ten slots. Slot 0 is the whole screen;
// slots 1-9 hold windows that save the cells under them (shadow included)
// and put them back when closed. Each slot also carries the state of a menu
// drawn in it.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pc/program.h"
#include "pc/types.h"

namespace ui {

using pc::Byte;
using pc::Word;

inline constexpr Byte kWindowSlots = 10;
inline constexpr Byte kBaseWindow = 0;
inline constexpr Byte kFirstWindow = 1;
inline constexpr Byte kLastWindow = 9;

// Slot kinds: free, the base level, a window that saved what lies under it.
enum class WindowKind : Byte { kFree, kBase, kSaved };

// Frame styles (kDoubleSingle: a double frame with single dividers).
enum class Frame : Byte { kNone, kSingle, kDouble, kDoubleSingle };

// Menu capacity kept in a slot.
inline constexpr Byte kMaxMenuItems = 36;
inline constexpr std::size_t kMenuTextMax = 60;

// A rectangle in absolute screen coordinates, corners included.
struct Rect {
  Byte x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const Rect&) const = default;
};

struct WindowSlot {
  WindowKind Kind = WindowKind::kFree;
  // Rectangle in absolute screen coordinates, frame included.
  Byte X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  Byte Width = 0;   // X2 - X1 + 2
  Byte Height = 0;  // Y2 - Y1 + 1
  // Window-relative cursor, remembered while another slot is current.
  Byte CursorX = 0, CursorY = 0;
  Byte Attr = 0;  // TextAttr when the slot was opened
  // Cells under the window and its shadow; empty while the slot is free.
  std::optional<pc::HeapBlock> SaveBuffer;
  Byte SavedBottom = 0;  // last screen row in SaveBuffer

  // Menu state (see menu.h).
  Byte MenuX1 = 0, MenuY1 = 0, MenuX2 = 0, MenuY2 = 0;
  Byte ItemCount = 0;
  std::array<std::string, kMaxMenuItems> ItemTexts;
  Byte Selection = 0;  // item under the selection bar
  Byte Top = 0;        // first item of the page shown
  bool operator==(const WindowSlot&) const = default;
};

// Frame characters by role (code page 437).
struct FrameCharSet {
  Byte TopLeft = ' ', TopRight = ' ', BottomLeft = ' ', BottomRight = ' ';
  Byte Side = ' ';          // vertical sides
  Byte Edge = ' ';          // top and bottom edges
  Byte Divider = ' ';       // divider line
  Byte DividerLeft = ' ';   // divider end at the left side
  Byte DividerRight = ' ';  // divider end at the right side
  bool operator==(const FrameCharSet&) const = default;
};

struct WindowState {
  std::array<WindowSlot, kWindowSlots> WindowTable;
  // Number of the slot in use (0 at start).
  Byte CurrentWindow = kBaseWindow;
  // Some window was recorded since start.
  bool AnyWindowOpened = false;
  // Characters of the frame style chosen last.
  FrameCharSet FrameChars;
  bool operator==(const WindowState&) const = default;
};
extern WindowState windowState;

// The slot CurrentWindow names.
WindowSlot& CurrentSlot();

// Bytes allocated for the save buffer of a window (x1, y1)-(x2, y2):
// (y2 - y1 + 2) x (x2 - x1 + 3) x 2, in 16-bit arithmetic.
Word SaveBufferSize(const Rect& r);

// Start-up: slot 0 is the whole screen, slots 1-9 free; installs ExitWindows.
void InitWindows();
// Exit step: restores the screen under window 1 and the base level.
void ExitWindows();

// Framed window with shadow in TextAttr; becomes current, viewport is the
// rectangle, cursor hidden at window-relative (4, 2). "Window Overflow"
// and exit code 1 when nine windows are open.
void OpenWindow(const Rect& r, Frame style);
// Saves and records like OpenWindow but neither clears, frames nor shadows.
void OpenPanel(const Rect& r);
// OpenWindow plus divider lines on rows 3 and Height - 2; cursor to (4, 4).
void OpenTitledWindow(const Rect& r, Frame style);
// Restores the cells under the current window, frees the slot and makes the
// slot below it current (the base level restores the start-up TextAttr).
void CloseWindow();
// Makes open slot n current without drawing; TextAttr unchanged.
void GotoWindow(Byte n);
// Records the rectangle in slot CurrentWindow and makes it the viewport.
void SetWindow(const Rect& r, WindowKind kind);
// Stores the console cursor as the current slot's window-relative cursor.
void RememberCursor();
// CurrentWindow := the lowest free slot 1-9.
void FindFreeWindow();

// Frame on the border cells of the rectangle in TextAttr.
void DrawFrame(const Rect& r, Frame style);
// DrawFrame plus divider lines on rows y1 + 2 and y2 - 2.
void DrawDividedFrame(const Rect& r, Frame style);
// Loads FrameChars for the style; a value outside the four leaves them.
void SetFrameChars(Frame style);
// Darkens one cell of color text memory, read through the BIOS.
void ShadowCell(Byte x, Byte y);

// Writes the message and a line break, waits 3 s, ends with exit code 1.
[[noreturn]] void WindowFailure(std::string_view message);

}  // namespace ui
