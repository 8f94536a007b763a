// The text-file viewer: shows one code page 437 text file in a framed
// window, moved with the arrows, PgUp, PgDn, Home and End; Esc leaves.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pc/types.h"

namespace viewer {

using pc::Byte;
using pc::Word;

inline constexpr std::size_t kMaxFileBytes = 256 * 1024;  // more is not shown
inline constexpr std::size_t kTabWidth = 8;

struct ViewerState {
  std::string FileName;
  std::vector<std::string> Lines;
  bool Cut = false;      // the file was longer than kMaxFileBytes
  std::size_t Top = 0;   // first line shown
  std::size_t Left = 0;  // first column shown
  bool operator==(const ViewerState&) const = default;
};
extern ViewerState viewerState;

// The program's entry: the file named by the first parameter.
void RunViewer();

// Text as lines: CR LF or LF ends a line, Ctrl-Z ends the text, tabs
// become blanks up to the next tab stop.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace viewer
