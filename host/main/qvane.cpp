#include "app/program.h"
#include "host/main/launch.h"

int main(int argc, char** argv) { return host::Launch(argc, argv, &app::RunQvane, false); }
