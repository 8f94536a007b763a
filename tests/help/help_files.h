// Help files for the tests: any pages, links and neighbours, written by the
// help compiler's own record writer, and a way to damage their index.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "help/record.h"
#include "tools/help-compiler/help_compiler.h"
#include "ui/strings.h"

namespace helptest {

using help::Byte;
using help::HelpLink;
using help::Word;

struct Page {
  Page() = default;
  Page(std::vector<std::string> l, Word p = 0, Word n = 0, std::vector<HelpLink> k = {})
      : lines(std::move(l)), prev(p), next(n), links(std::move(k)) {}
  std::vector<std::string> lines;  // title first; missing lines are empty
  Word prev = 0, next = 0;
  std::vector<HelpLink> links;
};

inline void PutLong(std::string& s, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(u >> (8 * i));
}

inline std::string Record(const Page& p) {
  helpc::FilePage page;
  for (std::size_t i = 0; i < help::kPageLines && i < p.lines.size(); ++i)
    page.lines[i] = p.lines[i];
  page.prev = p.prev;
  page.next = p.next;
  page.links = p.links;
  return helpc::EncodeRecord(page);
}

// Index and records, records in page order after the index; pages not given
// point at offset 0.
inline std::string File(const std::map<int, Page>& pages) {
  std::string s(help::kIndexSize, '\0');
  for (const auto& [number, page] : pages) {
    helpc::PutIndexEntry(s, number, static_cast<std::uint32_t>(s.size()));
    s += Record(page);
  }
  return s;
}

// Body line n (1-14) of a page, padded as the windows show it.
inline std::string Shown(const std::string& text) { return ui::PadRight(text, 40, ' '); }

}  // namespace helptest
