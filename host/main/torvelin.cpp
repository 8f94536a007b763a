#include "host/main/launch.h"
#include "viewer/viewer.h"

namespace {

constexpr host::ProgramInfo kTorvelin = {
    "TORVELIN",
    "2.0",  // comes with the scoreboard's distribution
    "The text-file viewer: one code page 437 text file in a framed window.",
    "FILE\tthe text file to show (arrows, PgUp, PgDn, Home,\n"
    "\tEnd; Esc leaves)\n",
    "FILE",
};

}  // namespace

int main(int argc, char** argv) {
  return host::Launch(argc, argv, &viewer::RunViewer, false, kTorvelin);
}
