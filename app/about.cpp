// The about menu and its information screens, drawn on a paper sheet.
#include "app/about.h"

#include <array>
#include <string>

#include "app/about_text.h"
#include "app/palette.h"
#include "app/program.h"
#include "pc/console.h"
#include "pc/state.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace app {

namespace {

// Runs a three-item menu whose choices each open a full-screen sheet of drawn paper, wait for a
// key and return to the menu. StartSheet draws the paper and heading, the screen adds its text,
// and EndSheet closes the panel that DrawPaperSheet opened, so the two calls must stay paired.
// Text goes either into the viewport set by OpenTextArea or straight onto the full-screen panel.
// Colour passes through the shared TextAttr, which makes the order of the drawing calls matter.
constexpr Byte kLightShade = 176;

// The paper: columns 4 to 77 from row 2 to the row above the last; sprocket
// holes and perforation rules at columns 5 and 74, on every other row.
constexpr Byte kPaperLeft = 4;
constexpr Byte kPaperRight = 77;
constexpr Byte kPaperTop = 2;
// Each edge string is three characters wide, so the left one fills columns 5 to 7 and the right
// one 74 to 76. That leaves one blank paper column, 4 and 77, outside each strip.
constexpr Byte kLeftEdgeColumn = 5;
constexpr Byte kRightEdgeColumn = 74;
constexpr std::string_view kLeftHoleEdge = "O |";
constexpr std::string_view kRightHoleEdge = "| O";
constexpr std::string_view kLeftPlainEdge = "  |";
constexpr std::string_view kRightPlainEdge = "|  ";

constexpr Byte kHeadingRow = 3;

// Text window of the concept and author screens.
constexpr Byte kTextLeft = 10;
constexpr Byte kTextRight = 75;
constexpr Byte kTextTop = 5;
constexpr Byte kTextBottomMargin = 2;  // rows left below the window

// Author screen: labels right-aligned in 11 columns, details from column 22.
constexpr Byte kLabelWidth = 11;
constexpr Byte kDetailScreenColumn = 22;
// The same column counted inside the text window, whose column 1 is screen column 10: 22 - 10 + 1
// = 13.
constexpr Byte kDetailColumn = kDetailScreenColumn - kTextLeft + 1;

constexpr std::string_view kRightsNotice = "All Rights Reserved";

// The running text must fit its columns: concept lines in 63, author
// details from column 22 to the text window's right edge.
constexpr std::size_t kConceptLineMax = 63;
// Both end columns count: 75 - 22 + 1 = 54 characters.
constexpr std::size_t kDetailMax = kTextRight - kDetailScreenColumn + 1;

template <std::size_t N>
constexpr bool LinesFit(const std::array<std::string_view, N>& lines, std::size_t max) {
  for (std::string_view line : lines) {
    if (line.size() > max) return false;
  }
  return true;
}

constexpr bool AuthorFits() {
  for (const AuthorLine& line : kAuthorLines) {
    if (line.label.size() > kLabelWidth || line.detail.size() > kDetailMax) return false;
  }
  return true;
}

// Checked at compile time, so a text line that outgrows its column stops the build rather than
// spoiling the sheet.
static_assert(LinesFit(kConceptIntro, kConceptLineMax) && LinesFit(kConceptTerms, kConceptLineMax));
static_assert(AuthorFits());

ui::MenuRecord NewAboutMenu() {
  ui::MenuRecord menu;
  menu.X1 = 3;
  menu.Y1 = 3;
  menu.X2 = 0;
  menu.Y2 = 0;
  menu.Title = "ABOUT THE...";
  menu.Footer = "Enter  Esc=Exit";
  menu.Count = 3;
  // The order must match kConceptChoice to kProgramChoice, with which AboutMenu compares the
  // selection, counted from 1.
  menu.Items = {"Shareware Concept", "Author", "Program"};
  return menu;
}

// Placing the menu rewrites its corners; they are kept for the next time.
struct AboutState {
  ui::MenuRecord AboutMenuRecord = NewAboutMenu();
  bool operator==(const AboutState&) const = default;
};
AboutState state;
// Must stay below state: objects in one source file are initialised in order of definition, and
// this one takes a reference to it.
pc::StateRecord<AboutState> record{"app/about", state};
ui::MenuRecord& AboutMenuRecord = state.AboutMenuRecord;

constexpr Byte kConceptChoice = 1;
constexpr Byte kAuthorChoice = 2;
constexpr Byte kProgramChoice = 3;

// Heading in PanelAccentAttr; the body that follows in PanelAttr.
void StartSheet(std::string_view heading) {
  DrawPaperSheet();
  // DrawPaperSheet leaves the accent colour in TextAttr, so the heading has to be written before
  // the switch to PanelAttr.
  ui::WriteCentered(kHeadingRow, heading);
  ui::consoleState.TextAttr = ui::paletteState.PanelAttr;
}

void OpenTextArea() {
  // With 25 screen lines this gives rows 5 to 23. It comes after the heading, since later
  // coordinates count from the window's own corner.
  pc::con::SetViewport(kTextLeft, kTextTop, kTextRight,
                       ui::screenState.ScreenLines - kTextBottomMargin);
}

void EndSheet() {
  ui::GetKey();
  ui::CloseWindow();
}

}  // namespace

