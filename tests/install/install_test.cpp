/*
 * Runs the whole installer on a scratch diskette and compares the lines left on the screen, the
 * exit code and the files on the host. A test lays out host files, calls Install, which maps C: to
 * the scratch folder and A: to DISK inside it, and then checks the result. Several tests install
 * more than once into one folder, so a later run meets what the earlier one left. Two tests need
 * other drives or another current directory and call qvtest::Drive themselves. HOME, the file size
 * limit and drive D: outlive a run, so they are put back before the checks.
 */
#include <sys/resource.h>
#include <algorithm>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/tables.h"
#include "install_fixture.h"
#include "pc/environment.h"
#include "sys/fileops.h"
#include "sys/ioerror.h"

namespace {

using installtest::InstallTest;
using installtest::kDisk;
namespace fs = std::filesystem;
using install::kDistributionList;

const std::string kHeader = " QUORVANE v2.0 Installation";

// Gives the lines from index first to the end, or an empty list when first is past them. That also
// covers a caller's size() - n on too short a screen: with 3 lines, 3 - 4 wraps to a huge
// std::size_t, the list comes back empty and the comparison fails instead of reading out of range.
std::vector<std::string> From(const std::vector<std::string>& lines, std::size_t first) {
  if (first >= lines.size()) return {};
  return {lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end()};
}

TEST_F(InstallTest, FreshInstallCreatesTheTargetAndCopiesEveryFileOnce) {
  auto run = Install({"C:\\QVANE"});
  ASSERT_TRUE(run.exited) << run;
  EXPECT_EQ(run.exitCode, 0) << run;
  auto lines = Lines(run);
  // Has to stop the test here, because the indexes 0 to 3 and size() - 2 below rely on at least
  // four lines.
  ASSERT_GE(lines.size(), 4u) << run;
  EXPECT_EQ(lines[0], kHeader);
  EXPECT_FALSE(lines[1].empty()) << "copyright line";
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], " Searching for older software version...");
  // Filled in table order, and CopyLines keeps screen order, so the comparison notices a file that
  // is missing, repeated or out of turn.
  std::vector<std::string> expected;
  for (const auto& row : kDistributionList) {
    std::string name(row.Name);
    expected.push_back(" Copying A:\\" + name + " to C:\\QVANE\\" + name);
    EXPECT_EQ(ReadFile("QVANE/" + name), Contents(name)) << name;
  }
  EXPECT_EQ(CopyLines(run), expected) << run;
  EXPECT_EQ(From(lines, lines.size() - 2),
            (std::vector<std::string>{"", " Installation Complete"}));
  EXPECT_TRUE(Exists("QVANE")) << "a DOS name is made in upper case";
  // SetUp writes both diskette files the same way, so the difference in the execute bit has to
  // come from the installer and not from the source files.
  auto perms = fs::status(Path("QVANE/QVANE.EXE")).permissions();
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none) << "the programs can be run";
  EXPECT_EQ(fs::status(Path("QVANE/QVANE.DOC")).permissions() & fs::perms::owner_exec,
            fs::perms::none);
}

// "A" is the scoreboard's 43/50-line parameter, not the installer's: it
// names the target, and the lines stay on the 25-line screen at the end.
TEST_F(InstallTest, ATargetNamedAKeepsItsLines) {
  // The name is relative and the current directory is A:\, so the files land in DISK/A on the
  // host.
  auto run = Install({"A"});
  ASSERT_TRUE(run.exited) << run;
  EXPECT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(run.Last().rows.size(), 25u) << run;
  EXPECT_EQ(CopyLines(run).size(), kDistributionList.size()) << run;
  EXPECT_TRUE(run.Last().Shows(" Installation Complete")) << run;
  for (const auto& row : kDistributionList) {
    EXPECT_EQ(ReadFile(std::string(kDisk) + "/A/" + std::string(row.Name)), Contents(row.Name));
  }
}

