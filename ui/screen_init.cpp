// Start-up and exit steps of the screen module.
#include <string>

#include "pc/clock.h"
#include "pc/program.h"
#include "ui/screen.h"

namespace ui {
namespace {

namespace con = pc::con;

// Brings the screen into a known state at start-up and undoes the mode change at exit. InitScreen
// registers ExitScreen, records the starting mode and detects the display before anything that
// depends on them; ExitScreen compares against that recorded mode.
constexpr Byte kStartLines = pc::kStandardRows;
constexpr int kLoadingRow = 25;
constexpr int kExitRow = 24;
constexpr unsigned kLoadingMs = 250;
constexpr std::string_view kLoading = "Loading...";
constexpr std::size_t kEraseWidth = 10;
constexpr char kBackspaceChar = '\b';
constexpr Word kModeNumberMask = 0x00FF;

bool IsExtendedLinesParam(const std::string& p) { return p == "A" || p == "a"; }

void ShowLoading() {
  con::PlaceCursor(1, kLoadingRow);
  con::Write(kLoading);
  pc::Delay(kLoadingMs);
  std::string back(kEraseWidth, kBackspaceChar);
  // The first backspaces return to the start of the text, the blanks erase it, and the last ones
  // bring the cursor back.
  con::Write(back + std::string(kEraseWidth, ' ') + back);
}

}  // namespace

void InitScreen(LinesParam lines) {
  pc::AddExitStep(&ExitScreen);
  ShowLoading();
  con::consoleState.BreakChecked = false;
  con::consoleState.WritesToVideo = true;
  con::consoleState.SnowSuppressed = true;
  screenState.ScreenLines = kStartLines;
  // Must come before SetScreenLines, which can change the mode.
  screenState.StartupMode = static_cast<Byte>(con::CurrentTextMode() & kModeNumberMask);
  DetectDisplay();
  bool asked =
      IsExtendedLinesParam(pc::ProgramParam(1)) || IsExtendedLinesParam(pc::ProgramParam(2));
  if (lines == LinesParam::kTaken && asked) {
    screenState.UseExtendedLines = true;
    SetScreenLines();
  }
  screenState.ColorPalettesInUse = screenState.ColorDisplay;
  // Comes last because switching to the 8x8 font hides the cursor and changes the cell height its
  // shape depends on.
  NormalCursor();
}

void ExitScreen() {
  pc::RemoveExitStep(&ExitScreen);
  if (screenState.StartupMode != con::CurrentTextMode()) con::SetTextMode(screenState.StartupMode);
  con::PlaceCursor(1, kExitRow);
}

}  // namespace ui
