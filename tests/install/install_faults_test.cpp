// The installer's copy under failing DOS file services, at each step of a
// copy (open, create, read, write, close) and the kinds of failure a disk
// has (a fault, write protection, a full disk, a short read). The file being
// copied is never left in part, the files copied before it are whole, the
// operator's option file in the target keeps its bytes, and the installer
// names the failure and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "install/tables.h"
#include "install_fixture.h"
#include "pc/dos.h"
#include "pc/dos_faults.h"

namespace {

namespace fs = std::filesystem;
using installtest::InstallTest;
using pc::dos::Fault;
using pc::dos::Service;

constexpr const char* kSettings = "the operator's settings";

struct Case {
  const char* name;
  Fault fault;
  const char* answers;  // keys for Abort/Retry questions
  int exitCode;         // 0 after the copy step's own message, else the code
  const char* shown;    // the message
};

class InstallFaultsTest : public InstallTest, public ::testing::WithParamInterface<Case> {};

// The second copy (QVANE.EXE) fails; LUMADO.BAT was copied before it.
TEST_P(InstallFaultsTest, NothingIsLeftInPartAndTheOptionFileSurvives) {
  fs::create_directory(Path("QVANE"));
  WriteFile("QVANE/TOVIK.OPT", kSettings);
  pc::dos::ScopedFaults faults;
  pc::dos::ArmFault(GetParam().fault);
  std::string script = "settle\n";
  for (const char* k = GetParam().answers; *k != '\0'; ++k) {
    script += std::string("key ") + *k + "\nsettle\n";
  }
  auto run = Install({"C:\\QVANE"}, script + "screen\n");
  ASSERT_TRUE(run.exited) << run;
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run;
  EXPECT_TRUE(run.Last().Shows(GetParam().shown)) << run;
  EXPECT_FALSE(run.Last().Shows("Installation Complete")) << run;
  EXPECT_EQ(ReadFile("QVANE/TOVIK.OPT"), kSettings);
  EXPECT_EQ(ReadFile("QVANE/LUMADO.BAT"), Contents("LUMADO.BAT"));
  EXPECT_FALSE(Exists("QVANE/QVANE.EXE")) << "no partial copy";
  // A second run, with the disk well again, completes the installation.
  pc::dos::ClearFaults();
  auto again = Install({"C:\\QVANE"});
  EXPECT_TRUE(again.Last().Shows("Installation Complete")) << again;
  EXPECT_EQ(ReadFile("QVANE/QVANE.EXE"), Contents("QVANE.EXE"));
  EXPECT_EQ(ReadFile("QVANE/TOVIK.OPT"), kSettings);
}

constexpr pc::Word kFewBytes = 5;

INSTANTIATE_TEST_SUITE_P(
    EveryStep, InstallFaultsTest,
    ::testing::Values(
        // Open and create ask Abort/Retry twice before giving up.
        Case{"SourceOpenFails",
             {Service::kOpen, 2, pc::dos::kDriveNotReady},
             "aa",
             0,
             " Error 152 copying A:\\QVANE.EXE"},
        Case{"TargetCreateDenied",
             {Service::kCreate, 2, pc::dos::kAccessDenied},
             "aa",
             0,
             " Error 5 copying A:\\QVANE.EXE"},
        Case{"TargetReadOnlyDisk",
             {Service::kCreate, 2, pc::dos::kWriteProtected},
             "aa",
             0,
             " Error 150 copying A:\\QVANE.EXE"},
        Case{"ReadFault", {Service::kRead, 2, pc::dos::kReadFault}, "", 161, "Error 161"},
        // Fewer bytes than the file's size: a disk read error.
        Case{"ShortRead", {Service::kRead, 2, pc::dos::kOk, kFewBytes}, "", 100, "Error 100"},
        Case{"WriteFault", {Service::kWrite, 2, pc::dos::kWriteFault}, "", 160, "Error 160"},
        Case{
            "WriteProtected", {Service::kWrite, 2, pc::dos::kWriteProtected}, "", 150, "Error 150"},
        // Fewer bytes written than asked: a disk write error.
        Case{"DiskFull", {Service::kWrite, 2, pc::dos::kOk, kFewBytes}, "", 101, "Error 101"},
        // Close 3: LUMADO.BAT's two, then QVANE.EXE's target.
        Case{"TargetCloseFails", {Service::kClose, 3, pc::dos::kWriteFault}, "", 160, "Error 160"}),
    [](const auto& info) { return std::string(info.param.name); });

// An upgrade over a whole installation: each file in the target is replaced
// only by a whole new copy, so a failure part-way leaves every file whole,
// old or new, and no copy in part beside them.
struct UpgradeCase {
  const char* name;
  Fault fault;
  const char* missing;  // a file the diskette lacks, or ""
  const char* kept;     // the file that keeps its older copy
  const char* answers;
  int exitCode;
  const char* shown;
  bool completes;
};

class InstallUpgradeTest : public InstallTest, public ::testing::WithParamInterface<UpgradeCase> {
 protected:
  static std::string Older(std::string_view name) { return "older copy of " + std::string(name); }
};

TEST_P(InstallUpgradeTest, EveryFileStaysWholeAndTheOldProgramIsKept) {
  const UpgradeCase& c = GetParam();
  fs::create_directory(Path("QVANE"));
  for (const auto& row : install::kDistributionList) {
    WriteFile("QVANE/" + std::string(row.Name), Older(row.Name));
  }
  if (*c.missing != '\0') fs::remove(Path(Disk(c.missing)));
  pc::dos::ScopedFaults faults;
  if (c.fault.nth > 0) pc::dos::ArmFault(c.fault);
  std::string script = "settle\n";
  for (const char* k = c.answers; *k != '\0'; ++k) {
    script += std::string("key ") + *k + "\nsettle\n";
  }
  auto run = Install({"C:\\QVANE"}, script + "screen\n");
  ASSERT_TRUE(run.exited) << run;
  EXPECT_EQ(run.exitCode, c.exitCode) << run;
  EXPECT_TRUE(run.Last().Shows(c.shown)) << run;
  EXPECT_EQ(run.Last().Shows("Installation Complete"), c.completes) << run;
  std::vector<std::string> names;
  for (const auto& row : install::kDistributionList) {
    std::string name(row.Name);
    names.push_back(name);
    std::string now = ReadFile("QVANE/" + name);
    EXPECT_TRUE(now == Older(name) || now == Contents(name)) << name << ": " << now;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(Names("QVANE"), names) << "no copy left beside the files";
  EXPECT_EQ(ReadFile("QVANE/" + std::string(c.kept)), Older(c.kept));
  EXPECT_EQ(ReadFile("QVANE/LUMADO.BAT"), Contents("LUMADO.BAT")) << "replaced before";
  EXPECT_EQ(ReadFile("QVANE/TOVIK.OPT"), Older("TOVIK.OPT"));
}

// Call 1 of a service is LUMADO.BAT's, call 2 QVANE.EXE's.
constexpr pc::Word kSomeBytes = 5;
constexpr Fault kNoFault{Service::kOpen, 0};

INSTANTIATE_TEST_SUITE_P(Failures, InstallUpgradeTest,
                         ::testing::Values(
                             // QVANE.EXE's new copy does not fit: the old program stays.
                             UpgradeCase{"DiskFullOnTheProgram",
                                         {Service::kWrite, 2, pc::dos::kOk, kSomeBytes},
                                         "",
                                         "QVANE.EXE",
                                         "",
                                         101,
                                         "Error 101",
                                         false},
                             UpgradeCase{"WriteFaultOnTheProgram",
                                         {Service::kWrite, 2, pc::dos::kWriteFault},
                                         "",
                                         "QVANE.EXE",
                                         "",
                                         160,
                                         "Error 160",
                                         false},
                             UpgradeCase{"ProgramUnreadable",
                                         {Service::kRead, 2, pc::dos::kReadFault},
                                         "",
                                         "QVANE.EXE",
                                         "",
                                         161,
                                         "Error 161",
                                         false},
                             UpgradeCase{"ProgramSourceWillNotOpen",
                                         {Service::kOpen, 2, pc::dos::kDriveNotReady},
                                         "",
                                         "QVANE.EXE",
                                         "aa",
                                         0,
                                         " Error 152 copying A:\\QVANE.EXE",
                                         false},
                             // The diskette lacks the help file: the target's copy stays.
                             UpgradeCase{"DisketteMissingTheHelpFile", kNoFault, "QVANE.HXQ",
                                         "QVANE.HXQ", "aa", 0, " Error 2 copying A:\\QVANE.HXQ",
                                         false},
                             // The new program cannot be renamed in: after Abort the old one
                             // stays and the rest is installed.
                             UpgradeCase{"ProgramCannotBeRenamedIn",
                                         {Service::kRename, 2, pc::dos::kAccessDenied},
                                         "",
                                         "QVANE.EXE",
                                         "a",
                                         0,
                                         "Installation Complete",
                                         true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
