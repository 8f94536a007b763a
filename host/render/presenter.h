// Bringing a picture of a screen up to date, as every pixel front end does
// it: a new picture only when there is something new to show (the cells,
// the blink phases, a whole-picture flash), at most once a frame, drawn cell
// by cell where only cells changed and whole otherwise.
#pragma once
#include <cstdint>
#include <limits>

#include "host/render/cells.h"
#include "host/render/look.h"
#include "host/render/render.h"

namespace host::render {

inline constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kFrameMicros = 16667;  // at most 60 pictures a second

// What a picture shows: the cells, their blink phases, and whether it is
// drawn in negative (a flash of the whole picture).
struct Scene {
  ScreenState screen;
  BlinkPhases phases;
  bool negative = false;
};

// The scene last drawn, and when the next picture may go.
struct Presenter {
  Scene shown;
  bool valid = false;  // nothing was drawn yet
  std::int64_t nextFrame = 0;
};

enum class Drawn : std::uint8_t {
  kNothing,  // the picture stays as it was
  kCells,    // box: the pixels of `picture` drawn again in place
  kWhole,    // `whole` holds the new picture, drawn anew
};

struct Presented {
  Drawn drawn = Drawn::kNothing;
  PixelBox box;
  // A new scene waits for the frame's end: look again then.
  bool deferred = false;
};

// Whether a scene that differs is due now; otherwise it waits for
// p.nextFrame.
bool FrameDue(const Presenter& p, std::int64_t now);

// Draws scene where it differs from the one shown: cell by cell into
// picture (the picture of the shown scene) where only cells changed, else
// whole into `whole` (which may be picture itself). A scene that shows what
// is shown draws nothing and costs no frame.
Presented DrawScene(Presenter& p, const Scene& scene, std::int64_t now, ScreenImage& picture,
                    ScreenImage& whole);

// The emulated PC's screen, looked at in O(1) while it stays as shown.
struct ScreenPresenter {
  Presenter presenter;
  std::uint64_t stamp = 0;  // pc::VideoStamp() of the screen shown
  Blink blink;              // the phases the shown screen has
};

// Brings the picture of the PC's screen up to date (force: draw whole,
// whatever the frame). next gets when to look again: the frame's end where
// a change waits for it, else the next blink change (kNever: none).
Presented PresentScreen(ScreenPresenter& s, std::int64_t now, ScreenImage& picture,
                        ScreenImage& whole, std::int64_t& next, bool force = false);

// Whether the PC's screen may show something other than what s showed at
// now: a new video stamp or another blink phase. O(1).
bool ScreenNews(const ScreenPresenter& s, std::int64_t now);

// When the shown screen's blink phases next change after now (kNever: it
// has no blinking phase).
std::int64_t NextScreenBlink(const ScreenPresenter& s, std::int64_t now);

}  // namespace host::render