// The first run supplies a complete target, which is then changed by hand. One copy fewer is
// expected the second time, because an existing TOVIK.OPT is neither overwritten nor listed, while
// the altered QVANE.EXE must get the diskette's contents back.
TEST_F(InstallTest, SecondRunKeepsTheOptionFileReplacesTheRestAndRemovesOldEditions) {
  ASSERT_EQ(Install({"C:\\QVANE"}).exitCode, 0);
  WriteFile("QVANE/TOVIK.OPT", "the operator's settings");
  WriteFile("QVANE/QVANE.EXE", "an older scoreboard");
  // The lower-case name checks that old editions are found whatever the case of the host's file
  // name.
  for (const char* old : {"VORNIKA.EXE", "vornika.cfg", "MELTRAVE.DAT", "KIVOS.DAT"}) {
    WriteFile(std::string("QVANE/") + old, "older edition");
  }
  WriteFile("QVANE/SEASON.TXT", "the operator's own file");
  // Begins like the old files above but is a directory, so it has to survive the clean-up.
  fs::create_directory(Path("QVANE/VORNIKA.DIR"));

  auto run = Install({"C:\\QVANE"});
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(CopyLines(run).size(), kDistributionList.size() - 1) << run;
  EXPECT_FALSE(run.Last().Shows("TOVIK.OPT")) << run;
  EXPECT_EQ(ReadFile("QVANE/TOVIK.OPT"), "the operator's settings");
  EXPECT_EQ(ReadFile("QVANE/QVANE.EXE"), Contents("QVANE.EXE"));
  std::vector<std::string> names;
  // The exact contents of the folder: the distribution plus the two entries that must stay. Names
  // returns a sorted list, so this one is sorted too.
  for (const auto& row : kDistributionList) names.emplace_back(row.Name);
  names.push_back("SEASON.TXT");
  names.push_back("VORNIKA.DIR");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(Names("QVANE"), names) << "older-edition files go, directories and other files stay";
  EXPECT_TRUE(run.Last().Shows(" Installation Complete"));
}

TEST_F(InstallTest, SpellingsOfOneTargetNameTheSameFolder) {
  // The runs share one scratch folder. The first creates QVANE and the others must find it again:
  // on a host that tells case apart, a spelling taken literally would show up as a second folder
  // in Names("").
  for (const char* target :
       {"c:\\qvane", "C:\\QVANE\\", "C:\\QVANE", "C:\\qvane\\.\\", "c:/Qvane/"}) {
    auto run = Install({target});
    ASSERT_EQ(run.exitCode, 0) << run;
    // Stops the test before front() is called on an empty list, which would be undefined.
    ASSERT_FALSE(CopyLines(run).empty()) << target << run;
    EXPECT_EQ(CopyLines(run).front(), " Copying A:\\LUMADO.BAT to C:\\QVANE\\LUMADO.BAT") << target;
    EXPECT_EQ(Names(""), (std::vector<std::string>{"DISK", "QVANE"})) << target;
  }
}

TEST_F(InstallTest, UsageForNoParameterTwoParametersAndTheSourceFolder) {
  struct Case {
    std::vector<std::string> params;
    std::vector<std::string> before;  // between the header and the usage text
  } cases[] = {
      {{}, {}},
      {{""}, {}},
      {{"C:\\QVANE", "C:\\OTHER"}, {"Invalid number of parameters"}},
      {{"A:\\"}, {}},
      {{"a:"}, {}},
      {{"A:\\."}, {}},
      {{"C:\\disk"}, {}},  // the diskette's folder through another drive
      {{"C:\\LINK"}, {}},  // and through a link to it
  };
  // Made before the first run, because the {"C:\\LINK"} case needs it and the folder listing after
  // each case expects it.
  fs::create_directory_symlink(Path(kDisk), Path("LINK"));
  // The usage text: how to start the installer from the diskette, with an
  // example and a note on other drives, after two blank lines.
  const std::vector<std::string> usage = From(Lines(Install({})), 3);
  ASSERT_GE(usage.size(), 3u);
  EXPECT_EQ(usage[0], "");
  EXPECT_EQ(usage[1], "");
  EXPECT_EQ(usage[2], "TO INSTALL:");
  EXPECT_NE(
      std::find(usage.begin(), usage.end(), "   install the package (ex: \"INSTALL C:\\QVANE\")"),
      usage.end());
  EXPECT_EQ(usage.back(),
            "      substitute the drive letter of the drive you are using for A: above.");
  for (const Case& c : cases) {
    auto run = Install(c.params);
    ASSERT_EQ(run.exitCode, 0) << run;
    auto lines = Lines(run);
    ASSERT_GE(lines.size(), 3u) << run;
    EXPECT_EQ(lines[0], kHeader);
    // A message such as "Invalid number of parameters" comes before the usage text and does not
    // replace it, so the two are joined in that order.
    std::vector<std::string> expected = c.before;
    expected.insert(expected.end(), usage.begin(), usage.end());
    EXPECT_EQ(From(lines, 3), expected) << run;
    EXPECT_EQ(Names(""), (std::vector<std::string>{"DISK", "LINK"})) << run;
  }
  EXPECT_EQ(Names(kDisk).size(), kDistributionList.size()) << "the diskette is untouched";
  for (const auto& row : kDistributionList) EXPECT_EQ(ReadFile(Disk(row.Name)), Contents(row.Name));
}

