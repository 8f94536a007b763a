// The wall's page (data/wall.html), built into the program.
#pragma once
#include <string_view>

namespace wall {

extern const std::string_view kWallPage;

}  // namespace wall
