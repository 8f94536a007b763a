#include "host/main/launch.h"
#include "install/program.h"

int main(int argc, char** argv) {
  return host::Launch(argc, argv, &install::RunInstall, true);
}