TEST_F(InstallTest, TwoParametersRingTheBell) {
  // The script asks for the sounds instead of the screen, so run.sounds holds one record, which
  // must not be empty.
  auto run = Install({"one", "two"}, "settle\nsounds\n");
  ASSERT_EQ(run.sounds.size(), 1u) << run;
  EXPECT_FALSE(run.sounds[0].empty()) << run;
}

// Case decides here: /T starts the size test, while /t is a folder name. It is resolved against
// A:\, so the screen shows A:\T, but the host folder inside DISK is spelled t.
TEST_F(InstallTest, LowerCaseSlashTIsATarget) {
  auto run = Install({"/t"});
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(CopyLines(run).size(), kDistributionList.size()) << run;
  EXPECT_EQ(CopyLines(run).front(), " Copying A:\\LUMADO.BAT to A:\\T\\LUMADO.BAT");
  EXPECT_TRUE(Exists(Disk("t/QVANE.EXE"))) << "a host-form name keeps its spelling";
}

TEST_F(InstallTest, SizeTestSumsTheTenFilesOrStopsAtAMissingOne) {
  // Worked out from the same Contents that SetUp writes. LUMADO.BAT, for example, counts 17 + 10 +
  // 2 = 29 bytes: the fixed text, the name and the line end.
  std::uint32_t total = 0;
  for (const auto& row : kDistributionList)
    total += static_cast<std::uint32_t>(Contents(row.Name).size());
  auto run = Install({"/T"});
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(From(Lines(run), 3), (std::vector<std::string>{"Disk 1: " + std::to_string(total)}));

  // With one file gone, the error line must stand in place of the total, not beside it, and the
  // exit code stays 0.
  fs::remove(Path(Disk("QVANE.ICO")));
  run = Install({"/T"});
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(From(Lines(run), 3),
            (std::vector<std::string>{"Error " + std::to_string(pc::dos::kFileNotFound) +
                                      " on QVANE.ICO, aborting test..."}));
  EXPECT_EQ(Names(""), (std::vector<std::string>{"DISK"})) << "the size test installs nothing";
}

