// The terminal's input parser: any bytes give the same events whether they
// come whole, a byte at a time or in two pieces; what waits for more bytes
// stays short, and the escape timeout leaves nothing waiting outside a
// paste.
//
// The first byte picks the parser's settings, the second where the two
// pieces are cut; the rest is what the terminal sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/term/input.h"

namespace {

namespace term = host::term;

constexpr std::size_t kMaxInput = 4096;
// An unfinished sequence longer than this is dropped (the parser's own
// bound), plus the longest UTF-8 character.
constexpr std::size_t kMaxPending = 64 + 4;

bool Same(const std::vector<term::InputEvent>& a, const std::vector<term::InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto& x = a[i];
    const auto& y = b[i];
    if (x.kind != y.kind || x.key.ascii != y.key.ascii || x.key.scan != y.key.scan ||
        x.mask != y.mask || x.bits != y.bits || x.pasted != y.pasted)
      return false;
  }
  return true;
}

term::InputParser Parser(std::uint8_t settings) {
  term::InputParser p;
  p.lineFeedIsEnter = (settings & 1) != 0;
  p.metaAsAlt = (settings & 2) != 0;
  return p;
}

void Parse(term::InputParser& p, std::string_view bytes, std::vector<term::InputEvent>& out) {
  term::ParseInput(p, bytes, out);
  if (p.pending.size() > kMaxPending) std::abort();
}

// Parses bytes in pieces (each cut an end of one), then lets the escape
// timeout pass.
std::vector<term::InputEvent> Events(std::uint8_t settings, std::string_view bytes,
                                     const std::vector<std::size_t>& cuts) {
  term::InputParser p = Parser(settings);
  std::vector<term::InputEvent> out;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    Parse(p, bytes.substr(from, cut - from), out);
    from = cut;
  }
  Parse(p, bytes.substr(from), out);
  term::FlushInput(p, out);
  if (!p.inPaste && term::InputPending(p)) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > kMaxInput) return 0;
  const std::uint8_t settings = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto whole = Events(settings, bytes, {});
  std::vector<std::size_t> each;
  for (std::size_t i = 1; i < bytes.size(); ++i) each.push_back(i);
  if (!Same(whole, Events(settings, bytes, each))) std::abort();
  const std::size_t cut = data[1] % (bytes.size() + 1);
  if (!Same(whole, Events(settings, bytes, {cut}))) std::abort();
  return 0;
}
