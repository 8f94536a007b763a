// The option file under failing DOS file services: whatever step of the
// load or the save fails, the file on disk keeps its bytes, the operator is
// told, and the program goes on to the main menu and ends normally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "pc/dos.h"
#include "pc/dos_faults.h"
#include "shell_fixture.h"

namespace {

using pc::dos::Fault;
using pc::dos::Service;
using shelltest::PatternRecord;
using shelltest::Shows;

constexpr const char* kNotSaved = "Options not saved; the option file is unchanged";
constexpr const char* kNotRead = "Error opening option file";

struct Case {
  const char* name;
  Fault fault;
  bool loadFails;  // the load is hit, so the save is refused
};

// Splash (after the load's message, when there is one), then the palette
// menu's Ocean, which saves at once, its message answered, the main menu,
// then Esc and a key through the closing screen.
constexpr const char* kLoaded = "wait 7\nsettle\n";
constexpr const char* kLoadFailed = "settle\nscreen\nkey Space\nwait 7\nsettle\n";
constexpr const char* kSaveAndEnd =
    "key h\nkey O\nsettle\nscreen\nkey Space\nsettle\nscreen\n"
    "key Esc\nsettle\nkey Space\nsettle\n";

class OptionFaultsTest : public shelltest::ScratchFolder,
                         public ::testing::WithParamInterface<Case> {};

TEST_P(OptionFaultsTest, FileKeepsItsBytesAndTheProgramGoesOn) {
  const app::OptionBytes pattern = PatternRecord();
  WriteRecord(pattern);
  pc::dos::ScopedFaults faults;
  pc::dos::ArmFault(GetParam().fault);
  const bool loadFails = GetParam().loadFails;
  auto run =
      qvtest::Drive(&app::RunQvane, std::string(loadFails ? kLoadFailed : kLoaded) + kSaveAndEnd);
  EXPECT_TRUE(run.exited) << run;
  EXPECT_EQ(run.exitCode, 0) << run;
  if (loadFails) {
    EXPECT_TRUE(Shows(run, 0, kNotRead)) << run;
  }
  bool told = false;
  for (const auto& screen : run.screens) told = told || screen.Shows(kNotSaved);
  EXPECT_TRUE(told) << run;
  EXPECT_TRUE(run.screens.back().Shows("MAIN MENU")) << run;
  EXPECT_EQ(ReadHostFile("TOVIK.OPT"), std::string(pattern.begin(), pattern.end()));
  EXPECT_EQ(HostNames(), std::vector<std::string>{"TOVIK.OPT"});
}

constexpr pc::Word kDiskFullAfter = 100;

INSTANTIATE_TEST_SUITE_P(
    EveryStep, OptionFaultsTest,
    ::testing::Values(
        Case{"ReadFault", {Service::kRead, 1, pc::dos::kReadFault}, true},
        Case{"ReadShort", {Service::kRead, 1, pc::dos::kOk, kDiskFullAfter}, true},
        Case{"CreateDenied", {Service::kCreate, 1, pc::dos::kAccessDenied}, false},
        Case{"CreateReadOnlyDisk", {Service::kCreate, 1, pc::dos::kWriteProtected}, false},
        Case{"WriteFault", {Service::kWrite, 1, pc::dos::kWriteFault}, false},
        Case{"WriteProtected", {Service::kWrite, 1, pc::dos::kWriteProtected}, false},
        Case{"DiskFull", {Service::kWrite, 1, pc::dos::kOk, kDiskFullAfter}, false},
        Case{"DiskFullAtOnce", {Service::kWrite, 1, pc::dos::kOk, 0}, false},
        Case{"CloseFault", {Service::kClose, 2, pc::dos::kWriteFault}, false},
        Case{"RenameDenied", {Service::kRename, 1, pc::dos::kAccessDenied}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class OptionOpenFaultTest : public shelltest::ScratchFolder {};

// A failing open asks Abort or Retry: Retry reads the file and the program
// goes on with it; Abort says the file could not be opened and goes on
// without it, never writing over it.
TEST_F(OptionOpenFaultTest, RetryReadsTheFileAndAbortGoesOnWithoutIt) {
  const app::OptionBytes pattern = PatternRecord();
  WriteRecord(pattern);
  const std::string question = "Error 152";
  for (const char* answer : {"r", "a"}) {
    pc::dos::ScopedFaults faults;
    pc::dos::ArmFault({Service::kOpen, 1, pc::dos::kDriveNotReady});
    auto run = qvtest::Drive(&app::RunQvane, std::string("settle\nscreen\nkey ") + answer +
                                                 "\nwait 7\nsettle\nscreen\n");
    EXPECT_TRUE(Shows(run, 0, question)) << run;
    if (answer == std::string("r")) {
      EXPECT_TRUE(Shows(run, 1, "MAIN MENU")) << run;
    } else {
      EXPECT_TRUE(Shows(run, 1, kNotRead)) << run;
    }
    EXPECT_EQ(ReadHostFile("TOVIK.OPT"), std::string(pattern.begin(), pattern.end()));
  }
}

}  // namespace
