// Picks the front end from the command line and runs a program on it.
#pragma once
#include "host/main/usage.h"
#include "host/onair/onair.h"
#include "pc/program.h"

namespace host {

// argv[0] is the command as started. lineProgram: the installer. --help and
// --version answer from info on standard output; a bad option gives one
// line on standard error and status 64. onAir: what the program hands its
// on-air services besides what the command line says (the report's maker).
int Launch(int argc, char** argv, pc::ProgramEntry entry, bool lineProgram, const ProgramInfo& info,
           const onair::OnAirOptions& onAir = {});

}  // namespace host
