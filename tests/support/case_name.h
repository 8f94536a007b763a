// Names for the cases of parameterised suites, so that each case runs and
// is listed under a name of its own (gtest takes letters, digits and '_').
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pc/types.h"

namespace qvtest {

// The words of text run together, each begun with a capital; '_' stays,
// every other character is left out: "Ctrl-L x" gives "CtrlLX".
std::string CaseName(std::string_view text);
// Every character kept apart: letters and digits as they are, the others
// spelled out ("Space", "Dollar", ...), "Empty" for no text: " 42" gives
// "Space42".
std::string Spelled(std::string_view text);
// A number: "12", "Minus4".
std::string Number(long long n);
// "Mda", "Cga", "EgaMono", "Ega", "VgaMono", "Vga", "McgaMono", "Mcga".
std::string AdapterName(pc::Adapter adapter);

// A name generator for INSTANTIATE_TEST_SUITE_P: name(param), made fit.
template <class F>
auto NamedBy(F name) {
  return [name](const auto& info) { return CaseName(name(info.param)); };
}
// The case's own name field.
inline constexpr auto kByName = [](const auto& info) { return CaseName(info.param.name); };

}  // namespace qvtest
