#include "host/render/presenter.h"

#include "pc/video.h"

namespace host::render {
namespace {

constexpr std::uint32_t kWhitePixel = 0xFFFFFF;

Blink BlinkOf(const ScreenState& screen) { return {screen.cursorShown, HasBlinkingCells(screen)}; }

bool SameScene(const Scene& a, const Scene& b) {
  return a.negative == b.negative && SameScreen(a.screen, b.screen) &&
         BlinkOf(a.screen).Same(a.phases, b.phases);
}

void Invert(ScreenImage& image) {
  for (auto& px : image.pixels) px ^= kWhitePixel;
}

}  // namespace

bool FrameDue(const Presenter& p, std::int64_t now) { return now >= p.nextFrame; }

Presented DrawScene(Presenter& p, const Scene& scene, std::int64_t now, ScreenImage& picture,
                    ScreenImage& whole) {
  Presented r;
  if (p.valid && SameScene(scene, p.shown)) return r;
  // Blinking text that changed phase, and a flash, change pixels all over.
  bool textBlinked = BlinkOf(scene.screen).text && scene.phases.textOff != p.shown.phases.textOff;
  bool flash = scene.negative || p.shown.negative;
  std::optional<PixelBox> area;
  if (p.valid && !textBlinked && !flash) {
    area = UpdatePicture(p.shown.screen, scene.screen, scene.phases, picture);
  }
  if (area) {
    r.drawn = Drawn::kCells;
    r.box = *area;
  } else {
    RenderScreen(scene.screen, scene.phases, whole);
    if (scene.negative) Invert(whole);
    r.drawn = Drawn::kWhole;
    r.box = PixelBox{0, 0, whole.width, whole.height};
  }
  // A change that shows nothing (a cell written as it was) costs no frame.
  if (r.box.x0 < r.box.x1 && r.box.y0 < r.box.y1) p.nextFrame = now + kFrameMicros;
  p.shown = scene;
  p.valid = true;
  return r;
}

bool ScreenNews(const ScreenPresenter& s, std::int64_t now) {
  const Scene& shown = s.presenter.shown;
  return !s.presenter.valid || pc::VideoStamp() != s.stamp ||
         !s.blink.Same(PhasesAt(shown.screen.adapter, now), shown.phases);
}

std::int64_t NextScreenBlink(const ScreenPresenter& s, std::int64_t now) {
  if (!s.presenter.valid) return kNever;
  pc::Adapter adapter = s.presenter.shown.screen.adapter;
  return NextBlinkChange(adapter, s.blink, PhasesAt(adapter, now), now, kNever);
}

Presented PresentScreen(ScreenPresenter& s, std::int64_t now, ScreenImage& picture,
                        ScreenImage& whole, std::int64_t& next, bool force) {
  if (!force && !ScreenNews(s, now)) {
    next = NextScreenBlink(s, now);
    return {};
  }
  if (!force && !FrameDue(s.presenter, now)) {
    next = s.presenter.nextFrame;
    return {Drawn::kNothing, {}, true};
  }
  s.stamp = pc::VideoStamp();
  Scene scene;
  scene.screen = CaptureScreen();
  scene.phases = PhasesAt(scene.screen.adapter, now);
  Presented r = DrawScene(s.presenter, scene, now, picture, whole);
  s.blink = BlinkOf(scene.screen);
  next = NextScreenBlink(s, now);
  return r;
}

}  // namespace host::render
