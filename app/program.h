// The scoreboard program: start-up, main menu and shutdown.
#pragma once
#include <string_view>

#include "pc/types.h"
#include "ui/menu.h"

namespace app {

using pc::Byte;

// The identity texts shown by the splash, title bar and information screens.
inline constexpr std::string_view kProgramName = " Quorvane";
inline constexpr std::string_view kSubtitle = "";
inline constexpr std::string_view kVersion = "2.0";
inline constexpr std::string_view kCopyright = "Copyright (c) 1993-1996 Quorvane Sports Software";

// Main-menu choice codes (MenuChoice gives 0 for Esc and 99 for F1).
inline constexpr Byte kChoiceExit = 0;
inline constexpr Byte kChoiceScoreboard = 1;
inline constexpr Byte kChoiceConfiguration = 2;
inline constexpr Byte kChoiceColors = 3;
inline constexpr Byte kChoiceAbout = 4;
inline constexpr Byte kChoiceHelp = 99;

// Exit code when the option file is missing.
inline constexpr int kExitNoOptionFile = 2;

// The main menu as a run starts.
ui::MenuRecord NewMainMenu();

struct ProgramState {
  // Set by choice 0; ends the main-menu loop.
  bool QuitRequested = false;
  // TextAttr as it was at start; restored at exit.
  Byte SavedAttr = 0;
  // The choice last returned by a menu; the palette and about menus store
  // their own choice here too.
  Byte MenuSelection = 0;
  // Placing the menu rewrites its corners; they are kept for the next time.
  ui::MenuRecord MainMenu = NewMainMenu();
  bool operator==(const ProgramState&) const = default;
};
extern ProgramState programState;

// The program's entry: start-up, main menu, shutdown.
void RunQvane();
// Reads the options and sets palette, message-box color and line count;
// ends the program with exit code 2 when there is no option file.
void ApplyOptions();
// The title bar over the backdrop and the main menu, as at start-up.
void DrawMainScreen();
// Runs one main-menu function and returns.
void DispatchChoice(Byte& choice);

}  // namespace app
