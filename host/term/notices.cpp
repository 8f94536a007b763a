/*
 * Builds the notices, the title and the resize sequence as strings and writes nothing itself; no
 * state is kept between calls.
 */
#include "host/term/notices.h"

#include <algorithm>

#include "host/common/typeahead.h"

namespace host::term {
namespace {

constexpr std::string_view kTitleSeparator = ": ";
constexpr std::string_view kNoticeSeparator = " | ";

// Takes rows first but prints columns first: Size(25, 80) gives "80x25".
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
         " (this one is " + Size(rows, columns) + "): please make it larger.";
}

std::string TitleWith(std::string_view program, std::string_view sizeNotice,
                      std::string_view shiftNotice) {
  std::string title(program);
  std::string_view separator = kTitleSeparator;
  // The separator changes after the first notice shown: "P: a | b" with both, "P: b" with the
  // second alone, "P" with none.
  for (std::string_view notice : {sizeNotice, shiftNotice}) {
    if (notice.empty()) continue;
    title += separator;
    title += notice;
    separator = kNoticeSeparator;
  }
  return title;
}

std::string GrowRequest(int needRows, int needColumns, int rows, int columns) {
  constexpr std::string_view kResizeWindow = "\x1b[8;";  // CSI 8 ; rows ; columns t
  // Each dimension takes its own maximum: needing 25 rows and 80 columns where there are 20 and
  // 100 asks for 25;100, so the width is not cut.
  return std::string(kResizeWindow) + std::to_string(std::max(needRows, rows)) + ";" +
         std::to_string(std::max(needColumns, columns)) + "t";
}

}  // namespace host::term
