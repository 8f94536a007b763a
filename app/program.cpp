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

// Runs the program from start-up to the closing screen. RunQvane initializes the modules, applies
// the options, and then passes each main-menu choice to DispatchChoice until one sets
// QuitRequested. The options come before the first drawing because they select the palette. The
// scoreboard works with its own colors, and the menu palette is put back when it returns.
ProgramState programState;

ui::MenuRecord NewMainMenu() {
  ui::MenuRecord menu;
  menu.X1 = 3;
  menu.Y1 = 3;
  menu.X2 = 36;
  menu.Y2 = 15;
  menu.Title = "MAIN MENU";
  menu.Footer = "Enter  Esc=Exit  F1=Help";
  // Count is set separately from Items, so a new entry needs both, and a case in DispatchChoice.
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

void NameHelpFile() { help::helpState.HelpFileName = std::string(kHelpFile); }

void ShowMainHelp() {
  help::helpState.HelpContext = kMainHelpPage;
  help::ShowHelp(help::helpState.HelpFileName);
}

// The palette in force outside the scoreboard.
void RestorePalette() {
  if (ui::screenState.ColorDisplay && ui::screenState.ColorPalettesInUse) {
    SetPalette(optionsState.PaletteNumber);
  } else {
    SetMonoPalette();
  }
}

void RunScoreboardChoice() {
  // The display type alone decides here, so the scoreboard keeps its colors on a color display
  // even when the options ask for monochrome menus.
  if (ui::screenState.ColorDisplay) {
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
  if (!(ui::screenState.ColorDisplay && ui::screenState.ColorPalettesInUse)) SetMonoPalette();
  // Esc closed just the palette menu, so the main menu is still open and there is nothing to save.
  if (programState.MenuSelection == ui::kMenuEscape) return;
  // The choice closed the main menu: save, then draw it again.
  optionsState.PaletteNumber = programState.MenuSelection;
  // SaveOptions copies PaletteNumber into the record, so the new number has to be set before the
  // call.
  SaveOptions();
  DrawMainScreen();
}

}  // namespace

void DrawMainScreen() {
  ui::DrawTitleBar(kProgramName, kVersion);
  ui::SetMenu(programState.MainMenu, ui::paletteState.MenuAttr, ui::Frame::kDoubleSingle);
}

void ApplyOptions() {
  LoadOptions();
  // The name is empty when no file was found. After a failed open or read it is set, and the zeros
  // in the record become palette 1 and sensitivity 3 below.
  if (optionsState.OptionFileName.empty()) pc::Halt(kExitNoOptionFile);
  if (optionsState.PaletteNumber < kFirstPalette || optionsState.PaletteNumber > kLastPalette) {
    optionsState.PaletteNumber = kDefaultPalette;
  }
  // Sensitivity becomes the scoring lockout. A 0 would mean no lockout, and a held shift key would
  // score at each poll.
  if (optionsState.Sensitivity < kMinSensitivity || optionsState.Sensitivity > kMaxSensitivity) {
    optionsState.Sensitivity = kDefaultSensitivity;
  }
  optionsState.CountUp = !ui::TestBit(optionsState.OptionBits, kOptCountDown);
  ui::screenState.UseExtendedLines = ui::TestBit(optionsState.OptionBits, kOptExtendedLines);
  // This follows the range check because SetPalette ignores a number outside 1 to 11 and would
  // leave the old colors.
  RestorePalette();
  ui::messageState.MessageBoxAttr =
      ui::screenState.ColorPalettesInUse ? kMessageBoxColor : kMessageBoxMono;
  ui::SetScreenLines();
}

// RunQvane passes MenuSelection itself, and the palette menu overwrites it while its case runs.
// The switch has already read the value, but code after it would see the new one.
void DispatchChoice(Byte& choice) {
  switch (choice) {
    case kChoiceExit: programState.QuitRequested = true; break;
    case kChoiceScoreboard: RunScoreboardChoice(); break;
    case kChoiceConfiguration:
      EditConfiguration();
      PublishPreGameBoard();  // new names show before the first game
      break;
    case kChoiceColors: ChangeColorsChoice(); break;
    case kChoiceAbout: AboutMenu(kProgramName, kSubtitle, kCopyright, kVersion); break;
    case kChoiceHelp: ShowMainHelp(); break;
    default: break;
  }
}

void RunQvane() {
  ui::InitStrings();
  ui::InitScreen();
  ui::InitWindows();
  sys::InitPrinter();
  forms::InitEditor();
  // Saved before the program sets its own colors, for the closing screen and for restoring at the
  // end.
  programState.SavedAttr = ui::consoleState.TextAttr;
  NameHelpFile();
  ApplyOptions();
  // The board carries team names and attributes, so it is published after the options have
  // supplied them.
  PublishPreGameBoard();
  ui::ShowSplash(true, kProgramName, kSubtitle, kCopyright, kVersion);
  DrawMainScreen();
  programState.QuitRequested = false;
  do {
    programState.MenuSelection = ui::MenuChoice();
    DispatchChoice(programState.MenuSelection);
  } while (!programState.QuitRequested);
  ui::CloseWindow();
  ShowClosingScreen(kProgramName, kSubtitle, kCopyright, kVersion, programState.SavedAttr);
  ui::consoleState.TextAttr = programState.SavedAttr;
}

}  // namespace app
