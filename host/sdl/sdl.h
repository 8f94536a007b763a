// The window front end: the screen in a window, the keyboard with live
// modifier keys, the speaker as sound.
#pragma once
#include <string>
#include <vector>

#include "host/frontend.h"

namespace host::sdl {

// Runs the program in a window titled options.title and returns its exit
// code; kFrontEndUnavailable, with nothing shown, when there is no display.
// Closing the window ends the program through its exit steps (code 0).
int RunSdl(pc::ProgramEntry entry, const std::vector<std::string>& params,
           const FrontEndOptions& options);
// Names the class a window is given, unless the user named one. It changes
// the environment: call it before any thread starts.
void NameWindowClass();

}  // namespace host::sdl
