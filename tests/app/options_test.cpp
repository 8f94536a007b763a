/*
 * Runs the option code against a TOVIK.OPT in a scratch folder and checks both the program's state
 * and the file left on disk. A test typically plants a file, then gives Drive a callback that
 * starts the modules and loads, applies or saves, plus a script of waits, shots and keys. Where
 * the state matters, Capture copies the globals into Seen inside the callback, and the checks read
 * that copy once Drive is done. Several later tests make the load or the save fail and check that
 * what was on disk is still there.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <string>

#include "app/program.h"
#include "shell_fixture.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace {

using pc::Byte;
using qvtest::Drive;
using shelltest::PatternRecord;
using shelltest::Shows;

// What the entries saw, for the checks.
struct Seen {
  app::OptionBytes record{};
  bool loaded = false;
  Byte bits = 0, palette = 0, sensitivity = 0;
  bool sound = false, colorPalettes = false, extendedLines = false, tenths = false;
  bool countUp = false;
  std::string visitor, home;
};

// The record holds the loaded bytes, while the palette, sensitivity and flags come from the
// working state, so a check can tell a value corrected in memory from a changed record. The team
// names are not touched here; their own test fills them.
void Capture(Seen& seen) {
  seen.record = app::optionsState.OptionRecord;
  seen.loaded = app::optionsState.OptionsLoaded;
  seen.bits = app::optionsState.OptionBits;
  seen.palette = app::optionsState.PaletteNumber;
  seen.sensitivity = app::optionsState.Sensitivity;
  seen.sound = ui::soundState.SoundOn;
  seen.colorPalettes = ui::screenState.ColorPalettesInUse;
  seen.extendedLines = ui::screenState.UseExtendedLines;
  seen.tenths = app::optionsState.ShowTenths;
  seen.countUp = app::optionsState.CountUp;
}

class OptionsTest : public shelltest::ScratchFolder {
 protected:
  Seen seen;
};

constexpr Byte Bit(Byte n) { return static_cast<Byte>(1u << n); }

TEST_F(OptionsTest, OptionBitsSetTheFlags) {
  struct Case {
    Byte bits;
    // The monochrome bit works the other way round from the rest: color palettes are in use while
    // it is clear, so a bits byte of 0 gives colorPalettes true and the other three flags false.
    bool sound, colorPalettes, extendedLines, tenths;
  } cases[] = {
      {0, false, true, false, false},
      {Bit(app::kOptMonochrome), false, false, false, false},
      {Bit(app::kOptSound), true, true, false, false},
      {Bit(app::kOptExtendedLines), false, true, true, false},
      {Bit(app::kOptTenths), false, true, false, true},
      // Unused bits and the count direction touch none of these flags.
      {static_cast<Byte>(0x86 | Bit(app::kOptCountDown)), false, true, false, false},
  };
  for (const Case& c : cases) {
    app::OptionBytes record{};
    record[app::kOptionBitsOffset] = c.bits;
    record[app::kPaletteOffset] = 4;
    record[app::kSensitivityOffset] = 9;
    WriteRecord(record);
    Drive(
        [&] {
          shelltest::StartModules();
          app::LoadOptions();
          Capture(seen);
        },
        "settle\n");
    EXPECT_TRUE(seen.loaded);
    EXPECT_EQ(seen.bits, c.bits);
    EXPECT_EQ(seen.palette, 4);
    EXPECT_EQ(seen.sensitivity, 9);
    EXPECT_EQ(seen.sound, c.sound) << int(c.bits);
    EXPECT_EQ(seen.colorPalettes, c.colorPalettes) << int(c.bits);
    EXPECT_EQ(seen.extendedLines, c.extendedLines) << int(c.bits);
    EXPECT_EQ(seen.tenths, c.tenths) << int(c.bits);
  }
}

TEST_F(OptionsTest, ShortFileFillsTheRecordAsFarAsItGoes) {
  const app::OptionBytes pattern = PatternRecord();
  // Bytes 0 to 14 are written, under a lower-case name that the load must still match. Record byte
  // 14 is then checked against the pattern and byte 15 against 0.
  WriteHostFile("tovik.opt", std::string(pattern.begin(), pattern.begin() + 15));
  auto run = Drive(
      [&] {
        shelltest::StartModules();
        app::LoadOptions();
        Capture(seen);
      },
      "settle\nscreen\n");
  EXPECT_TRUE(seen.loaded);
  for (std::size_t i = 0; i < app::kOptionRecordSize; ++i) {
    EXPECT_EQ(seen.record[i], i < 15 ? pattern[i] : 0) << i;
  }
  EXPECT_EQ(seen.palette, pattern[app::kPaletteOffset]);
  EXPECT_FALSE(Shows(run, 0, "option file"));
}

TEST_F(OptionsTest, ApplyOptionsCorrectsRangesInMemoryOnly) {
  struct Case {
    // A palette outside 1 to 11 becomes 1 and a sensitivity outside 1 to 10 becomes 3, so {12, 11}
    // ends as 1 and 3 while {11, 10} is kept.
    Byte palette, sensitivity, palette_after, sensitivity_after;
  } cases[] = {
      {0, 0, 1, 3}, {12, 11, 1, 3}, {1, 1, 1, 1}, {11, 10, 11, 10}, {255, 5, 1, 5},
  };
  for (const Case& c : cases) {
    app::OptionBytes record{};
    record[app::kPaletteOffset] = c.palette;
    record[app::kSensitivityOffset] = c.sensitivity;
    record[app::kOptionBitsOffset] = Bit(app::kOptCountDown);
    WriteRecord(record);
    auto run = Drive(
        [&] {
          shelltest::StartModules();
          app::ApplyOptions();
          Capture(seen);
        },
        "settle\n");
    EXPECT_EQ(seen.palette, c.palette_after) << int(c.palette);
    EXPECT_EQ(seen.sensitivity, c.sensitivity_after) << int(c.sensitivity);
    EXPECT_FALSE(seen.countUp);
    // The raw byte keeps the bad value: with 255 in the file, PaletteNumber is 1 but OptionRecord
    // and the file still hold 255.
    EXPECT_EQ(seen.record[app::kPaletteOffset], c.palette);
    EXPECT_EQ(ReadHostFile("TOVIK.OPT"), std::string(record.begin(), record.end()));
  }
}

TEST_F(OptionsTest, MissingFileIsReportedAndEndsWithCodeTwo) {
  auto run = Drive(
      [&] {
        shelltest::StartModules();
        app::ApplyOptions();
        // Reached only if ApplyOptions returns, which it must not do here: once Space answers the
        // message the program ends, and the second shot must lack this text.
        ui::WriteAt(1, 1, "went on");
      },
      "settle\nscreen\nkey Space\nsettle\nscreen\n");
  EXPECT_EQ(run.status, app::kExitNoOptionFile);
  EXPECT_TRUE(Shows(run, 0, "No option file"));
  EXPECT_FALSE(Shows(run, 1, "went on"));
}

TEST_F(OptionsTest, TeamNamesAreTrimmedAndCutToTwelve) {
  app::OptionBytes record{};
  const std::string visitor = "  Eagles\t";
  // A name is stored as a length byte followed by its letters. Here the length is 9: two spaces,
  // six letters and a tab, of which trimming leaves the six.
  record[app::kVisitorNameOffset] = static_cast<Byte>(visitor.size());
  std::copy(visitor.begin(), visitor.end(), record.begin() + app::kVisitorNameOffset + 1);
  const std::string home = "ABCDEFGHIJKLM";  // a bad length byte of 13
  record[app::kHomeNameOffset] = static_cast<Byte>(home.size());
  std::copy(home.begin(), home.end(), record.begin() + app::kHomeNameOffset + 1);
  WriteRecord(record);
  Drive(
      [&] {
        shelltest::StartModules();
        seen.visitor = app::VisitorTeamName();
        seen.home = app::HomeTeamName();
      },
      "settle\n");
  EXPECT_EQ(seen.visitor, "Eagles");
  EXPECT_EQ(seen.home, "ABCDEFGHIJKL");
}

// Loads the pattern record, changes the two settings SaveOptions writes
// back and saves.
void LoadChangeAndSave(Seen& seen) {
  shelltest::StartModules();
  app::LoadOptions();
  app::optionsState.PaletteNumber = 7;
  // Flipping the bit, not setting it, changes the byte whatever the pattern holds there, so a save
  // can be told from no save.
  app::optionsState.OptionBits =
      static_cast<Byte>(app::optionsState.OptionBits ^ Bit(app::kOptSound));
  app::SaveOptions();
  Capture(seen);
}

TEST_F(OptionsTest, SaveWritesTwoBytesAndKeepsEveryOther) {
  const app::OptionBytes pattern = PatternRecord();
  WriteRecord(pattern);
  auto run = Drive([&] { LoadChangeAndSave(seen); }, "wait 0.3\nscreen\nsettle\n");
  EXPECT_TRUE(Shows(run, 0, "Saving Configuration..."));
  app::OptionBytes expected = pattern;
  expected[app::kPaletteOffset] = 7;
  expected[app::kOptionBitsOffset] =
      static_cast<Byte>(pattern[app::kOptionBitsOffset] ^ Bit(app::kOptSound));
  // Sensitivity is not copied back: byte 4 stays as the record holds it.
  EXPECT_EQ(ReadHostFile("TOVIK.OPT"), std::string(expected.begin(), expected.end()));
  // The file kept its name and nothing else was left beside it.
  EXPECT_EQ(HostNames(), std::vector<std::string>{"TOVIK.OPT"});
}

// Whatever is planted at the temporary name (a link or a second name of
// a file elsewhere, a pipe) is put aside, never written through or waited
// on: the options are saved and the file elsewhere is as it was.
TEST_F(OptionsTest, NothingPlantedAtTheTemporaryNameIsFollowed) {
  enum class Plant { kLink, kHardLink, kPipe, kDanglingLink };
  for (Plant plant : {Plant::kLink, Plant::kHardLink, Plant::kPipe, Plant::kDanglingLink}) {
    SCOPED_TRACE(static_cast<int>(plant));
    std::filesystem::remove_all(Host("outside"));
    std::filesystem::create_directory(Host("outside"));
    WriteHostFile("outside/kept", "outside");
    const std::string temp = Host("Tovik.$$$");
    // Clears what an earlier round may have left. The call removes a link itself and not its
    // target, and does nothing when the name is free.
    std::filesystem::remove(temp);
    switch (plant) {
      case Plant::kLink: std::filesystem::create_symlink(Host("outside/kept"), temp); break;
      case Plant::kHardLink: std::filesystem::create_hard_link(Host("outside/kept"), temp); break;
      // Opening a pipe for writing normally blocks until a reader opens it, and the test starts
      // none, so a save that opened this name could hang the run.
      case Plant::kPipe: ASSERT_EQ(mkfifo(temp.c_str(), 0600), 0); break;
      // The target does not exist, so a create that followed the link would make outside/made; the
      // check below looks for it.
      case Plant::kDanglingLink: std::filesystem::create_symlink(Host("outside/made"), temp); break;
    }
    const app::OptionBytes pattern = PatternRecord();
    // Each round needs the unsaved pattern back: the round before changed the file, so the check
    // that the bytes differ would otherwise pass without a new save.
    WriteRecord(pattern);
    auto run = Drive([&] { LoadChangeAndSave(seen); }, "wait 0.3\nscreen\nsettle\n");
    EXPECT_FALSE(Shows(run, 0, "Options not saved")) << run;
    EXPECT_NE(ReadHostFile("TOVIK.OPT"), std::string(pattern.begin(), pattern.end())) << "saved";
    EXPECT_EQ(ReadHostFile("outside/kept"), "outside");
    EXPECT_FALSE(std::filesystem::exists(Host("outside/made")));
    EXPECT_EQ(HostNames(), (std::vector<std::string>{"TOVIK.OPT", "outside"}));
  }
}

TEST_F(OptionsTest, FailedSaveKeepsTheOldFileAndSaysSo) {
  const app::OptionBytes pattern = PatternRecord();
  WriteRecord(pattern);
  // The temporary file cannot be created where a folder of its name is.
  std::filesystem::create_directory(Host("Tovik.$$$"));
  auto run = Drive([&] { LoadChangeAndSave(seen); }, "settle\nscreen\nkey Space\nsettle\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Shows(run, 0, "Options not saved; the option file is unchanged"));
  EXPECT_EQ(ReadHostFile("TOVIK.OPT"), std::string(pattern.begin(), pattern.end()));
}

TEST_F(OptionsTest, UnreadableFileIsReportedAndNeverOverwritten) {
  // A folder of the file's name exists but cannot be opened as the file.
  std::filesystem::create_directory(Host("TOVIK.OPT"));
  // The key A answers the open error with Abort. The first shot shows the load's message, Space
  // closes it, and the second shows the save refused, since SaveOptions is still called after the
  // failed load.
  auto run = Drive([&] { LoadChangeAndSave(seen); },
                   "settle\nkey A\nsettle\nscreen\nkey Space\nsettle\nscreen\nkey Space\nsettle\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Shows(run, 0, "Error opening option file"));
  EXPECT_TRUE(Shows(run, 1, "Options not saved"));
  EXPECT_FALSE(seen.loaded);
  EXPECT_TRUE(std::filesystem::is_directory(Host("TOVIK.OPT")));
  EXPECT_EQ(HostNames(), std::vector<std::string>{"TOVIK.OPT"});
}

TEST_F(OptionsTest, FileThatCouldNotBeReadIsNotReplaced) {
  const app::OptionBytes pattern = PatternRecord();
  WriteRecord(pattern);
  std::filesystem::permissions(Host("TOVIK.OPT"), std::filesystem::perms::owner_write);
  // Every file is readable as root: the program runs as a user.
  auto run = qvtest::DriveWithoutRoot(
      folder, [&] { LoadChangeAndSave(seen); },
      "settle\nkey A\nsettle\nkey Space\nsettle\nscreen\nkey Space\nsettle\n");
  // Read access has to come back before the check below can open the file as an ordinary user.
  std::filesystem::permissions(Host("TOVIK.OPT"), std::filesystem::perms::owner_all);
  EXPECT_TRUE(Shows(run, 0, "Options not saved")) << run;
  EXPECT_EQ(ReadHostFile("TOVIK.OPT"), std::string(pattern.begin(), pattern.end()));
}

}  // namespace
