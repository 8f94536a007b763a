// The help compiler: reads the readable help source and writes the help
// file, after checking every page.
//
// Source format (UTF-8; characters must exist in the PC code page):
//   # comment                 a comment line; empty lines are ignored
//   @page N Title             starts page N (1-100) with its title line
//   @prev N, @next N          previous and next page (0 or absent: none);
//                             a next page is always the page numbered one
//                             higher, and that page leads back
//   @popup                    the page is shown by the field help popup:
//                             its links stay in the text as [text|N]
//   | text                    a body line (at most 14); "|" alone is empty
// A link is written [text|N] inside one body line. On other pages the
// compiler takes the marks out and lists the link in the page's link table;
// on popup pages the marks stay and the link is listed too.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "help/record.h"

namespace helpc {

struct Problem {
  int sourceLine = 0;  // line of the source, 0 for the source as a whole
  int page = 0;        // page number, 0 when none
  int pageLine = 0;    // line of the page (1 the title, 2-15 the body), 0 for none
  std::string message;
};

struct Compiled {
  std::vector<Problem> problems;  // empty when the file is good
  std::string file;               // the help file's bytes
};

Compiled CompileHelp(std::string_view source);

// A page as it goes into the file.
struct FilePage {
  std::array<std::string, help::kPageLines> lines{};  // the title first
  int prev = 0, next = 0;
  std::vector<help::HelpLink> links;
};

// The bytes of one page record, as CompileHelp writes them.
std::string EncodeRecord(const FilePage& page);
// Points the index entry of page (1-100) in file at offset.
void PutIndexEntry(std::string& file, int page, std::uint32_t offset);

// "NAME:LINE: page P, line L: message".
std::string Describe(std::string_view sourceName, const Problem& p);

}  // namespace helpc
