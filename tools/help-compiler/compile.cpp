// Checking the pages and writing the help file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

#include "help/record.h"
#include "tools/help-compiler/help_compiler.h"
#include "tools/help-compiler/source.h"

namespace helpc {
namespace {

constexpr std::size_t kPopupLinks = 30;     // links the field help popup lists
constexpr std::size_t kPopupLinkText = 20;  // characters it highlights

// Pages the source does not give point at this one.
constexpr std::string_view kMissingTitle = "Help";
constexpr std::string_view kMissingText = "There is no help on this topic.";

// Collects problems and carries on, so one run reports as many as it can. Both members are
// references: the vector, the map and the pages it points to must outlive the checker.
struct Checker {
  std::vector<Problem>& problems;
  const std::map<int, const SourcePage*>& byNumber;

  // A page or pageLine of 0 means that the problem has no such place; Describe then leaves it out.
  void Add(int sourceLine, int page, int pageLine, std::string message) {
    problems.push_back({sourceLine, page, pageLine, std::move(message)});
  }

  void CheckLength(const SourcePage& p, int sourceLine, int pageLine, std::size_t length) {
    if (length > help::kLineMax) {
      Add(sourceLine, p.number, pageLine,
          "line is " + std::to_string(length) + " characters long, at most 40");
    }
  }

  // A link to a page that is not given is a problem, even though the index would lead such a page
  // to the no-help text.
  void CheckLink(const SourcePage& p, const BodyLine& b, int pageLine, const Link& link) {
    if (!byNumber.contains(link.target)) {
      Add(b.sourceLine, p.number, pageLine,
          "link to page " + std::to_string(link.target) + ", which the source does not give");
    }
    if (p.popup && link.text.size() > kPopupLinkText) {
      Add(b.sourceLine, p.number, pageLine,
          "link text \"" + link.text + "\" is longer than the popup's 20 characters");
    }
  }

  // The neighbours: a next page is the one numbered one higher, which leads
  // back; a previous page exists.
  void CheckNeighbours(const SourcePage& p) {
    // 0 means no next page. The tests go from the number to existence to the way back, and report
    // the first that fails. For page 5, next 7 fails the first, an absent 6 the second, and a page
    // 6 with prev 4 the third, which is reported at page 6.
    if (p.next != 0) {
      const int expected = p.number + 1;
      auto it = byNumber.find(p.next);
      if (p.next != expected) {
        Add(p.nextLine, p.number, 0,
            "next page " + std::to_string(p.next) +
                ": a page continues on the page numbered "
                "one higher, " +
                std::to_string(expected));
      } else if (it == byNumber.end()) {
        Add(p.nextLine, p.number, 0,
            "next page " + std::to_string(p.next) + " is not in the source");
      } else if (it->second->prev != p.number) {
        Add(it->second->sourceLine, p.next, 0,
            "page " + std::to_string(p.next) + " continues page " + std::to_string(p.number) +
                " and needs @prev " + std::to_string(p.number));
      }
    }
    // A previous page need only exist; the match of both directions is checked from the page that
    // names a next one.
    if (p.prev != 0 && !byNumber.contains(p.prev)) {
      Add(p.prevLine, p.number, 0,
          "previous page " + std::to_string(p.prev) + " is not in the source");
    }
  }

