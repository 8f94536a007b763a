// The option file the on-air tests play with: sound off, sensitivity 3,
// palette 1, LIONS at home and TIGERS visiting, and the option bits given
// (tenths shown unless told otherwise).
#pragma once
#include <string>

#include "app/options.h"

namespace qvtest {

inline std::string TeamOptionFile(pc::Byte bits = 1 << app::kOptTenths) {
  app::OptionBytes r{};
  r[app::kOptionBitsOffset] = bits;
  r[app::kSensitivityOffset] = 3;
  r[app::kPaletteOffset] = 1;
  auto name = [&](std::size_t at, const std::string& text) {
    r[at] = static_cast<pc::Byte>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) r[at + 1 + i] = static_cast<pc::Byte>(text[i]);
  };
  name(app::kHomeNameOffset, "LIONS");
  name(app::kVisitorNameOffset, "TIGERS");
  return std::string(r.begin(), r.end());
}

}  // namespace qvtest
