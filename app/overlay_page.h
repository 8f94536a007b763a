// The overlay page served to browser sources (made from data/overlay.html),
// the full-window board for a TV (data/display.html) with the PC font it
// writes in (a TrueType file), and the scoring pad (data/pad.html with
// data/pads.js).
#pragma once
#include <string_view>

namespace app {
extern const std::string_view kOverlayPage;
extern const std::string_view kDisplayPage;
extern const std::string_view kPadPage;
extern const std::string_view kPadsScript;
extern const std::string_view kDisplayFont;
}  // namespace app
