// The key help of the scoreboard and the help of the clock-setting mode.
#include <array>
#include <span>
#include <string_view>

#include "app/clockset.h"
#include "app/palette.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace app {

namespace {

// Shows two help texts through one routine: each caller passes a HelpScreen with its window,
// heading, lines and width, and ShowHelpScreen opens the window, writes them and waits for Esc.
// The lines are viewed through a span, not copied, so they must outlive the call, as these
// constant arrays do.
constexpr std::array<std::string_view, 16> kKeyHelpLines = {
    "F1         : This screen",
    "F2         : Set time clock",
    "P          : Change period",
    "B          : Buzzer - any key will stop buzzer",
    "S          : Toggle buzzer sound ON/OFF",
    "+ or Enter : Start time clock",
    "-          : Stop time clock",
    "Lf-Shf     : Increment home (green) score",
    "Ctrl-Lf-Shf: Decrement home (green) score",
    "Rt-Shf     : Increment visitors (red) score",
    "Ctrl-Rt-Shf: Decrement visitors (red) score",
    "Ctrl-R     : Reset clock and both scores",
    "Ctrl-H     : Reset home (green) score to 00",
    "Ctrl-V     : Reset visitor (red) score to 00",
    "Ctrl-C     : Reset clock timer to 00:00",
    "Alt-X      : QUIT Scoreboard",
};

constexpr std::array<std::string_view, 6> kSetTimeHelpLines = {
    "F1         : This screen",
    "Esc        : Exit time set",
    "Up Arrow   : Increment digit",
    "Down Arrow : Decrement digit",
    "Right Arrow: Move one digit to the right",
    "Left Arrow : Move one digit to the left",
};

// Width is the length of the longest line, 46 for the key help and 40 for the time help; raise it
// when a longer line is added.
struct HelpScreen {
  ui::Rect window;
  std::string_view heading;
  std::span<const std::string_view> lines;
  Byte width;  // each line padded with blanks to this
};

constexpr Byte kTextColumn = 4;
constexpr Byte kHeadingRow = 2;
constexpr Byte kFirstLineRow = 4;
constexpr std::string_view kExitPrompt = "Esc=Exit";

// Opens the framed window, writes heading, lines and prompt, waits for Esc.
void ShowHelpScreen(const HelpScreen& help) {
  ui::consoleState.TextAttr = ui::paletteState.HelpAttr;
  ui::OpenTitledWindow(help.window, ui::Frame::kDoubleSingle);
  ui::WriteAt(kTextColumn, kHeadingRow, help.heading);
  Byte row = kFirstLineRow;
  for (std::string_view line : help.lines) {
    // Padding gives the lines one common width. In the 51-column key window, 46 characters from
    // column 4 end at column 49.
    ui::WriteAt(kTextColumn, row++, ui::PadRight(line, help.width, ' '));
  }
  // Placed from the window's height, so the prompt follows when a window is resized.
  ui::WriteAt(kTextColumn, static_cast<Byte>(ui::CurrentSlot().Height - 1), kExitPrompt);
  // The loop tests this flag before reading a key, so an Esc left over from earlier would close
  // the help at once.
  ui::keyboardState.EscPressed = false;
  while (!ui::keyboardState.EscPressed) ui::GetKey();
  ui::CloseWindow();
}

}  // namespace

void ShowKeyHelp() { ShowHelpScreen({{27, 2, 77, 23}, "Help", kKeyHelpLines, 46}); }

void ShowSetTimeHelp() {
  ShowHelpScreen({{33, 2, 77, 13}, "Set Time Help", kSetTimeHelpLines, 40});
}

}  // namespace app
