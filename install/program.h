// The installer: copies the distribution files from the directory it runs
// from into the target directory named by its parameter, or adds up their
// sizes for "/T".
#pragma once
#include "install/tables.h"

namespace install {

// The program's entry: one pass from start to exit.
void RunInstall();
// The same with other tables.
void RunInstallWith(const Tables& tables);

}  // namespace install
