// Picks the front end from the command line and runs a program on it.
#pragma once
#include "pc/program.h"

namespace host {

// argv[0] is the program's name. lineProgram: the installer.
int Launch(int argc, char** argv, pc::ProgramEntry entry, bool lineProgram);

}  // namespace host
