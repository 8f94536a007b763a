#include "app/program.h"
#include "host/main/launch.h"
#include "host/main/programs.h"

int main(int argc, char** argv) {
  return host::Launch(argc, argv, &app::RunQvane, false, host::kQvaneInfo);
}
