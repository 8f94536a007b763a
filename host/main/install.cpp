/*
 * Runs the installer through the common launcher as a line program, so a window is opened only
 * when asked for.
 */
#include "host/main/launch.h"
#include "host/main/programs.h"
#include "install/program.h"

int main(int argc, char** argv) {
  return host::Launch(argc, argv, &install::RunInstall, true, host::kInstallInfo);
}
