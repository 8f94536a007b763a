#include "app/program.h"
#include "host/main/launch.h"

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
    true,
};

}  // namespace

int main(int argc, char** argv) {
  return host::Launch(argc, argv, &app::RunQvane, false, kQvane);
}
