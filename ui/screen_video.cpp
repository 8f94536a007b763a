// MoveVideo: block copies between ordinary and video memory, synchronised
// with the display retrace on color memory of a pre-EGA adapter.
//
// The emulated PC runs no interrupt handlers of the programs, so the
// interrupt masking around each word access has no state to keep here; the
// order of status reads and accesses is what matters and is kept exactly.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "pc/every_tick.h"
#include "ui/screen.h"

namespace ui {
namespace {

std::span<const Byte> ResolveSource(const FarAddr& a) {
  if (a.segment == 0) return a.memory;
  return pc::ReadVideoMemory(a.segment);
}

std::span<Byte> ResolveDest(const FarAddr& a) {
  if (a.segment == 0) return a.memory;
  return pc::VideoMemory(a.segment);
}

std::size_t Available(std::span<const Byte> mem, std::size_t offset) {
  return offset < mem.size() ? mem.size() - offset : 0;
}

// The EGA information service answers (changes BL) on EGA and VGA.
bool EgaBiosPresent() {
  pc::Regs r;
  r.ah = pc::bios::kAlternateSelect;
  r.bl = pc::bios::kEgaInfo;
  pc::Int10(r);
  return r.bl != pc::bios::kEgaInfo;
}

bool StatusHas(Byte bit) { return (pc::InPort(pc::kStatusPort) & bit) != 0; }

// Waits for the start of a retrace: a vertical retrace in progress is used
// at once; a horizontal one already under way is not.
void WaitForRetrace() {
  for (;;) {
    if (StatusHas(pc::kStatusVertical)) return;
    if (StatusHas(pc::kStatusRetrace)) continue;
    while (!StatusHas(pc::kStatusRetrace)) {
    }
    return;
  }
}

// Copies upward, byte by byte; overlapping ranges behave as that order gives
// (a destination just above its source repeats the leading bytes). Where
// that order cannot matter the copy is one block move.
void PlainCopy(const Byte* from, Byte* to, std::size_t n) {
  std::less<const Byte*> below;
  if (!below(from, to) || !below(to, from + n)) {
    std::memmove(to, from, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}

// One access unit (a word, or a last odd byte) per retrace wait.
void SyncedCopy(const Byte* from, Byte* to, std::size_t n, bool waitRead, bool waitWrite) {
  std::size_t i = 0;
  while (i < n) {
    std::size_t unit = std::min<std::size_t>(kBytesPerCell, n - i);
    std::array<Byte, kBytesPerCell> word{};
    if (waitRead) WaitForRetrace();
    for (std::size_t k = 0; k < unit; ++k) word[k] = from[i + k];
    if (waitWrite) WaitForRetrace();
    for (std::size_t k = 0; k < unit; ++k) to[i + k] = word[k];
    i += unit;
  }
}

}  // namespace

QV_EVERY_TICK void MoveVideo(FarAddr source, FarAddr dest, Word count) {
  std::span<const Byte> src = ResolveSource(source);
  std::span<Byte> dst = ResolveDest(dest);
  std::size_t n = std::min({static_cast<std::size_t>(count), Available(src, source.offset),
                            Available(dst, dest.offset)});
  if (n == 0) return;
  const Byte* from = src.data() + source.offset;
  Byte* to = dst.data() + dest.offset;
  bool srcColor = source.segment == pc::kColorSegment;
  bool dstColor = dest.segment == pc::kColorSegment;
  if (EgaBiosPresent() || (!srcColor && !dstColor)) {
    PlainCopy(from, to, n);
    return;
  }
  SyncedCopy(from, to, n, srcColor, dstColor);
}

}  // namespace ui