void DrawPaperSheet() {
  const Byte bottom = static_cast<Byte>(ui::screenState.ScreenLines - 1);
  ui::OpenPanel({1, 1, ui::kScreenColumns, ui::screenState.ScreenLines});
  ui::HideCursor();
  ui::consoleState.TextAttr = ui::paletteState.MainAttr;
  // The shade is laid down first and ClearArea then cuts the blank paper out of it; swapped, the
  // shade would cover the paper.
  ui::PaintBackdrop(ui::paletteState.MainAttr, kLightShade);
  ui::consoleState.TextAttr = ui::paletteState.PanelAttr;
  ui::ClearArea(kPaperLeft, kPaperTop, kPaperRight, bottom);
  for (Byte row = kPaperTop; row <= bottom; ++row) {
    const bool hole = row % 2 == 0;
    ui::WriteAt(kLeftEdgeColumn, row, hole ? kLeftHoleEdge : kLeftPlainEdge);
    ui::WriteAt(kRightEdgeColumn, row, hole ? kRightHoleEdge : kRightPlainEdge);
  }
  ui::consoleState.TextAttr = ui::paletteState.PanelAccentAttr;
}

void ShowConceptScreen() {
  StartSheet("The Shareware Concept");
  OpenTextArea();
  for (std::string_view line : kConceptIntro) pc::con::WriteLn(line);
  pc::con::WriteLn();
  for (std::string_view line : kConceptTerms) pc::con::WriteLn(line);
  EndSheet();
}

void ShowAuthorScreen() {
  StartSheet("The Author");
  OpenTextArea();
  Byte row = 1;
  for (const AuthorLine& line : kAuthorLines) {
    // "Begun" gets six blanks in front to fill the 11 columns; an empty label becomes 11 blanks.
    ui::WriteAt(1, row, ui::PadLeft(line.label, kLabelWidth, ' '));
    ui::WriteAt(kDetailColumn, row, line.detail);
    ++row;
  }
  EndSheet();
}

void ShowProgramScreen(std::string_view name, std::string_view subtitle, std::string_view copyright,
                       std::string_view version) {
  StartSheet("The Program");
  // With 25 lines half is 12 and the text lands on rows 9, 11, 14 and 15; with 50 lines it lands
  // on 22, 24, 27 and 28. No text window is open here, so these are rows of the whole panel.
  const Byte half = ui::screenState.ScreenLines / 2;
  ui::WriteCentered(half - 3, std::string(name) + " " + std::string(subtitle));
  ui::WriteCentered(half - 1, "Version " + std::string(version));
  ui::WriteCentered(half + 2, copyright);
  ui::WriteCentered(half + 3, kRightsNotice);
  EndSheet();
}

void AboutMenu(std::string_view name, std::string_view subtitle, std::string_view copyright,
               std::string_view version) {
  ui::PlaceSubmenu(AboutMenuRecord);
  ui::SetMenu(AboutMenuRecord, ui::paletteState.MenuAttr, ui::Frame::kDoubleSingle);
  for (;;) {
    programState.MenuSelection = ui::MenuChoice();
    // Tested ahead of the switch, because a break inside the switch would not leave the loop.
    if (programState.MenuSelection == ui::kMenuEscape) break;
    switch (programState.MenuSelection) {
      case kConceptChoice: ShowConceptScreen(); break;
      case kAuthorChoice: ShowAuthorScreen(); break;
      case kProgramChoice: ShowProgramScreen(name, subtitle, copyright, version); break;
      default: break;
    }
  }
  ui::CloseWindow();
}

}  // namespace app