  // Turns a source page into its stored form and checks it on the way. Text and links that are too
  // long or too many are reported and then cut, so the result still fits the byte fields that
  // EncodeRecord writes.
  FilePage Build(const SourcePage& p) {
    FilePage page;
    page.prev = p.prev;
    page.next = p.next;
    if (p.title.find('[') != std::string::npos) {
      Add(p.sourceLine, p.number, 1, "links belong in body lines, not the title");
    }
    CheckLength(p, p.sourceLine, 1, p.title.size());
    page.lines[0] = p.title.substr(0, help::kLineMax);
    std::size_t popupLinks = 0;
    for (std::size_t i = 0; i < p.body.size(); ++i) {
      const BodyLine& b = p.body[i];
      const int pageLine = static_cast<int>(i) + 2;
      // Equality rather than >= reports the excess once, at the first line too many. Later lines
      // still have their links checked.
      if (i == help::kBodyLines) {
        Add(b.sourceLine, p.number, pageLine, "more than 14 body lines (15 lines a page)");
      }
      std::optional<std::string> error;
      const ParsedLine parsed = ParseLinks(b.text, error);
      if (error) Add(b.sourceLine, p.number, pageLine, *error);
      // Popup pages keep the link marks in their text, the others store it without them. The
      // length check and the link columns must use the same form.
      const std::string& stored = p.popup ? b.text : parsed.plain;
      CheckLength(p, b.sourceLine, pageLine, stored.size());
      for (const Link& link : parsed.links) {
        CheckLink(p, b, pageLine, link);
        // The count rises for popup pages only, and the test for exactly 31 gives one report per
        // page.
        if (p.popup && ++popupLinks == kPopupLinks + 1) {
          Add(b.sourceLine, p.number, pageLine, "more than 30 links; the popup shows 30");
        }
        // Stored columns count from 1. Column and length are capped at 255 so that a huge value
        // does not wrap round in its byte.
        const std::size_t column = (p.popup ? link.markedColumn : link.plainColumn) + 1;
        page.links.push_back({static_cast<help::Byte>(std::min<std::size_t>(column, 255)),
                              static_cast<help::Byte>(i + 1),
                              static_cast<help::Byte>(std::min<std::size_t>(link.text.size(), 255)),
                              0, static_cast<help::Word>(link.target)});
      }
      // Keeps the index within the title and 14 body lines; i + 1 is also the Line number stored
      // in the links above.
      if (i < help::kBodyLines) page.lines[i + 1] = stored.substr(0, help::kLineMax);
    }
    if (page.links.size() > help::kMaxLinks) {
      Add(p.sourceLine, p.number, 0, "more than 100 links");
      page.links.resize(help::kMaxLinks);
    }
    CheckNeighbours(p);
    return page;
  }
};

// Low byte first: 0x0123 is written as 23 01.
void PutWord(std::string& s, int w) {
  s += static_cast<char>(w & 0xFF);
  s += static_cast<char>((w >> 8) & 0xFF);
}

}  // namespace

// Each line is a length byte and its text; then come the previous and next page, a link count byte
// and 6 bytes per link. Lines and links must number and measure under 256, which Build ensures.
std::string EncodeRecord(const FilePage& page) {
  std::string s;
  for (const std::string& line : page.lines) {
    s += static_cast<char>(line.size());
    s += line;
  }
  PutWord(s, page.prev);
  PutWord(s, page.next);
  s += static_cast<char>(page.links.size());
  for (const help::HelpLink& l : page.links) {
    s += static_cast<char>(l.Column);
    s += static_cast<char>(l.Line);
    s += static_cast<char>(l.Length);
    s += static_cast<char>(l.Reserved);
    PutWord(s, l.Target);
  }
  return s;
}

// Writes the offset low byte first into the index at the front of the file, which must already
// have its full size.
void PutIndexEntry(std::string& file, int page, std::uint32_t offset) {
  const std::size_t at = help::IndexEntryOffset(static_cast<help::Word>(page));
  for (std::size_t i = 0; i < help::kIndexEntrySize; ++i) {
    file[at + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  }
}

// Reads the source, then checks and encodes each page behind a reserved index. Every index entry
// holds an offset from the start of the file. The file is returned only when there are no problems
// at all.
Compiled CompileHelp(std::string_view source) {
  Compiled out;
  const std::vector<SourcePage> pages = ReadSource(source, out.problems);
  std::map<int, const SourcePage*> byNumber;
  for (const SourcePage& p : pages) {
    // Pages numbered 0 are left out, and emplace keeps the first of two pages with the same
    // number. The pointers stay valid because the vector is const.
    if (p.number != 0) byNumber.emplace(p.number, &p);
  }
  if (byNumber.empty() && out.problems.empty()) out.problems.push_back({0, 0, 0, "no pages"});
  Checker checker{out.problems, byNumber};
  std::string file(help::kIndexSize, '\0');
  // The map runs in number order, so records are laid out by page number whatever their order in
  // the source.
  for (const auto& [number, page] : byNumber) {
    const std::string record = EncodeRecord(checker.Build(*page));
    // The line limits do not imply this one: 15 full lines take 15 x 41 = 615 bytes, and the page
    // numbers and link count bring that to 620.
    if (record.size() > help::kRecordMax) {
      out.problems.push_back({page->sourceLine, number, 0,
                              "page takes " + std::to_string(record.size()) +
                                  " bytes, at most 618: shorten it or its links"});
    }
    PutIndexEntry(file, number, static_cast<std::uint32_t>(file.size()));
    file += record;
  }
  FilePage missing;
  missing.lines[0] = kMissingTitle;
  missing.lines[2] = kMissingText;
  // Taken before the record is appended: all pages not given share this one offset, where the
  // record goes if any of them needs it.
  const std::size_t missingAt = file.size();
  bool anyMissing = false;
  for (int n = help::kFirstPage; n <= help::kLastPage; ++n) {
    if (!byNumber.contains(n)) {
      PutIndexEntry(file, n, static_cast<std::uint32_t>(missingAt));
      anyMissing = true;
    }
  }
  if (anyMissing) file += EncodeRecord(missing);
  // Checks run by page number, so the sort puts problems back in source order. It is stable, so
  // those on one line keep the order they were found in.
  std::stable_sort(out.problems.begin(), out.problems.end(),
                   [](const Problem& a, const Problem& b) { return a.sourceLine < b.sourceLine; });
  if (out.problems.empty()) out.file = std::move(file);
  return out;
}

std::string Describe(std::string_view sourceName, const Problem& p) {
  std::string s(sourceName);
  if (p.sourceLine != 0) {
    s += ':';
    s += std::to_string(p.sourceLine);
  }
  s += ": ";
  if (p.page != 0) {
    s += "page " + std::to_string(p.page);
    if (p.pageLine != 0) s += ", line " + std::to_string(p.pageLine);
    s += ": ";
  }
  return s + p.message;
}

}  // namespace helpc
