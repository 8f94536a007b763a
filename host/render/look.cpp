/*
 * Works out the colours of a text cell from its attribute byte, and the blink phases from the
 * time. The phases are a pure function of adapter and time, so no timer state is kept; the search
 * for the next change simply samples that function ahead and narrows down the moment it flips.
 */
#include "host/render/look.h"

#include "pc/every_tick.h"

namespace host::render {
namespace {

// Monochrome display levels.
constexpr std::uint32_t kMonoBlack = 0x000000;
constexpr std::uint32_t kMonoNormal = 0xAAAAAA;
constexpr std::uint32_t kMonoIntense = 0xFFFFFF;

// Attribute byte fields.
constexpr std::uint8_t kAttrForeground = 0x0F;
constexpr std::uint8_t kAttrIntense = 0x08;
constexpr int kAttrBackgroundShift = 4;
constexpr std::uint8_t kAttrBackground = 0x07;  // after the shift

constexpr std::uint8_t kMonoUnderlineColor = 1;
constexpr std::uint8_t kMonoReverseBackground = 7;
constexpr std::uint8_t kLowColor = 0x07;

// Frame periods in microseconds: 50 Hz on the monochrome monitor, about
// 60 Hz on the color ones of CGA and EGA, 70 Hz in the 400-line modes.
constexpr std::int64_t kFrameMonitorMono = 20'072;
constexpr std::int64_t kFrameCga = 16'688;
constexpr std::int64_t kFrameEga = 16'683;
constexpr std::int64_t kFrame400Lines = 14'268;

constexpr std::int64_t kCursorFrames = 8;
constexpr std::int64_t kTextBlinkFrames = 16;

std::int64_t FramePeriod(pc::Adapter adapter) {
  switch (adapter) {
    case pc::Adapter::kMda:
    case pc::Adapter::kEgaMono: return kFrameMonitorMono;
    case pc::Adapter::kCga: return kFrameCga;
    case pc::Adapter::kEgaColor: return kFrameEga;
    default: return kFrame400Lines;
  }
}

// The intensity bit is left out of fg, so 0x78 is reversed just like 0x70, and 0x08 is as blank as
// 0x00. Other backgrounds show as black; 0x09 gives intense underlined text.
CellLook MonoLook(std::uint8_t attr) {
  std::uint8_t fg = attr & kLowColor;
  std::uint8_t bg = (attr >> kAttrBackgroundShift) & kAttrBackground;
  bool intense = (attr & kAttrIntense) != 0;
  if (fg == 0 && bg == 0) return {kMonoBlack, kMonoBlack, false};
  if (fg == 0 && bg == kMonoReverseBackground) return {kMonoBlack, kMonoNormal, false};
  return {intense ? kMonoIntense : kMonoNormal, kMonoBlack, fg == kMonoUnderlineColor};
}

}  // namespace

CellLook LookOf(std::uint8_t attr, bool monochrome, bool blinkOff) {
  CellLook look = monochrome
                      ? MonoLook(attr)
                      : CellLook{kPalette[attr & kAttrForeground],
                                 kPalette[(attr >> kAttrBackgroundShift) & kAttrBackground], false};
  // The blink bit never reaches the background colour, as the mask drops it: 0x9F has background
  // 1, not 9.
  if (blinkOff && (attr & kAttrBlink)) {
    look.foreground = look.background;
  }
  return look;
}

QV_EVERY_TICK BlinkPhases PhasesAt(pc::Adapter adapter, std::int64_t micros) {
  // Times before zero count as zero, where the cursor is on and the text shown. With a frame of
  // 14,268 the time 120,000 is in frame 8: the cursor is off, the text still shown.
  std::int64_t frame = (micros < 0 ? 0 : micros) / FramePeriod(adapter);
  return {(frame / kTextBlinkFrames) % 2 == 1, (frame / kCursorFrames) % 2 == 0};
}

namespace {
constexpr std::int64_t kBlinkHorizonMicros = 2000000;
// Must stay shorter than the shortest phase, 8 frames of 14,268 or 114,144 microseconds, or the
// search could step over a whole phase. The horizon in turn exceeds the longest, 16 frames of
// 20,072.
constexpr std::int64_t kBlinkStepMicros = 5000;
}  // namespace

QV_EVERY_TICK std::int64_t NextBlinkChange(pc::Adapter adapter, const Blink& blink,
                                           const BlinkPhases& phases, std::int64_t now,
                                           std::int64_t never) {
  if (!blink.cursor && !blink.text) return never;
  std::int64_t same = now;
  for (std::int64_t t = now + kBlinkStepMicros; t <= now + kBlinkHorizonMicros;
       t += kBlinkStepMicros) {
    if (!blink.Same(PhasesAt(adapter, t), phases)) {
      // Halves the gap between same, which still has the old phases, and t, which has new ones.
      // For a cursor alone from time 0 at 14,268 a frame, the gap 110,000 to 115,000 closes on
      // 114,144.
      while (t - same > 1) {  // the first microsecond of the new phase
        std::int64_t mid = same + (t - same) / 2;
        (blink.Same(PhasesAt(adapter, mid), phases) ? same : t) = mid;
      }
      return t;
    }
    same = t;
  }
  return now + kBlinkHorizonMicros;
}

}  // namespace host::render
