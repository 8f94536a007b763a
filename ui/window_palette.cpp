// The attribute globals, starting with the default colour palette.
#include "ui/window_palette.h"

#include "pc/program.h"

namespace ui {

namespace {
constexpr Byte kDefaultMain = 0x1F;
constexpr Byte kDefaultVisitorScore = 0x1E;
constexpr Byte kDefaultHomeScore = 0x1B;
constexpr Byte kDefaultMenu = 0x4F;
constexpr Byte kDefaultSelected = 0x0E;
constexpr Byte kDefaultHotKey = 0xBB;
constexpr Byte kDefaultStatus = 0x30;
constexpr Byte kDefaultHelp = 0x70;
constexpr Byte kDefaultPanel = 0x70;
constexpr Byte kDefaultPanelAccent = 0x74;
}  // namespace

Byte MainAttr = kDefaultMain;
Byte VisitorScoreAttr = kDefaultVisitorScore;
Byte HomeScoreAttr = kDefaultHomeScore;
Byte MenuAttr = kDefaultMenu;
Byte SelectedAttr = kDefaultSelected;
Byte HotKeyAttr = kDefaultHotKey;
Byte StatusAttr = kDefaultStatus;
Byte HelpAttr = kDefaultHelp;
Byte PanelAttr = kDefaultPanel;
Byte PanelAccentAttr = kDefaultPanelAccent;

namespace {
void ResetPalette() {
  MainAttr = kDefaultMain;
  VisitorScoreAttr = kDefaultVisitorScore;
  HomeScoreAttr = kDefaultHomeScore;
  MenuAttr = kDefaultMenu;
  SelectedAttr = kDefaultSelected;
  HotKeyAttr = kDefaultHotKey;
  StatusAttr = kDefaultStatus;
  HelpAttr = kDefaultHelp;
  PanelAttr = kDefaultPanel;
  PanelAccentAttr = kDefaultPanelAccent;
}
pc::ResetRegistration reg{&ResetPalette};
}  // namespace

}  // namespace ui
