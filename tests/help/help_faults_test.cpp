// The help viewer over the shipped help file under failing DOS file
// services: a failing open, a failing or short read of the index or of a
// page. The operator is told, the viewer comes back to the main menu with
// no window of its own left open, and the next F1 shows the help.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/program.h"
#include "pc/dos.h"
#include "pc/dos_faults.h"
#include "tests/support/driver.h"

namespace {

namespace fs = std::filesystem;
using pc::dos::Fault;
using pc::dos::Service;

struct Case {
  const char* name;
  Fault fault;
  const char* answers;  // keys for the questions and messages
  const char* shown;    // what the operator is told
};

class HelpFaultsTest : public qvtest::ScratchTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    for (const char* name : {"TOVIK.OPT", "QVANE.HXQ"}) {
      fs::copy_file(fs::path(QV_DIST_DIR) / name, Path(name));
    }
  }
};

constexpr const char* kHelpTitle = "Quorvane Help";

TEST_P(HelpFaultsTest, TheOperatorIsToldAndTheProgramGoesOn) {
  const std::string shipped = ReadFile("QVANE.HXQ");
  pc::dos::ScopedFaults faults;
  pc::dos::ArmFault(GetParam().fault);
  std::string script = "wait 7\nsettle\nkey F1\nsettle\nscreen\n";
  for (const char* k = GetParam().answers; *k != '\0'; ++k) {
    script += *k == ' ' ? "key Space\nsettle\n" : std::string("key ") + *k + "\nsettle\n";
  }
  script += "key Esc\nsettle\nscreen\nkey F1\nsettle\nscreen\nkey Esc\nsettle\nscreen\n";
  auto run = qvtest::Drive(&app::RunQvane, script);
  ASSERT_GE(run.screens.size(), 4u) << run;
  EXPECT_TRUE(run.screens[0].Shows(GetParam().shown)) << run;
  for (std::size_t menu : {1u, 3u}) {
    EXPECT_TRUE(run.screens[menu].Shows("MAIN MENU")) << run;
    EXPECT_FALSE(run.screens[menu].Shows(kHelpTitle)) << run;
    EXPECT_FALSE(run.screens[menu].Shows(GetParam().shown)) << run;
  }
  EXPECT_TRUE(run.screens[2].Shows(kHelpTitle)) << run;
  EXPECT_FALSE(run.exited) << run;
  EXPECT_EQ(ReadFile("QVANE.HXQ"), shipped);
}

constexpr pc::Word kFewBytes = 7;

INSTANTIATE_TEST_SUITE_P(
    EveryStep, HelpFaultsTest,
    ::testing::Values(
        // Open 1 and read 1 are the option file's.
        // Abort, then the message that the file could not be opened.
        Case{"OpenFails", {Service::kOpen, 2, pc::dos::kDriveNotReady}, "a ", "(A)bort, (R)etry?"},
        Case{"IndexReadFails", {Service::kRead, 2, pc::dos::kReadFault}, " ", "Help File Damaged"},
        Case{"IndexReadShort",
             {Service::kRead, 2, pc::dos::kOk, kFewBytes},
             " ",
             "Help File Damaged"},
        Case{"PageReadFails",
             {Service::kRead, 3, pc::dos::kReadFault},
             " ",
             "Error reading help file"},
        Case{"PageReadShort",
             {Service::kRead, 3, pc::dos::kOk, kFewBytes},
             " ",
             "Help File Damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
