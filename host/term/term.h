// The terminal front end: the full text screen in a terminal, or plain
// lines for a line program.
#pragma once
#include <string>
#include <vector>

#include "host/frontend.h"

namespace host::term {

// Runs the program in the terminal on standard input and output and returns
// its exit code; kFrontEndUnavailable when the full screen is wanted but
// standard input or output is not a terminal.
int RunTerm(pc::ProgramEntry entry, const std::vector<std::string>& params,
            const FrontEndOptions& options);

}  // namespace host::term
