#include "app/overlay_page.h"
#include "app/program.h"
#include "host/main/launch.h"
#include "pc/board.h"

namespace {

constexpr host::ProgramInfo kQvane = {
    "QVANE",
    app::kVersion,
    "The scoreboard: clock, scores and periods on the PC text screen.",
    "A\tas first or second parameter, A or a: 43 or 50\n"
    "\tlines at start-up on EGA and VGA (the option file\n"
    "\tthen decides again)\n",
    "[A]",
    true,
};

}  // namespace

int main(int argc, char** argv) {
  // Offered before any listener's thread can ask for it.
  pc::board::SetPage(app::kOverlayPage);
  return host::Launch(argc, argv, &app::RunQvane, false, kQvane);
}
