// The overlay page served to browser sources (made from data/overlay.html),
// and the full-window board for a TV (data/display.html).
#pragma once
#include <string_view>

namespace app {
extern const std::string_view kOverlayPage;
extern const std::string_view kDisplayPage;
}  // namespace app
