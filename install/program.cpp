#include "install/program.h"

#include "ui/screen.h"
#include "ui/strings.h"

namespace install {

void RunInstall() {
  ui::InitStrings();
  ui::InitScreen();
}

}  // namespace install
