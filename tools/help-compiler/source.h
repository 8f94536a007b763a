// The help source read into pages, and its links (private to the compiler).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/help-compiler/help_compiler.h"

namespace helpc {

struct BodyLine {
  std::string text;  // code page 437, links still marked
  int sourceLine = 0;
};

struct SourcePage {
  int number = 0;
  int sourceLine = 0;  // of its @page line
  std::string title;   // code page 437
  int prev = 0, next = 0;
  int prevLine = 0, nextLine = 0;  // source lines of @prev and @next
  bool popup = false;
  std::vector<BodyLine> body;
};

// The pages of the source in the order given; problems of form are added.
std::vector<SourcePage> ReadSource(std::string_view source, std::vector<Problem>& problems);

// One link of a body line: its text, where that starts in the line with the
// marks taken out and in the line as written (both 0-based), and its target.
struct Link {
  std::string text;
  std::size_t plainColumn = 0;
  std::size_t markedColumn = 0;
  int target = 0;
};

struct ParsedLine {
  std::string plain;  // the text with the marks taken out
  std::vector<Link> links;
};

// The links of a line written [text|N]; a message when a mark is malformed.
ParsedLine ParseLinks(std::string_view line, std::optional<std::string>& error);

}  // namespace helpc
