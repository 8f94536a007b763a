/*
 * Runs one installer pass, chosen by the program's parameters. RunInstallWith sets up the modules
 * first, because the later steps write to the console and read the I/O error state, then goes to
 * the usage text, the size test or Install. Install and its steps share installState, and the
 * first step to return false ends the installation. Control then reaches pc::Halt.
 */
#include "install/program.h"

#include <array>
#include <string>
#include <string_view>

#include "install/state.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/program.h"
#include "pc/state.h"
#include "sys/ioerror.h"
#include "sys/printer.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace install {

InstallState installState;

namespace {

pc::StateRecord<InstallState> record{"install/program", installState};

constexpr std::string_view kProgramName = " Quorvane";
constexpr std::string_view kVersion = "2.0";
constexpr std::string_view kCopyright =
    " Copyright (c) 1993-1996 Quorvane Sports Software.  All Rights Reserved.";
constexpr std::string_view kSizeTest = "/T";
constexpr char kBell = 7;

constexpr std::array<std::string_view, 16> kUsage = {
    "",
    "",
    "TO INSTALL:",
    "",
    "1. Insert distribution diskette in drive A: (or any other diskette drive)",
    "",
    "2. Go to the diskette drive by typing \"A:\" and pressing Enter",
    "",
    "3. Type \"INSTALL\" followed by the drive and directory to which you wish to",
    "   install the package (ex: \"INSTALL C:\\QVANE\")",
    "",
    "",
    "NOTE: If you are installing from drive B:, or any drive other than A:,",
    "      substitute the drive letter of the drive you are using for A: above.",
    "",
    "",
};

void StartModules() {
  ui::InitStrings();
  ui::InitScreen(ui::LinesParam::kIgnored);  // "install A" installs into A
  ui::InitWindows();
  sys::InitPrinter();
  pc::con::consoleState.BreakChecked = true;
  sys::ioErrorState.ReportErrors = true;
  sys::ioErrorState.IOError = 0;
  installState.InstallDocs = true;
  pc::con::ClearViewport();
}

void WriteHeader() {
  pc::con::WriteLn(UpperCase(kProgramName) + " v" + std::string(kVersion) + " Installation");
  pc::con::WriteLn(kCopyright);
  pc::con::WriteLn();
}

void WriteCompletion() {
  pc::con::WriteLn();
  pc::con::WriteLn();
  pc::con::WriteLn(" Installation Complete");
  // Set once a rename step has copied a file to its new name; the built-in rename table has only
  // empty rows, which leave it alone.
  if (!installState.Upgraded) return;
  pc::con::WriteLn();
  pc::con::WriteLn(std::string(1, kBell) + " NOTE: You have been upgraded with a new program!!");
  pc::con::WriteLn("       To run, you now must type: QVANE");
  pc::con::WriteLn();
}

void Install(const Tables& tables) {
  // Fills in Destination and SourceDir, so it has to come before the comparison below.
  if (!PrepareTarget(pc::ProgramParam(1))) return;
  // The same folder under another name would be emptied before the copy.
  if (installState.Destination == installState.SourceDir ||
      pc::dos::SameFolder(installState.Destination, installState.SourceDir)) {
    WriteUsage();
    return;
  }
  pc::con::Write(" Searching for older software version...");
  // Renaming first can save a file that a removal pattern also matches, and removing before the
  // copy keeps those patterns off the new files. A false return skips the remaining steps and the
  // completion text.
  if (!RenameOldFiles(tables) || !RemoveOldFiles(tables) || !CopyFiles(tables)) return;
  WriteCompletion();
}

}  // namespace

void WriteUsage() {
  for (std::string_view line : kUsage) pc::con::WriteLn(line);
}

void RunInstallWith(const Tables& tables) {
  StartModules();
  WriteHeader();
  if (pc::ProgramParamCount() == 0 || pc::ProgramParam(1).empty()) {
    WriteUsage();
  } else if (pc::ProgramParamCount() > 1) {
    pc::con::WriteLn(std::string(1, kBell) + "Invalid number of parameters");
    WriteUsage();
  } else if (pc::ProgramParam(1) == kSizeTest) {
    // The match is exact and comes before Install, which would take the parameter as a directory.
    RunSizeTest(tables);
  } else {
    Install(tables);
  }
  // Install returns nothing, so a run that stopped early also ends with code 0.
  pc::Halt(0);
}

void RunInstall() { RunInstallWith(Tables{}); }

}  // namespace install
