// The names of the emulated display adapters, as options and addresses
// give them.
#pragma once
#include <optional>
#include <string_view>

#include "pc/types.h"

namespace host {

// The names, space-separated, for messages.
inline constexpr std::string_view kAdapterNames =
    "mda cga ega ega-mono vga vga-mono mcga mcga-mono";

// The adapter of a name (exact, lower case); none for another name.
std::optional<pc::Adapter> AdapterNamed(std::string_view name);

}  // namespace host