TEST_F(InstallTest, EscBetweenFilesStopsTheCopyOtherKeysAreIgnored) {
  auto run = Install({"C:\\QVANE"}, "key Esc\nsettle\nscreen\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_TRUE(CopyLines(run).empty()) << run;
  EXPECT_EQ(From(Lines(run), 3),
            (std::vector<std::string>{" Searching for older software version...", "Aborted..."}));
  // Names throws if the folder does not exist, so this also shows that the target is made before
  // the first key is read and stays after the abort.
  EXPECT_TRUE(Names("QVANE").empty());

  // x is read before the first file, Esc before the second.
  run = Install({"C:\\QVANE"}, "key x Esc\nsettle\nscreen\n");
  EXPECT_EQ(CopyLines(run).size(), 1u) << run;
  EXPECT_TRUE(run.Last().Shows("Aborted...")) << run;
  EXPECT_EQ(Names("QVANE"), (std::vector<std::string>{"LUMADO.BAT"}));

  // A second run completes the partial installation.
  run = Install({"C:\\QVANE"}, "key x F1 Enter\nsettle\nscreen\n");
  // The full count, not one fewer: LUMADO.BAT is copied again, and TOVIK.OPT had not been reached
  // by the aborted run, so there is no option file to keep.
  EXPECT_EQ(CopyLines(run).size(), kDistributionList.size()) << run;
  EXPECT_TRUE(run.Last().Shows(" Installation Complete")) << run;
}

TEST_F(InstallTest, TargetsThatCannotBeMadeAreRefused) {
  fs::create_directory(Path("long"));
  // 3 + 70 = 73 characters before any file name is added.
  const std::string tooLong = "C:\\" + std::string(70, 'X');
  // The targets cover a missing parent folder, a drive the fixture does not map, both wildcards, a
  // control character and an overlong name. In "\x01NE" the escape ends at N because N is not a
  // hex digit; a letter from A to F there would become part of it.
  for (std::string target : std::vector<std::string>{"C:\\NO\\SUCH\\PLACE", "Q:\\QVANE", "C:\\QV*",
                                                     "C:\\QV?NE", "C:\\QV\x01NE", tooLong}) {
    auto run = Install({target});
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(From(Lines(run), 3), (std::vector<std::string>{"Invalid Destination Path"}))
        << target << run;
    EXPECT_EQ(Names(""), (std::vector<std::string>{"DISK", "long"})) << target;
  }
}

TEST_F(InstallTest, AnEmptyDriveRootIsATarget) {
  fs::create_directory(Path("EMPTY"));
  std::string root = folder;
  qvtest::DriveOptions options;
  options.params = {"D:\\"};
  auto run = qvtest::Drive(
      [root] {
        // Install maps just A: and C:, so this test sets up its own drives. A: must be mapped
        // before ChDir can make it current.
        pc::dos::MapDrive('C', root);
        pc::dos::MapDrive('A', root + "/DISK");
        pc::dos::MapDrive('D', root + "/EMPTY");
        pc::dos::ChDir("A:\\");
        install::RunInstall();
      },
      "settle\nscreen\n", options);
  // TearDown resets A: and C: but not D:, so the mapping would otherwise reach later tests.
  pc::dos::MapDrive('D', "");
  EXPECT_EQ(CopyLines(run).size(), kDistributionList.size()) << run;
  EXPECT_EQ(Names("EMPTY").size(), kDistributionList.size());
}

TEST_F(InstallTest, HomeFolderTargetsGoThroughTheDriveMap) {
  fs::create_directory(Path("home"));
  const char* saved = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  std::string previous = saved ? saved : "";
  setenv("HOME", Path("home").c_str(), 1);
  // Take follows each change of HOME so that pc::environment sees the new value. Both installs
  // have to run before HOME is put back.
  pc::environment::Take();
  auto run = Install({"~/Games"});
  auto outside = Install({"~"}, "settle\nscreen\n");
  setenv("HOME", previous.c_str(), 1);
  pc::environment::Take();

  ASSERT_EQ(run.exitCode, 0) << run;
  // The home folder lies inside the scratch folder, so ~/Games gets a name on C:. The screen shows
  // it in upper case, while the host folder keeps the spelling Games.
  EXPECT_EQ(CopyLines(run).front(), " Copying A:\\LUMADO.BAT to C:\\HOME\\GAMES\\LUMADO.BAT")
      << run;
  EXPECT_TRUE(Exists("home/Games/QVANE.EXE"));
  EXPECT_EQ(CopyLines(outside).size(), kDistributionList.size()) << outside;
}

TEST_F(InstallTest, ADiskettePathTooLongForItsFileNamesIsRefused) {
  // "C:\" + 64 + "\" is 68 characters: with TORVELIN.EXE, 80. One more is
  // too many.
  for (std::size_t length : {64u, 65u}) {
    const std::string disk(length, 'D');
    fs::create_directory(Path(disk));
    for (const auto& row : kDistributionList) WriteFile(disk + "/" + std::string(row.Name), "x");
    std::string root = folder;
    qvtest::DriveOptions options;
    options.params = {"C:\\QVANE"};
    options.lineProgram = true;
    auto run = qvtest::Drive(
        [root, disk] {
          pc::dos::MapDrive('C', root);
          pc::dos::ChDir("C:\\" + disk);
          install::RunInstall();
        },
        "settle\nscreen\n", options);
    ASSERT_TRUE(run.exited) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    if (length == 64u) {
      EXPECT_EQ(CopyLines(run).size(), kDistributionList.size()) << run;
    } else {
      EXPECT_EQ(From(Lines(run), 3), (std::vector<std::string>{"Invalid Source Path"})) << run;
      EXPECT_FALSE(Exists("QVANE")) << "nothing is made";
    }
    // Clears the target of the 64-character round; otherwise the check that the 65-character round
    // makes no QVANE would find the old one.
    fs::remove_all(Path("QVANE"));
  }
}

// Host files may not grow beyond kLimit bytes: QVANE.EXE's second block
// cannot be written.
constexpr rlim_t kLimit = 40000;

TEST_F(InstallTest, ACopyFailingPartWayLeavesNoPartialFile) {
  WriteFile(Disk("QVANE.EXE"), std::string(3 * sys::kCopyBufferMax, 'q'));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The soft limit alone is lowered, and that needs a hard limit above kLimit. The hard one stays
  // as it was, since an ordinary process could not raise it again.
  ASSERT_GT(saved.rlim_max, kLimit);
  rlimit limit{kLimit, saved.rlim_max};
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with an error that the installer can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  auto run = Install({"C:\\QVANE"});
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_TRUE(run.exited) << run;
  EXPECT_EQ(run.exitCode, sys::kDiskWriteError) << run;
  EXPECT_TRUE(run.Last().Shows("Error 101")) << run;
  // LUMADO.BAT was complete before the failure and stays. The files after QVANE.EXE are missing
  // because the error ends the run.
  EXPECT_EQ(Names("QVANE"), (std::vector<std::string>{"LUMADO.BAT"})) << "no partial QVANE.EXE";
}

// Every kind, with the documentation question answered N, then Y.
constexpr install::DistRow kKinds[] = {
    {"ONE.TXT", 1},      {"TWO.TXT", 2},    {"DOC3.TXT", 3},     {"DOC3B.TXT", 3},
    {"DOC4.TXT", 4},     {"FIVE.TXT", 5},   {"FIFTEEN.TXT", 15}, {"ZERO.TXT", 0},
    {"SIXTEEN.TXT", 16}, {"DISK1.TXT", 17}, {"DISK2.TXT", 18},   {"BIG.TXT", 32},
};
constexpr bool kTwoDisks[] = {true, true};

// Replaces the distribution with rows of each kind under test. By the cases below, kind 1 is
// copied regardless, kinds 2, 5, 15 and 17 when the file is missing, and kinds 3 and 4 when the
// answer is yes. Kinds 0, 16, 18 and 32 are not copied in any case.
TEST_F(InstallTest, EveryKindDeletesKeepsAndCopiesAsItSays) {
  install::Tables tables;
  tables.Distribution = kKinds;
  tables.Disk = kTwoDisks;
  for (const auto& row : kKinds) WriteFile(Disk(row.Name), "new");
  fs::create_directory(Path("T"));
  // Every file is there already, except those named missing here.
  auto fill = [&](bool missing) {
    // Resets the target for each case, since the previous run has left "new" files in it. Removing
    // first gives both settings the same start.
    for (const auto& row : kKinds) {
      fs::remove(Path("T/" + std::string(row.Name)));
      if (!missing) WriteFile("T/" + std::string(row.Name), "old");
    }
  };
  struct Case {
    bool missing;
    char answer;
    std::vector<std::string> copied;
  } cases[] = {
      {false, 'n', {"ONE.TXT"}},
      {false, 'Y', {"ONE.TXT", "DOC3.TXT", "DOC3B.TXT", "DOC4.TXT"}},
      {true, 'N', {"ONE.TXT", "TWO.TXT", "FIVE.TXT", "FIFTEEN.TXT", "DISK1.TXT"}},
      {true,
       'y',
       {"ONE.TXT", "TWO.TXT", "DOC3.TXT", "DOC3B.TXT", "DOC4.TXT", "FIVE.TXT", "FIFTEEN.TXT",
        "DISK1.TXT"}},
  };
  for (const Case& c : cases) {
    fill(c.missing);
    // The first screen is taken while the question waits. The q must be ignored there, so the
    // letter after it is the answer, and the second screen shows the finished run.
    auto run =
        Install({"C:\\T"},
                "settle\nscreen\nkey q " + std::string(1, c.answer) + "\nsettle\nscreen\n", tables);
    ASSERT_EQ(run.screens.size(), 2u) << run;
    EXPECT_TRUE(run.screens[0].Shows(" Install Documentation Files?  (y/n) ")) << run;
    std::vector<std::string> copied;
    // Keeps the part after the last backslash: " Copying A:\ONE.TXT to C:\T\ONE.TXT" gives
    // ONE.TXT.
    for (const auto& line : CopyLines(run)) copied.push_back(line.substr(line.rfind('\\') + 1));
    EXPECT_EQ(copied, c.copied) << run;
    int questions = 0;
    for (const auto& line : Lines(run)) questions += line.find("(y/n)") != std::string::npos;
    EXPECT_EQ(questions, 1) << "asked once, before the first row of kind 3";
    for (const auto& row : kKinds) {
      std::string name(row.Name);
      bool isCopied = std::find(c.copied.begin(), c.copied.end(), name) != c.copied.end();
      // A file that was not copied must be as fill left it: "old" if it was there, absent if not.
      // A refused documentation file therefore keeps its old copy.
      std::string want = isCopied ? "new" : (c.missing ? "" : "old");
      EXPECT_EQ(Exists("T/" + name) ? ReadFile("T/" + name) : "", want) << name << run;
    }
  }
}

constexpr install::RenameRow kRenames[] = {{"SCORE*.EXE", ".OLD"}, {"*.C", "BAK"}, {"", ""}};

TEST_F(InstallTest, RenamesKeepTheirFilesInTheTargetAndNoteTheUpgrade) {
  fs::create_directory(Path("QVANE"));
  WriteFile("QVANE/SCOREA.EXE", "a");
  WriteFile("QVANE/SCOREB.EXE", "b");
  WriteFile("QVANE/X.C", "c");
  WriteFile("QVANE/TOVIK.OPT", "settings");
  install::Tables tables;
  tables.Rename = kRenames;
  auto run = Install({"C:\\QVANE"}, "settle\nscreen\n", tables);
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(ReadFile("QVANE/SCOREA.OLD"), "a");
  EXPECT_EQ(ReadFile("QVANE/SCOREB.OLD"), "b");
  EXPECT_EQ(ReadFile("QVANE/X.BAK"), "c");
  EXPECT_FALSE(Exists("QVANE/SCOREA.EXE"));
  // A renamed file that lost its folder would turn up in the scratch root or on the diskette; this
  // listing covers the root.
  EXPECT_EQ(Names(""), (std::vector<std::string>{"DISK", "QVANE"})) << "nothing lands beside";
  auto lines = Lines(run);
  EXPECT_EQ(From(lines, lines.size() - 4),
            (std::vector<std::string>{" Installation Complete", "",
                                      " NOTE: You have been upgraded with a new program!!",
                                      "       To run, you now must type: QVANE"}))
      << run;
}

// A run killed part way leaves its copies beside the files (~INSTALL.EXT)
// and the host's temporaries of them (NAME.~ and six letters); the next run
// removes those, and nothing that only looks like them.
TEST_F(InstallTest, LeftoversOfAStoppedRunGoOthersStay) {
  ASSERT_EQ(Install({"C:\\QVANE"}).exitCode, 0);
  const std::vector<std::string> ours = {"~INSTALL.EXE", "~INSTALL.DOC", "~INSTALL.DOC.~smj7am",
                                         "QVANE.EXE.~ab12cd", "~INSTALL.EXE.~000000"};
  // Each name misses the pattern in one way: seven characters after the ~, upper-case letters, a
  // base name the installer does not treat as its own, and five characters. The names in ours show
  // that digits count among the six.
  const std::vector<std::string> others = {"~INSTALL.DOC.~toolong", "QVANE.EXE.~ABCDEF",
                                           "NOTES.TXT.~abcdef", "QVANE.EXE.~ab12c"};
  for (const auto& name : ours) WriteFile("QVANE/" + name, "left over");
  for (const auto& name : others) WriteFile("QVANE/" + name, "the operator's");
  auto run = Install({"C:\\QVANE"});
  ASSERT_EQ(run.exitCode, 0) << run;
  for (const auto& name : ours) EXPECT_FALSE(Exists("QVANE/" + name)) << name;
  for (const auto& name : others) EXPECT_EQ(ReadFile("QVANE/" + name), "the operator's") << name;
  // Removing QVANE.EXE.~ab12cd must not cost the program it was named after.
  EXPECT_EQ(ReadFile("QVANE/QVANE.EXE"), Contents("QVANE.EXE"));
}

}  // namespace
