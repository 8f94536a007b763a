// Ready-made windows: message boxes, timed notices, the title bar over the
// backdrop, and the start-up splash.
#pragma once
#include <string_view>

#include "pc/types.h"
#include "ui/window.h"

namespace ui {

using pc::Byte;

struct MessageState {
  // Attribute of every MessageBox (0x4F at start).
  Byte MessageBoxAttr = 0x4F;  // bright white on red
  bool operator==(const MessageState&) const = default;
};
extern MessageState messageState;

// Release markers in a version text (code page 437 beta and alpha).
inline constexpr char kBetaMarker = static_cast<char>(225);
inline constexpr char kAlphaMarker = static_cast<char>(224);

// Shows s (at most 80 characters) with "Press any key to continue...",
// beeps at 800 Hz, waits for a key (left in the key globals) and closes.
void MessageBox(std::string_view s);
// Opens a one-line box of the style around screen row `row` with s (at most
// 76 characters) in TextAttr; the box stays open and current.
void NoticeBox(Byte row, std::string_view s, Frame style);
// NoticeBox on row 13 in attr, single frame, then 500 ms; the caller closes
// it with CloseWindow.
void ShowNotice(std::string_view s, Byte attr);
// Paints the backdrop in MainAttr and writes row 1: name centred (at most
// 50 characters), "v" and the version (at most 6) ending at column 79.
void DrawTitleBar(std::string_view name, std::string_view version);
// The start-up box over the backdrop; with wait, stays until a key (which
// is consumed) or 100 changes of the DOS hundredths.
void ShowSplash(bool wait, std::string_view name, std::string_view subtitle,
                std::string_view copyright, std::string_view version);

}  // namespace ui
