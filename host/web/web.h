// The browser front end: the screen on the page's canvas, keys from the
// page's key events, the speaker through Web Audio, the option file kept
// by the page.
#pragma once
#include "host/web/query.h"
#include "pc/program.h"

namespace host::web {

// The program's folder, holding the distribution the page put there.
inline constexpr const char* kProgramFolder = "/QVANE";
// The file the page keeps across visits.
inline constexpr const char* kKeptFile = "TOVIK.OPT";

// Runs the program on the page from a fresh machine and returns its exit
// code.
int RunWeb(const pc::ProgramEntry& entry, const PageStart& start);

}  // namespace host::web
