/*
 * Turns CP437 bytes into UTF-8 appended to out, in one of two ways chosen by LineText::terminal.
 * For a terminal, characters are converted and passed on at once; otherwise they edit a line held
 * in LineText, which goes out at a line feed. EndLineText must follow the last text, or a plain
 * line without a line feed is lost.
 */
#include "host/term/lineout.h"

#include "host/common/cp437.h"

namespace host::term {
namespace {

constexpr char kBell = 7;
constexpr char kBackspace = 8;
constexpr char kLineFeed = 10;
constexpr char kReturn = 13;

// The bell is left out: the speaker rings the terminal's bell already.
bool IsControl(char c) { return c == kBackspace || c == kLineFeed || c == kReturn; }

void FlushLine(LineText& t, std::string& out) {
  std::size_t end = t.line.find_last_not_of(U' ');
  // A blank line has no last non-space, so npos becomes length 0 and just the line feed goes out.
  std::u32string_view kept(t.line.data(), end == std::u32string::npos ? 0 : end + 1);
  for (char32_t cp : kept) AppendUtf8(out, cp);
  out += kLineFeed;
  t.line.clear();
  t.column = 0;
}

// Plain lines: carriage return, backspace and overwriting act on the line.
void AddPlain(LineText& t, char c, std::string& out) {
  switch (c) {
    case kBell: return;
    case kBackspace:
      if (t.column > 0) --t.column;
      return;
    case kReturn: t.column = 0; return;
    case kLineFeed: FlushLine(t, out); return;
    default: break;
  }
  char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(c));
  if (t.column < t.line.size()) {
    // "AB", a return and "C" leave "CB": the return moves the column but erases nothing.
    t.line[t.column] = cp;
  } else {
    t.line.append(t.column - t.line.size(), U' ');
    t.line += cp;
  }
  ++t.column;
}

}  // namespace

void AddLineText(LineText& t, std::string_view text, std::string& out) {
  for (char c : text) {
    if (!t.terminal) {
      AddPlain(t, c, out);
    } else if (c == kBell) {
      continue;
    } else if (IsControl(c)) {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
    }
    // The bell's continue skips this, so a bell after a line feed does not cause an extra line
    // end.
    t.open = c != kLineFeed;
  }
}

void EndLineText(LineText& t, std::string& out) {
  if (t.terminal) {
    if (t.open) out += kLineFeed;
  } else if (t.line.find_first_not_of(U' ') != std::u32string::npos) {
    FlushLine(t, out);
  }
  t.open = false;
  t.line.clear();
  t.column = 0;
}

}  // namespace host::term
