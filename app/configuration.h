// The configuration screen: a one-page form over a copy of the option
// record; the settings take effect when it closes and are saved when any
// value changed.
#pragma once
#include <array>

#include "forms/field.h"

namespace app {

inline constexpr std::size_t kOptionFieldCount = 7;
// The form's rows, in order: sensitivity, decrement clock, monochrome,
// 43/50 lines, tenths, visitor name, home name.
extern const std::array<forms::FieldDef, kOptionFieldCount> OptionTable;

// Main-menu choice 2. Entered and left with the main menu current; after a
// change of the 43/50-line option the menu and title bar are drawn anew.
void EditConfiguration();

}  // namespace app
