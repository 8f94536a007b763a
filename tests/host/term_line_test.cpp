/*
 * Sends a program's writes through one LineText, which carries the unfinished line from one
 * AddLineText call to the next, until EndLineText closes the last line. That is how a "\r" and a
 * "\n" in separate writes make one line end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/term/lineout.h"

namespace host::term {
namespace {

struct Case {
  const char* name;
  bool terminal;
  std::vector<std::string> writes;
  std::string out;  // including the end of the program
};

TEST(TermLine, ProgramTextAsLines) {
  // Without a terminal, "\b" and "\r" only move the write position, and later text overwrites:
  // "abc\rX" gives "Xbc". A terminal gets these controls unchanged.
  const std::vector<Case> cases = {
      {"lines", false, {"Name?\r\n", "Ann", "\r\n"}, "Name?\nAnn\n"},
      {"cr and lf apart", false, {"a\r", "\nb"}, "a\nb\n"},
      {"erased progress", false, {"Loading...", "\b\b\b\b\b\b\b\b\b\b", "          ", "\b\b"}, ""},
      {"overwrite after cr", false, {"abc\rX"}, "Xbc\n"},
      {"backspace then text", false, {"ab\bc\n"}, "ac\n"},
      {"code page glyphs", false, {"\xB0\xC9 \x01\n"}, "\u2591\u2554 \u263A\n"},
      {"bell dropped", false, {"a\ab\n"}, "ab\n"},
      {"trailing blanks trimmed", false, {"ok   \r\n"}, "ok\n"},
      {"terminal gets controls", true, {"Load\b\b", "\r\n", "x\xB0"}, "Load\b\b\r\nx\u2591\n"},
      {"terminal line ended", true, {"done\r\n"}, "done\r\n"},
      {"terminal bell left to the speaker", true, {"a\ab\r\n"}, "ab\r\n"},
  };
  for (const auto& c : cases) {
    LineText t;
    t.terminal = c.terminal;
    std::string out;
    for (const auto& w : c.writes) AddLineText(t, w, out);
    EndLineText(t, out);
    EXPECT_EQ(out, c.out) << c.name;
  }
}

}  // namespace
}  // namespace host::term
