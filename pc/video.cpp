#include "pc/video.h"

#include <array>

#include "pc/every_tick.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr Byte kBlank = 0x20;
constexpr int kFont8Lines = 8;
constexpr int kFont14Lines = 14;
constexpr int kFont16Lines = 16;
constexpr Byte kScanLineBits = 0x1F;

// Equipment list: initial video mode in bits 4-5.
constexpr Word kEquipBase = 0x0001;  // a diskette drive
// EGA information: 256 KiB of memory.
constexpr Byte kEgaMemory256k = 0x03;
// Port 3DAh: one retrace in every kRetracePeriod reads.
constexpr unsigned kRetracePeriod = 3;
constexpr Byte kNoAdapterPort = 0xFF;

struct Video {
  std::array<Byte, kVideoBytes> mono{};
  std::array<Byte, kVideoBytes> color{};
  Word mode = kModeText80Color;
  int rows = kStandardRows;
  CursorState cursor;
  unsigned portReads = 0;
  bool lastRetrace = false;
  unsigned long waits = 0;
  std::uint64_t stamp = 0;  // see VideoStamp
};
Video video;

Adapter Kind() { return Config().adapter; }
bool IsEga(Adapter a) { return a == Adapter::kEgaMono || a == Adapter::kEgaColor; }
bool IsVga(Adapter a) { return a == Adapter::kVgaMono || a == Adapter::kVgaColor; }
bool IsMcga(Adapter a) { return a == Adapter::kMcgaMono || a == Adapter::kMcgaColor; }

std::span<Byte> Displayed() { return VideoMemory(DisplayedSegment()); }
std::span<Byte> Memory(Word segment) {
  if (segment == kMonoSegment) return video.mono;
  if (segment == kColorSegment) return video.color;
  return {};
}

void MoveCursor(Byte row, Byte column) {
  if (video.cursor.row == row && video.cursor.column == column) return;
  video.cursor.row = row;
  video.cursor.column = column;
  ++video.stamp;
}

void ShapeCursor(Byte startLine, Byte endLine) {
  if (video.cursor.startLine == startLine && video.cursor.endLine == endLine) return;
  video.cursor.startLine = startLine;
  video.cursor.endLine = endLine;
  ++video.stamp;
}

void ClearDisplayed() {
  auto mem = Displayed();
  for (std::size_t i = 0; i + 1 < mem.size(); i += kCellBytes) {
    mem[i] = kBlank;
    mem[i + 1] = kNormalAttr;
  }
}

bool ModeFits(Byte mode) {
  if (IsMonochrome(Kind())) return mode == kModeText80Mono;
  return mode == kModeText80Gray || mode == kModeText80Color;
}

CursorState DefaultCursor(Byte mode) {
  CursorState c;
  if (mode == kModeText80Mono) {
    c.startLine = kMonoCursorStart;
    c.endLine = kMonoCursorEnd;
  }
  return c;
}

void DisplayCombination(Regs& r) {
  Adapter a = Kind();
  if (!IsVga(a) && !IsMcga(a)) return;
  r.al = bios::kDisplayCombination;
  r.bh = 0;
  switch (a) {
    case Adapter::kVgaMono: r.bl = bios::kDccVgaMono; break;
    case Adapter::kVgaColor: r.bl = bios::kDccVgaColor; break;
    case Adapter::kMcgaMono: r.bl = bios::kDccMcgaMono; break;
    default: r.bl = bios::kDccMcgaColor; break;
  }
}

void EgaInformation(Regs& r) {
  Adapter a = Kind();
  if (r.bl != bios::kEgaInfo || (!IsEga(a) && !IsVga(a))) return;
  r.bh = IsMonochrome(a) ? 1 : 0;
  r.bl = kEgaMemory256k;
  r.ch = 0;
  r.cl = 0x09;  // switch setting of an enhanced color display
}

void ReadCell(Regs& r) {
  const auto& c = video.cursor;
  std::size_t at = CellAt(c.column, c.row);
  auto mem = ReadVideoMemory(DisplayedSegment());
  if (at + 1 >= mem.size()) {
    r.al = kBlank;
    r.ah = kNormalAttr;
    return;
  }
  r.al = mem[at];
  r.ah = mem[at + 1];
}

}  // namespace

