// The main program: start-up, the main-menu loop and shutdown.
#include "app/program.h"

#include <string>
#include <string_view>

#include "app/about.h"
#include "app/configuration.h"
#include "app/onair.h"
#include "app/options.h"
#include "app/palette.h"
#include "app/scoreboard.h"
#include "forms/editor.h"
#include "help/help.h"
#include "pc/program.h"
#include "pc/state.h"
#include "sys/printer.h"
#include "ui/menu.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace app {

ProgramState programState;

ui::MenuRecord NewMainMenu() {
  ui::MenuRecord menu;
  menu.X1 = 3;
  menu.Y1 = 3;
  menu.X2 = 36;
  menu.Y2 = 15;
  menu.Title = "MAIN MENU";
  menu.Footer = "Enter  Esc=Exit  F1=Help";
  menu.Count = 4;
  menu.Items = {"Scoreboard", "Configuration", "Change Colors", "About..."};
  return menu;
}

namespace {

pc::StateRecord<ProgramState> record{"app/program", programState};

constexpr Byte kMessageBoxColor = 0x4F;  // bright white on red
constexpr Byte kMessageBoxMono = 0x70;   // black on light grey

constexpr std::string_view kHelpFile = "QVANE.HXQ";
constexpr pc::Word kMainHelpPage = 1;

void NameHelpFile() { help::HelpFileName = std::string(kHelpFile); }

void ShowMainHelp() {
  help::HelpContext = kMainHelpPage;
  help::ShowHelp(help::HelpFileName);
}

// The palette in force outside the scoreboard.
void RestorePalette() {
  if (ui::ColorDisplay && ColorPalettesInUse) {
    SetPalette(PaletteNumber);
  } else {
    SetMonoPalette();
  }
}

void RunScoreboardChoice() {
  if (ui::ColorDisplay) {
    SetScoreboardColors();
  } else {
    SetScoreboardMono();
  }
  RunScoreboard();
  RestorePalette();
}

void ChangeColorsChoice() {
  ChoosePalette(1);
  // As at start-up: a monochrome adapter keeps the monochrome set.
  if (!(ui::ColorDisplay && ColorPalettesInUse)) SetMonoPalette();
  if (MenuSelection == ui::kMenuEscape) return;
  // The choice closed the main menu: save, then draw it again.
  PaletteNumber = MenuSelection;
  SaveOptions();
  DrawMainScreen();
}

}  // namespace

void DrawMainScreen() {
  ui::DrawTitleBar(kProgramName, kVersion);
  ui::SetMenu(programState.MainMenu, MenuAttr, ui::kFrameDoubleSingle);
}

void ApplyOptions() {
  LoadOptions();
  if (OptionFileName.empty()) pc::Halt(kExitNoOptionFile);
  if (PaletteNumber < kFirstPalette || PaletteNumber > kLastPalette) {
    PaletteNumber = kDefaultPalette;
  }
  if (Sensitivity < kMinSensitivity || Sensitivity > kMaxSensitivity) {
    Sensitivity = kDefaultSensitivity;
  }
  CountUp = !ui::TestBit(OptionBits, kOptCountDown);
  UseExtendedLines = ui::TestBit(OptionBits, kOptExtendedLines);
  RestorePalette();
  ui::MessageBoxAttr = ColorPalettesInUse ? kMessageBoxColor : kMessageBoxMono;
  ui::SetScreenLines();
}

void DispatchChoice(Byte& choice) {
  switch (choice) {
    case kChoiceExit:
      QuitRequested = true;
      break;
    case kChoiceScoreboard:
      RunScoreboardChoice();
      break;
    case kChoiceConfiguration:
      EditConfiguration();
      PublishPreGameBoard();  // new names show before the first game
      break;
    case kChoiceColors:
      ChangeColorsChoice();
      break;
    case kChoiceAbout:
      AboutMenu(kProgramName, kSubtitle, kCopyright, kVersion);
      break;
    case kChoiceHelp:
      ShowMainHelp();
      break;
    default:
      break;
  }
}

void RunQvane() {
  ui::InitStrings();
  ui::InitScreen();
  ui::InitWindows();
  sys::InitPrinter();
  forms::InitEditor();
  SavedAttr = ui::TextAttr;
  NameHelpFile();
  ApplyOptions();
  PublishPreGameBoard();
  ui::ShowSplash(true, kProgramName, kSubtitle, kCopyright, kVersion);
  DrawMainScreen();
  QuitRequested = false;
  do {
    MenuSelection = ui::MenuChoice();
    DispatchChoice(MenuSelection);
  } while (!QuitRequested);
  ui::CloseWindow();
  ShowClosingScreen(kProgramName, kSubtitle, kCopyright, kVersion, SavedAttr);
  ui::TextAttr = SavedAttr;
}

}  // namespace app
