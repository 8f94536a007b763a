// The text a line program writes: straight to a terminal, or as plain lines
// where standard output is a file or pipe.
#pragma once
#include <string>
#include <string_view>

namespace host::term {

struct LineText {
  bool terminal = false;  // a terminal shows control characters itself
  std::u32string line;    // plain lines: the line being written
  std::size_t column = 0;
  bool open = false;  // something since the last line end
};

// Appends the output for a CP437 text the program wrote.
void AddLineText(LineText& t, std::string_view text, std::string& out);
// Appends the end of the last line when it has none.
void EndLineText(LineText& t, std::string& out);

}  // namespace host::term
