// Bringing a picture up to date, as every pixel front end does it (the
// window, the web page, the audience's board): a new picture only when
// there is something new to show (the cells, the blink phases, a flash of
// the whole picture), at most once a frame, drawn in parts where only
// parts changed and whole otherwise.
#pragma once
#include <cstdint>
#include <limits>
#include <optional>

#include "host/render/cells.h"
#include "host/render/look.h"
#include "host/render/render.h"

namespace host::render {

inline constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kFrameMicros = 16667;  // at most 60 pictures a second

enum class Drawn : std::uint8_t {
  kNothing,  // the picture stays as it was
  kParts,    // box: the pixels of the picture drawn again in place
  kWhole,    // the picture drawn anew, whole
};

struct Presented {
  Drawn drawn = Drawn::kNothing;
  PixelBox box;
  // A new face waits for the frame's end: look again then.
  bool deferred = false;
};

// The face of a picture last drawn (whatever a picture is made of: the
// screen's cells, a board's fields), whether it was drawn in negative (a
// flash of the whole picture), and when the next picture may go.
template <class Face>
struct Presenter {
  Face shown{};
  bool negative = false;
  bool valid = false;  // nothing was drawn yet
  std::int64_t nextFrame = 0;
};

// Whether a face that differs may be drawn now; otherwise it waits for
// p.nextFrame.
template <class Face>
bool FrameDue(const Presenter<Face>& p, std::int64_t now) {
  return now >= p.nextFrame;
}

// Draws face where it differs from the one shown: in parts where only
// parts changed (parts(before, after) draws them in place and returns the
// pixels drawn, or nothing where they cannot be drawn in parts), else whole
// (whole(face, negative) returns the pixels drawn); whole too at the first
// picture, where asked (wholeAsked: a new size) and where the flash begins
// or ends. A face that shows what is shown draws nothing, and a picture
// that changed no pixel costs no frame.
template <class Face, class Parts, class Whole>
Presented DrawFace(Presenter<Face>& p, const Face& face, bool negative, bool wholeAsked,
                   std::int64_t now, Parts parts, Whole whole) {
  Presented r;
  bool same = p.valid && !wholeAsked && negative == p.negative && face == p.shown;
  if (same) return r;
  std::optional<PixelBox> area;
  if (p.valid && !wholeAsked && !negative && !p.negative) area = parts(p.shown, face);
  if (area) {
    r.drawn = Drawn::kParts;
    r.box = *area;
  } else {
    r.drawn = Drawn::kWhole;
    r.box = whole(face, negative);
  }
  if (r.box.x0 < r.box.x1 && r.box.y0 < r.box.y1) p.nextFrame = now + kFrameMicros;
  p.shown = face;
  p.negative = negative;
  p.valid = true;
  return r;
}

// The picture in negative, every color its complement.
void Invert(ScreenImage& image);

// The PC's screen as a picture shows it: the cells with their blink phases.
struct Scene {
  ScreenState screen;
  BlinkPhases phases;
  Blink blink;  // the phases this screen has
  // The same picture: the same screen at the phases it has.
  friend bool operator==(const Scene& a, const Scene& b) {
    return SameScreen(a.screen, b.screen) && a.blink.Same(a.phases, b.phases);
  }
};

// The emulated PC's screen, looked at in O(1) while it stays as shown.
struct ScreenPresenter {
  Presenter<Scene> presenter;
  std::uint64_t stamp = 0;  // pc::VideoStamp() of the screen shown
};

// Brings the picture of the PC's screen up to date: cell by cell into
// picture (the picture of the screen shown), or whole into `whole` (which
// may be picture itself). force: whatever the frame. next gets when to look again: the frame's end
// where a change waits for it, else the next blink change (kNever: none).
Presented PresentScreen(ScreenPresenter& s, std::int64_t now, ScreenImage& picture,
                        ScreenImage& whole, std::int64_t& next, bool force = false);

// Whether the PC's screen may show something other than what s showed at
// now: a new video stamp or another blink phase. O(1).
bool ScreenNews(const ScreenPresenter& s, std::int64_t now);

// When the shown screen's blink phases next change after now (kNever: it
// has no blinking phase).
std::int64_t NextScreenBlink(const ScreenPresenter& s, std::int64_t now);

}  // namespace host::render
