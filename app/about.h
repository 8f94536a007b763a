// The about menu with its three information screens on a paper sheet, and
// the closing screen.
#pragma once
#include <string_view>

#include "pc/types.h"

namespace app {

using pc::Byte;

// Opens a full-screen panel and draws continuous-feed paper on it; the
// panel stays open and current, TextAttr is PanelAccentAttr.
void DrawPaperSheet();

// Each shows its sheet, waits for one key and closes it.
void ShowConceptScreen();
void ShowAuthorScreen();
void ShowProgramScreen(std::string_view name, std::string_view subtitle, std::string_view copyright,
                       std::string_view version);

// The "About..." menu over the current window, until Esc.
void AboutMenu(std::string_view name, std::string_view subtitle, std::string_view copyright,
               std::string_view version);

// The last screen: identity and a parting text in attr, in the start-up
// text mode; waits for a key and leaves the text on the screen.
void ShowClosingScreen(std::string_view name, std::string_view subtitle, std::string_view copyright,
                       std::string_view version, Byte attr);

}  // namespace app