void PowerOnVideo() {
  std::uint64_t stamp = video.stamp;
  video = Video{};          // both memories zero
  video.stamp = stamp + 1;  // a new machine is a new screen to every front end
  SetMode(IsMonochrome(Kind()) ? kModeText80Mono : kModeText80Color);
}

std::span<Byte> VideoMemory(Word segment) {
  if (segment == DisplayedSegment()) ++video.stamp;
  return Memory(segment);
}

std::span<const Byte> ReadVideoMemory(Word segment) { return Memory(segment); }

QV_EVERY_TICK std::uint64_t VideoStamp() { return video.stamp; }

Word DisplayedSegment() { return IsMonochrome(Kind()) ? kMonoSegment : kColorSegment; }

Word CurrentMode() { return video.mode; }
int ScreenRows() { return video.rows; }

void SetMode(Word modeWord) {
  Byte mode = static_cast<Byte>(modeWord & kModeNumberBits);
  if (!ModeFits(mode)) return;
  // The 8x8 font gives 43 rows on the EGA's 350 lines and 50 on the VGA's
  // 400, monochrome mode 7 included; the other kinds have no loadable font.
  int rows = kStandardRows;
  if (modeWord & kEightLineFont) {
    if (IsEga(Kind())) rows = kRowsEga8x8;
    if (IsVga(Kind())) rows = kRowsVga8x8;
  }
  video.mode = rows > kStandardRows ? static_cast<Word>(mode | kEightLineFont) : mode;
  video.rows = rows;
  video.cursor = DefaultCursor(mode);
  ClearDisplayed();  // a change of the displayed memory: stamped
}

CursorState Cursor() { return video.cursor; }

int CharacterHeight() {
  Adapter a = Kind();
  if (a == Adapter::kCga || video.rows > kStandardRows) return kFont8Lines;
  if (a == Adapter::kMda || IsEga(a)) return kFont14Lines;
  return kFont16Lines;
}

// Shown when not switched off, on the screen, and lighting a scan line of
// the cell: a start past the font's last line lights none; a start above
// the end wraps round the cell on MDA and CGA and lights none later.
bool CursorShown() {
  const auto& c = video.cursor;
  if ((c.startLine & kCursorHidden) != 0 || c.row >= video.rows || c.column >= kColumns) {
    return false;
  }
  int start = c.startLine & kScanLineBits, end = c.endLine & kScanLineBits;
  if (start > end) return Kind() == Adapter::kMda || Kind() == Adapter::kCga;
  return start < CharacterHeight();
}

QV_EVERY_TICK void Int10(Regs& r) {
  switch (r.ah) {
    case bios::kSetMode: SetMode(r.al); break;
    case bios::kSetCursorShape: ShapeCursor(r.ch, r.cl); break;
    case bios::kSetCursorPos: MoveCursor(r.dh, r.dl); break;
    case bios::kGetCursorPos:
      r.dh = video.cursor.row;
      r.dl = video.cursor.column;
      r.ch = video.cursor.startLine;
      r.cl = video.cursor.endLine;
      break;
    case bios::kReadCell: ReadCell(r); break;
    case bios::kGetMode:
      r.al = static_cast<Byte>(video.mode & kModeNumberBits);
      r.ah = kColumns;
      r.bh = 0;
      break;
    case bios::kAlternateSelect: EgaInformation(r); break;
    case bios::kDisplayCombination:
      if (r.al == 0) DisplayCombination(r);
      break;
    default: break;
  }
}

// A monochrome display reports 80 x 25 monochrome whatever the adapter: the
// EGA and VGA BIOS keep these bits in step with the display they drive.
Word Int11() {
  Word video = IsMonochrome(Kind()) ? kEquipVideoMono80 : kEquipVideoColor80;
  return kEquipBase | static_cast<Word>(video << kEquipVideoShift);
}

Byte InPort(Word port) {
  if (port != kStatusPort || IsMonochrome(Kind())) return kNoAdapterPort;
  bool retrace = video.portReads++ % kRetracePeriod == kRetracePeriod - 1;
  if (retrace && !video.lastRetrace) ++video.waits;
  video.lastRetrace = retrace;
  return retrace ? kStatusRetrace : 0;
}

unsigned long RetraceWaits() { return video.waits; }
void ResetRetraceWaits() { video.waits = 0; }

}  // namespace pc
