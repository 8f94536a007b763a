// The register block the BIOS services take and return.
#pragma once
#include "pc/types.h"

namespace pc {

struct Regs {
  Byte al = 0, ah = 0, bl = 0, bh = 0, cl = 0, ch = 0, dl = 0, dh = 0;
  bool zero = false;  // zero flag on return
};

}  // namespace pc
