// What the terminal front end tells the user apart from the program's
// screen: lines before the full screen starts, and the window title.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace host::term {

// Held Shift keys cannot be seen here: how to score and start the clock.
std::string ShiftNotice();
// The terminal is smaller than the screen: the size the program needs.
std::string SizeNotice(std::string_view program, int needRows, int needColumns, int rows,
                       int columns);
// The window title: the program's name, then each notice given (empty ones
// left out), most urgent first.
std::string TitleWith(std::string_view program, std::initializer_list<std::string_view> notices);
// The text in lines of at most width characters, broken between words.
std::vector<std::string> WrapWords(std::string_view text, int width);
// The control sequence that asks the terminal to grow to at least
// rows x columns (it never asks for less than it has).
std::string GrowRequest(int needRows, int needColumns, int rows, int columns);

}  // namespace host::term
