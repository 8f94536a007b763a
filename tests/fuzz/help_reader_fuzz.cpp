// Fuzz target: the help reader over an arbitrary help file. Every page is
// looked up as the reader does (through the index, or entry by entry in a
// file too short for one), its record read into a buffer of just the bytes
// the file holds, walked into a page record, and its lines taken apart by
// the field help popup's link parser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "forms/field_help.h"
#include "help/record.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

void ReadPage(std::span<const std::uint8_t> file, help::Word number) {
  const std::size_t at = help::IndexEntryOffset(number);
  if (at + help::kIndexEntrySize > file.size()) return;
  const std::int32_t offset = help::IndexEntry(file.subspan(at).first<help::kIndexEntrySize>());
  const auto length = help::RecordLength(offset, static_cast<std::uint32_t>(file.size()));
  if (!length) return;
  Check(*length <= help::kRecordMax);
  const auto start = file.begin() + offset;
  const std::vector<std::uint8_t> record(start, start + static_cast<std::ptrdiff_t>(*length));
  help::HelpPage page;
  help::ParseHelpRecord(record, page);
  Check(page.LinkCount <= help::kMaxLinks);
  std::vector<forms::InlineLink> links;
  for (std::size_t j = 0; j < help::kPageLines; ++j) {
    Check(page.Lines[j].size() <= help::kLineMax);
    const std::string shown =
        forms::TakeInlineLinks(page.Lines[j], static_cast<pc::Byte>(j + 2), links);
    Check(shown.size() <= page.Lines[j].size());
  }
  Check(links.size() <= forms::kPopupLinks);
  for (const auto& link : links) Check(link.Text.size() <= forms::kLinkTextMax);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  for (help::Word n = help::kFirstPage; n <= help::kLastPage; ++n) ReadPage(file, n);
  return 0;
}
