/*
 * Decides whether the emulated screen needs drawing, and draws it in part or whole. A cheap check
 * of the video stamp and the visible blink phases comes first, then the frame limit, and only then
 * is the screen captured. Each path sets next, the time at which to look again.
 */
#include "host/render/presenter.h"

#include "pc/every_tick.h"
#include "pc/video.h"

namespace host::render {
namespace {

constexpr std::uint32_t kWhitePixel = 0xFFFFFF;

Blink BlinkOf(const ScreenState& screen) { return {screen.cursorShown, HasBlinkingCells(screen)}; }

}  // namespace

void Invert(ScreenImage& image) {
  // Flips the 24 colour bits, so a second call restores the picture.
  for (auto& px : image.pixels) px ^= kWhitePixel;
}

QV_EVERY_TICK bool ScreenNews(const ScreenPresenter& s, std::int64_t now) {
  const Scene& shown = s.presenter.shown;
  return !s.presenter.valid || pc::VideoStamp() != s.stamp ||
         !shown.blink.Same(PhasesAt(shown.screen.adapter, now), shown.phases);
}

std::int64_t NextScreenBlink(const ScreenPresenter& s, std::int64_t now) {
  if (!s.presenter.valid) return kNever;
  pc::Adapter adapter = s.presenter.shown.screen.adapter;
  return NextBlinkChange(adapter, s.presenter.shown.blink, PhasesAt(adapter, now), now, kNever);
}

QV_EVERY_TICK Presented PresentScreen(ScreenPresenter& s, std::int64_t now, ScreenImage& picture,
                                      ScreenImage& whole, std::int64_t& next, bool force) {
  if (!force && !ScreenNews(s, now)) {
    next = NextScreenBlink(s, now);
    return {};
  }
  if (!force && !FrameDue(s.presenter, now)) {
    // The stamp is left as it was, so the change still counts as news when the frame is due.
    next = s.presenter.nextFrame;
    return {Drawn::kNothing, {}, true};
  }
  // Read before the capture, so a later change to the screen still differs from it.
  s.stamp = pc::VideoStamp();
  Scene scene;
  scene.screen = CaptureScreen();
  scene.phases = PhasesAt(scene.screen.adapter, now);
  scene.blink = BlinkOf(scene.screen);
  auto parts = [&](const Scene& before, const Scene& after) -> std::optional<PixelBox> {
    // Blinking text that changed phase changes pixels all over.
    if (after.blink.text && after.phases.textOff != before.phases.textOff) return std::nullopt;
    // Changes picture in place, while drawWhole below fills the separate image whole.
    return UpdatePicture(before.screen, after.screen, after.phases, picture);
  };
  auto drawWhole = [&](const Scene& after, bool) {
    RenderScreen(after.screen, after.phases, whole);
    return PixelBox{0, 0, whole.width, whole.height};
  };
  Presented r = DrawFace(s.presenter, scene, false, false, now, parts, drawWhole);
  next = NextScreenBlink(s, now);
  return r;
}

}  // namespace host::render
