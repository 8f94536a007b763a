// The page record, read byte by byte.
#include "help/record.h"

#include <algorithm>

namespace help {
namespace {

// Reads forward through a record's bytes; past the end it reads zeros and
// remembers that it ran short.
struct Walker {
  std::span<const Byte> bytes;
  std::size_t pos = 0;
  bool whole = true;

  // pos stops at the end however often this is called, so it never passes bytes.size().
  Byte Take() {
    if (pos >= bytes.size()) {
      whole = false;
      return 0;
    }
    return bytes[pos++];
  }
  Word TakeWord() {
    // Two statements fix the order, low byte first: 34 12 gives 0x1234. Within one expression the
    // two calls could run in either order.
    const Byte low = Take();
    const Byte high = Take();
    return static_cast<Word>(low | (high << 8));
  }
  // Up to n bytes as text, of which the first `keep` are kept.
  std::string TakeText(std::size_t n, std::size_t keep) {
    const std::size_t available = std::min(n, bytes.size() - std::min(pos, bytes.size()));
    if (available < n) whole = false;
    const std::size_t kept = std::min(available, keep);
    std::string s(reinterpret_cast<const char*>(bytes.data() + pos), kept);
    // Steps over the dropped characters too: a length of 50 keeps 40 but moves on by 50, so the
    // next length byte is found.
    pos += available;
    return s;
  }
};

}  // namespace

bool ParseHelpRecord(std::span<const Byte> bytes, HelpPage& page) {
  page = HelpPage{};
  Walker w{bytes};
  bool withinLimits = true;
  for (std::string& line : page.Lines) {
    const Byte length = w.Take();
    if (length > kLineMax) withinLimits = false;
    line = w.TakeText(length, kLineMax);
  }
  page.PrevPage = w.TakeWord();
  page.NextPage = w.TakeWord();
  const Byte count = w.Take();
  if (count > kMaxLinks) withinLimits = false;
  const std::size_t links = std::min<std::size_t>(count, kMaxLinks);
  // Only whole entries count.
  for (std::size_t i = 0;
       i < links && bytes.size() - std::min(w.pos, bytes.size()) >= kLinkEntrySize; ++i) {
    HelpLink& link = page.Links[i];
    link.Column = w.Take();
    link.Line = w.Take();
    link.Length = w.Take();
    link.Reserved = w.Take();
    link.Target = w.TakeWord();
    page.LinkCount = static_cast<Byte>(i + 1);
  }
  // With a count of 5 and 20 bytes left, the loop reads three entries and leaves LinkCount at 3.
  // No read overran, so the shortage has to be noted here.
  if (page.LinkCount < links) w.whole = false;
  return w.whole && withinLimits;
}

std::int32_t IndexEntry(std::span<const Byte, kIndexEntrySize> entry) {
  // Built unsigned so that the top byte can shift into the sign bit: 90 01 00 00 gives 400, and FF
  // FF FF FF gives -1, which RecordLength refuses.
  const std::uint32_t value =
      static_cast<std::uint32_t>(entry[0]) | static_cast<std::uint32_t>(entry[1]) << 8 |
      static_cast<std::uint32_t>(entry[2]) << 16 | static_cast<std::uint32_t>(entry[3]) << 24;
  return static_cast<std::int32_t>(value);
}

std::optional<std::size_t> RecordLength(std::int32_t offset, std::uint32_t fileSize) {
  if (offset < 0 || static_cast<std::uint32_t>(offset) >= fileSize) return std::nullopt;
  // Offset 1000 gives 200 in a file of 1200 bytes and 618 in one of 5000.
  return std::min<std::size_t>(fileSize - static_cast<std::uint32_t>(offset), kRecordMax);
}

}  // namespace help
