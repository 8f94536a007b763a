#include "host/main/launch.h"
#include "install/program.h"

namespace {

constexpr host::ProgramInfo kInstall = {
    "install",
    "2.0",  // the scoreboard's version, which the installer brings
    "The installer: copies the distribution files from its own folder.",
    "DIR\tthe folder to install into (made when missing)\n"
    "/T\tadd up the sizes of the distribution files\n",
    "DIR | /T",
};

}  // namespace

int main(int argc, char** argv) {
  return host::Launch(argc, argv, &install::RunInstall, true, kInstall);
}
