// Help files built byte by byte for the tests, independent of the compiler.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "help/record.h"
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

inline void PutWord(std::string& s, Word w) {
  s += static_cast<char>(w & 0xFF);
  s += static_cast<char>(w >> 8);
}

inline void PutLong(std::string& s, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(u >> (8 * i));
}

inline std::string Record(const Page& p) {
  std::string s;
  for (std::size_t i = 0; i < help::kPageLines; ++i) {
    const std::string line = i < p.lines.size() ? p.lines[i] : "";
    s += static_cast<char>(line.size());
    s += line;
  }
  PutWord(s, p.prev);
  PutWord(s, p.next);
  s += static_cast<char>(p.links.size());
  for (const HelpLink& l : p.links) {
    s += static_cast<char>(l.Column);
    s += static_cast<char>(l.Line);
    s += static_cast<char>(l.Length);
    s += static_cast<char>(l.Reserved);
    PutWord(s, l.Target);
  }
  return s;
}

// Index and records, records in page order after the index; pages not given
// point at offset 0.
inline std::string File(const std::map<int, Page>& pages) {
  std::string s(help::kIndexSize, '\0');
  for (const auto& [number, page] : pages) {
    PutLong(s, static_cast<std::size_t>(number - 1) * 4, static_cast<std::int32_t>(s.size()));
    s += Record(page);
  }
  return s;
}

// Body line n (1-14) of a page, padded as the windows show it.
inline std::string Shown(const std::string& text) { return ui::PadRight(text, 40, ' '); }

}  // namespace helptest
