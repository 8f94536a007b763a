// The installer.
#pragma once

namespace install {

// The program's entry: one pass from start to exit.
void RunInstall();

}  // namespace install
