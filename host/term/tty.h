// The controlling terminal: raw input, the full screen, and putting it all
// back on exit, on signals and after crashes.
#pragma once
#include <string_view>

namespace host::term {

inline constexpr int kStdin = 0;
inline constexpr int kStdout = 1;

enum class TtyMode : unsigned char {
  kFullScreen,  // raw input, alternate screen, no line wrap
  kLine,        // keys one by one without echo; Ctrl-C stays a signal
};

// Sets the terminal up and installs the signal handlers. False (nothing
// changed) when standard input is not a terminal. The full screen mode
// takes input raw but leaves the screen alone until StartFullScreen.
bool EnterTerminal(TtyMode mode);
// Switches to the alternate screen, with the window title given (none:
// the terminal's own); undone on leave and while stopped.
void StartFullScreen(std::string_view title);
// Sets the window title on the full screen now (none: the terminal's own).
void SetTitle(std::string_view title);
// Switches the kitty keyboard flags on (and focus reports) on the full
// screen; undone on leave and while stopped.
void PushKittyFlags(int flags);
// On a Linux console: switches the keyboard to key codes (each key's press
// and release), saving its mode. The saved mode comes back with the
// terminal: on leaving, on stop and crash signals, and while stopped (key
// codes again on continuing). False (nothing changed) when it cannot.
bool EnterKeyCodeMode();
// Restores the terminal and the previous signal handlers. Safe to repeat.
void LeaveTerminal();

// The first SIGINT, SIGTERM, SIGHUP or SIGQUIT since EnterTerminal (0: none).
// A second one while the first is unhandled restores and ends at once.
int StopRequest();
// Whether the terminal changed size (or came back from a stop) since last asked.
bool TakeResize();
// Whether the program was stopped and continued since last asked.
bool TakeContinued();
// Becomes readable when a signal came; DrainWake empties it.
int WakeFd();
void DrainWake();
// Makes WakeFd readable; safe from any thread and from signal handlers.
void WakeUp();

// Size of the terminal on standard output; false when unknown.
bool TerminalSize(int& rows, int& columns);
// Writes all of text to standard output; false when the terminal is gone.
bool WriteOut(std::string_view text);

}  // namespace host::term
