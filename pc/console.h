// The console text layer: viewport, relative cursor, writing with TextAttr.
#pragma once
#include <string_view>

#include "pc/types.h"
#include "pc/video.h"

namespace pc::con {

struct ConsoleState {
  // Current attribute of every console write (start-up: the attribute at
  // the cursor).
  Byte TextAttr = kNormalAttr;
  // Settings made at start-up (Ctrl-Break ignored, direct video, snow
  // suppression). Kept as flags; they change nothing here.
  bool BreakChecked = true;
  bool WritesToVideo = true;
  bool SnowSuppressed = false;
  // The console's own: the viewport (0-based absolute, inclusive), the
  // attribute found at start, and the scan code an extended key still owes
  // ReadKeyChar.
  int x1 = 0, y1 = 0, x2 = kColumns - 1, y2 = kStandardRows - 1;
  Byte normAttr = kNormalAttr;
  Byte pendingScan = 0;
  bool scanPending = false;
  bool operator==(const ConsoleState&) const = default;
};
extern ConsoleState consoleState;

// Viewport in absolute 1-based coordinates. Invalid rectangles are ignored.
// The cursor moves to the viewport's (1,1).
void SetViewport(int x1, int y1, int x2, int y2);
struct Rect {
  int x1, y1, x2, y2;
};
Rect Viewport();

// Cursor relative to the viewport; positions outside it are ignored.
void PlaceCursor(int x, int y);
int CursorColumn();
int CursorRow();

// Writes at the cursor with TextAttr, wrapping at the right edge and
// scrolling at the bottom. Handles 7 (bell), 8 (backspace), 10 (line feed)
// and 13 (carriage return).
void Write(std::string_view text);
void WriteLn(std::string_view text = {});
void ClearViewport();
void ClearToLineEnd();

// SetForeground: above 15 becomes its low nibble plus blink; SetBackground
// takes its value modulo 8.
void SetForeground(Byte color);
void SetBackground(Byte color);

// Mode word of the current text mode (kEightLineFont flag included).
Word CurrentTextMode();
// Sets a text mode; the viewport becomes the whole screen.
void SetTextMode(Word modeWord);

// Blocking key read: an extended key gives 0, then its scan code.
char ReadKeyChar();
bool KeyWaiting();

}  // namespace pc::con
