/*
 * Builds the strings with which the terminal front end speaks to the user outside the program's
 * screen. The functions keep no state and write nothing themselves: the caller sends the result. A
 * finished notice is plain text, and an empty one stands for no notice when a title is joined.
 */
#include "host/term/notices.h"

#include <algorithm>

#include "host/common/typeahead.h"

namespace host::term {
namespace {

constexpr std::string_view kTitleSeparator = ": ";
constexpr std::string_view kNoticeSeparator = " | ";

// Takes rows first but prints columns first: Size(25, 80) gives 80x25.
std::string Size(int rows, int columns) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

}  // namespace

std::string ShiftNotice() {
  return std::string("This terminal does not report held Shift keys: score with ") + kHomeTapKey +
         " (home) and " + kVisitorsTapKey +
         " (visitors), with Ctrl to take a point away; start the clock with Enter or keypad +.";
}

std::string SizeNotice(std::string_view program, int needRows, int needColumns, int rows,
                       int columns) {
  return std::string(program) + " needs a terminal of " + Size(needRows, needColumns) +
         " (this one is " + Size(rows, columns) +
         "): make its window larger, or start it at that size (xterm -geometry " +
         Size(needRows, needColumns) + ").";
}

// With no notice kept the result equals program, which NoticeTitle tests for to leave the title to
// the terminal.
std::string TitleWith(std::string_view program, std::initializer_list<std::string_view> notices) {
  std::string title(program);
  std::string_view separator = kTitleSeparator;
  for (std::string_view notice : notices) {
    if (notice.empty()) continue;
    title += separator;
    title += notice;
    separator = kNoticeSeparator;
  }
  return title;
}

std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  const std::size_t room = static_cast<std::size_t>(std::max(width, 1));
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    // A word longer than room fails this test too, so the cutting below starts with an empty line:
    // at width 5, "ab abcdefg" gives "ab", "abcde", "fg".
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      lines.push_back(std::move(line));
      line.clear();
    }
    // A word longer than a line is cut where the line ends.
    while (word.size() > room) {
      lines.emplace_back(word.substr(0, room));
      word.remove_prefix(room);
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Each dimension takes its larger value: 25 by 80 wanted on a terminal of 20 by 100 asks for
// 25;100.
std::string GrowRequest(int needRows, int needColumns, int rows, int columns) {
  constexpr std::string_view kResizeWindow = "\x1b[8;";  // CSI 8 ; rows ; columns t
  return std::string(kResizeWindow) + std::to_string(std::max(needRows, rows)) + ";" +
         std::to_string(std::max(needColumns, columns)) + "t";
}

}  // namespace host::term
