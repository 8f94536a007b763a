// Splitting a text file into lines for the viewer.
#include "viewer/viewer.h"

namespace viewer {
namespace {

constexpr char kTab = '\t';
constexpr char kReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfText = 26;  // Ctrl-Z

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  // True while a line has begun but not ended, so "a" and "a\n" both give one line and "a\n\n"
  // gives two.
  bool open = false;
  for (char c : text) {
    if (c == kEndOfText) break;
    if (c == kLineFeed) {
      if (!line.empty() && line.back() == kReturn) line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      continue;
    }
    open = true;
    if (c == kTab) {
      // Fills up to the next tab stop; at a stop already, a full kTabWidth is added.
      line.append(kTabWidth - line.size() % kTabWidth, ' ');
    } else {
      line += c;
    }
  }
  if (open) {
    if (!line.empty() && line.back() == kReturn) line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace viewer
