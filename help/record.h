// The help file's layout and the page record read from it. A help file is a
// 400-byte index of 100 little-endian signed 32-bit offsets (entry k for
// page k + 1) followed by page records: 15 lines (a length byte, then the
// characters), previous and next page (16-bit), a link count and 6 bytes a
// link (column, body line, length, reserved, target page).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pc/types.h"

namespace help {

using pc::Byte;
using pc::Word;

inline constexpr std::size_t kPageLines = 15;  // line 1 the title, 2-15 the body
inline constexpr std::size_t kBodyLines = kPageLines - 1;
inline constexpr std::size_t kLineMax = 40;
inline constexpr std::size_t kMaxLinks = 100;
inline constexpr Word kFirstPage = 1;
inline constexpr Word kLastPage = 100;
inline constexpr std::size_t kIndexEntrySize = 4;
inline constexpr std::size_t kIndexSize = kLastPage * kIndexEntrySize;  // 400
inline constexpr std::size_t kLinkEntrySize = 6;
// The most a record may take; the reader never looks further from a
// record's offset.
inline constexpr std::size_t kRecordMax = 618;

struct HelpLink {
  Byte Column = 0;    // 1-based position of the link's first character
  Byte Line = 0;      // body line 1-14 (page line 2-15)
  Byte Length = 0;    // characters
  Byte Reserved = 0;  // never read
  Word Target = 0;    // page the link leads to
  bool operator==(const HelpLink&) const = default;
};

struct HelpPage {
  std::array<std::string, kPageLines> Lines{};  // each at most 40 characters
  Word PrevPage = 0;                            // 0: none
  Word NextPage = 0;                            // 0: none
  Byte LinkCount = 0;                           // at most 100
  std::array<HelpLink, kMaxLinks> Links{};
  bool operator==(const HelpPage&) const = default;
};

// Fills page (zeroed first) from the bytes of a record, walking them from
// the first: a line longer than 40 keeps its first 40 characters, a link
// count above 100 keeps 100 links, and a record cut short leaves the rest
// zero. Never reads past the end of bytes. Returns false when the bytes end
// before the record does or a limit was met.
bool ParseHelpRecord(std::span<const Byte> bytes, HelpPage& page);

// The signed 32-bit offset of an index entry (4 bytes, low byte first).
std::int32_t IndexEntry(std::span<const Byte, kIndexEntrySize> entry);
// Where in the index page `number` (1-100) has its entry.
constexpr std::size_t IndexEntryOffset(Word number) {
  return static_cast<std::size_t>(number - 1) * kIndexEntrySize;
}

// How many bytes of a record at `offset` a file of `fileSize` bytes holds
// (at most 618); none when the offset lies before the start or at or past
// the end of the file.
std::optional<std::size_t> RecordLength(std::int32_t offset, std::uint32_t fileSize);

}  // namespace help
