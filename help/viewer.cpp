// The help viewer: one page at a time in a framed window, paged along the
// pages' previous/next numbers, with the page's links to choose from.
#include <algorithm>
#include <string>

#include "help/help.h"
#include "help/link_choice.h"
#include "pc/dos.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/strings.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace help {
namespace {

// The window, and where its parts go (window-relative).
constexpr Byte kLeft = 29, kTop = 2, kRight = 76, kBottom = 21;
constexpr Byte kTextColumn = 5;
constexpr Byte kTitleRow = 2;
constexpr Byte kFirstBodyRow = 4;
constexpr Byte kIndicatorFromRight = 13;  // PgUp/PgDn column: Width - 13
constexpr Byte kLinkColumnShift = 4;      // window column of a line's character 1, less 1
constexpr Byte kLinkRowShift = 3;         // window row of body line 1, less 1
constexpr Byte kLinkForeground = 1;       // blue on light grey
constexpr Byte kLinkBackground = 15;

constexpr std::uint16_t kRefusedKey = 1000;  // Hz

constexpr std::string_view kPageZero = "Invalid help page 0";
constexpr std::string_view kNotFound = "Help file not found";

std::string Padded(std::string_view s) { return ui::PadRight(s, kLineMax, ' '); }

void DrawPage(const HelpPage& page) {
  const ui::WindowSlot& slot = ui::CurrentSlot();
  ui::WriteAt(kTextColumn, kTitleRow, Padded(page.Lines[0]));
  const Byte bottom = static_cast<Byte>(slot.Height - 1);
  ui::WriteAt(kTextColumn, bottom, "Esc=Exit");
  ui::WriteAt(static_cast<Byte>(slot.Width - kIndicatorFromRight), bottom,
              std::string(page.PrevPage != 0 ? "PgUp  " : "      ") +
                  (page.NextPage != 0 ? "PgDn" : "    "));
  for (std::size_t i = 1; i < kPageLines; ++i) {
    ui::WriteAt(kTextColumn, static_cast<Byte>(kFirstBodyRow + i - 1), Padded(page.Lines[i]));
  }
}

// Draws link n (1-based) over the body text, selected or not. A link outside
// the body, or the part of one past the 40 columns, is not drawn.
void DrawLink(const HelpPage& page, Byte n, bool selected) {
  const HelpLink& link = page.Links[n - 1];
  if (link.Line < 1 || link.Line > kBodyLines || link.Column < 1 || link.Column > kLineMax) return;
  const std::string line = Padded(page.Lines[link.Line]);
  const std::string text = line.substr(link.Column - 1u, link.Length);
  if (selected) {
    ui::consoleState.TextAttr = ui::SelectedLinkAttr();
  } else {
    ui::SetColors(kLinkForeground, kLinkBackground);
  }
  ui::WriteAt(static_cast<Byte>(link.Column + kLinkColumnShift),
              static_cast<Byte>(link.Line + kLinkRowShift), text);
  ui::consoleState.TextAttr = ui::paletteState.HelpAttr;
}

// Lets the operator choose among the page's links; ends on a key that the
// page loop acts on (left in the key globals). Enter on a link with a
// target sets HelpContext to it and asks for a redraw.
void SelectLink(const HelpPage& page, bool& redraw) {
  const LinkList links{page.LinkCount,
                       [&page](Byte n, bool selected) { DrawLink(page, n, selected); },
                       [&page](Byte n) { return page.Links[n - 1u].Target; }};
  const Word target = ChooseLink(links, {"", true});
  if (target == 0) return;
  helpState.HelpContext = target;
  redraw = true;
}

// Turns to `page` when there is one, else beeps.
void TurnTo(Word page, bool& redraw) {
  if (page == 0) {
    ui::Beep(kRefusedKey);
    return;
  }
  helpState.HelpContext = page;
  redraw = true;
}

}  // namespace

void ShowHelp(std::string_view name) {
  name = name.substr(0, kHelpNameMax);
  if (helpState.HelpContext == 0) {
    ui::MessageBox(kPageZero);
    return;
  }
  pc::dos::SearchRec found;
  if (pc::dos::FindFirst(name, pc::dos::kAttrAnyFile, found) != pc::dos::kOk) {
    ui::MessageBox(kNotFound);
    return;
  }
  OpenHelpFile(name);
  const Word entryContext = helpState.HelpContext;
  ui::consoleState.TextAttr = ui::paletteState.HelpAttr;
  ui::OpenTitledWindow({kLeft, kTop, kRight, kBottom}, ui::Frame::kDoubleSingle);
  HelpPage page;
  bool redraw = true;
  for (;;) {
    ui::consoleState.TextAttr = ui::paletteState.HelpAttr;
    if (redraw) {
      redraw = false;
      ReadHelpPage(page, helpState.HelpContext, name);
      DrawPage(page);
    }
    ui::HideCursor();
    if (page.LinkCount == 0) {
      ui::GetKey();
    } else {
      SelectLink(page, redraw);
    }
    if (ui::keyboardState.KeyExtended) {
      if (ui::ScanOf(ui::keyboardState.KeyCode) == ui::Scan::kPgUp) {
        TurnTo(page.PrevPage, redraw);
      } else if (ui::ScanOf(ui::keyboardState.KeyCode) == ui::Scan::kPgDn) {
        TurnTo(page.NextPage, redraw);
      } else {
        ui::Beep(kRefusedKey);
      }
    } else if (ui::keyboardState.KeyCode == ui::kKeyEsc) {
      CloseHelpFile();
      ui::CloseWindow();
      helpState.HelpContext = entryContext;
      return;
    } else if (page.LinkCount == 0) {
      ui::Beep(kRefusedKey);
    }
  }
}

}  // namespace help
