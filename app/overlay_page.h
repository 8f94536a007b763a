// The overlay page served to browser sources (made from data/overlay.html).
#pragma once
#include <string_view>

namespace app {
extern const std::string_view kOverlayPage;
}
