// The closing screen, the last thing the program draws.
#include <string>

#include "app/about.h"
#include "app/about_text.h"
#include "pc/console.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace app {

namespace {

// Returns the display to its start-up text mode, writes the identity rows and the parting text,
// and waits for a key. The text stays on the screen afterwards and the normal cursor comes back
// last.
constexpr Byte kNameRow = 2;
constexpr Byte kVersionRow = 3;
constexpr Byte kCopyrightRow = 4;
constexpr std::size_t kPromptIndent = 55;
constexpr std::string_view kPrompt = " Press any key...";

}  // namespace

void ShowClosingScreen(std::string_view name, std::string_view subtitle, std::string_view copyright,
                       std::string_view version, Byte attr) {
  // The mode is set only when it differs from the start-up one.
  if (pc::con::CurrentTextMode() != ui::screenState.StartupMode)
    pc::con::SetTextMode(ui::screenState.StartupMode);
  ui::consoleState.TextAttr = attr;
  pc::con::ClearViewport();
  ui::WriteCentered(kNameRow, std::string(name) + " " + std::string(subtitle));
  ui::WriteCentered(kVersionRow, "Version " + std::string(version));
  ui::WriteCentered(kCopyrightRow, copyright);
  pc::con::WriteLn();
  pc::con::WriteLn();
  for (std::string_view line : kClosingLines) pc::con::WriteLn(line);
  // 55 blanks and the 17-character prompt end at column 72.
  pc::con::WriteLn(std::string(kPromptIndent, ' ') + std::string(kPrompt));
  ui::GetKey();
  ui::NormalCursor();
}

}  // namespace app
