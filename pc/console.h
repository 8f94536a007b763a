// The console text layer: viewport, relative cursor, writing with TextAttr.
#pragma once
#include <string_view>

#include "pc/types.h"

namespace pc::con {

// Current attribute of every console write (start-up: 0x07).
extern Byte TextAttr;

// Viewport in absolute 1-based coordinates. Invalid rectangles are ignored.
// The cursor moves to the viewport's (1,1).
void Window(int x1, int y1, int x2, int y2);
struct Rect {
  int x1, y1, x2, y2;
};
Rect Viewport();

// Cursor relative to the viewport; positions outside it are ignored.
void GotoXY(int x, int y);
int WhereX();
int WhereY();

// Writes at the cursor with TextAttr, wrapping at the right edge and
// scrolling at the bottom. Handles 7 (bell), 8 (backspace), 10 (line feed)
// and 13 (carriage return).
void Write(std::string_view text);
void WriteLn(std::string_view text = {});
void ClrScr();
void ClrEol();

// TextColor: above 15 becomes its low nibble plus blink; TextBackground
// takes its value modulo 8.
void TextColor(Byte color);
void TextBackground(Byte color);

// Mode word of the current text mode (kFont8x8 flag included).
Word LastMode();
// Sets a text mode; the viewport becomes the whole screen.
void TextMode(Word modeWord);

// Blocking key read: an extended key gives 0, then its scan code.
char ReadKey();
bool KeyPressed();

// Settings made at start-up (Ctrl-Break ignored, direct video, snow
// suppression). Kept as flags; they change nothing here.
extern bool CheckBreak;
extern bool DirectVideo;
extern bool CheckSnow;

}  // namespace pc::con
