// The configuration screen in the whole program: its form, editing the
// option rows, applying the settings at once and saving only a change.
#include "app/configuration.h"

#include <gtest/gtest.h>

#include <string>

#include "app/options.h"
#include "app/program.h"
#include "tests/support/driver.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace {

using pc::Byte;
using qvtest::Screen;

// Drives the program with scripted keys and checks the configuration form on the captured screens,
// tones, attributes and the saved options file. Each test first writes an options file with
// WriteOptions, then runs a script through Program or Drive, and compares what was captured with
// what the file holds afterwards. Runs within one test share that file, so a save made by one run
// is what the next one loads.
constexpr Byte kSound = 1 << app::kOptSound;
constexpr Byte kCountDown = 1 << app::kOptCountDown;
constexpr Byte kMonochrome = 1 << app::kOptMonochrome;
constexpr Byte kExtended = 1 << app::kOptExtendedLines;
// The first tone answers a character that does not fit; the second answers a move the form will
// not make, such as leaving a field out of range or paging past the only page.
constexpr qvtest::Tone kRefused{1000, 50};
constexpr qvtest::Tone kFailedCheck{800, 50};

// Past the splash, then "Configuration" from the main menu.
const std::string kOpen = "wait 7\nkey c\nsettle\n";

// Rows and columns count from 1 as on the screen, so column 5 starts at index 4 of the row.
std::string At(const Screen& s, int row, int column, int n) {
  return s.RowBytes(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(n));
}

// Looks for one tone among others; tests that need the exact sequence compare the whole vector.
bool Heard(const std::vector<qvtest::Tone>& tones, const qvtest::Tone& t) {
  return std::find(tones.begin(), tones.end(), t) != tones.end();
}

class ConfigurationTest : public qvtest::ScratchTest {
 protected:
  // The defaults give a valid file with sound on and all other options off, so a test names only
  // what it changes.
  struct Record {
    Byte bits = kSound;
    Byte sensitivity = 3;
    Byte palette = 2;
    std::string visitor, home;
  };
  void WriteOptions(const Record& r) {
    app::OptionBytes bytes{};
    bytes[app::kOptionBitsOffset] = r.bits;
    bytes[app::kSensitivityOffset] = r.sensitivity;
    bytes[app::kPaletteOffset] = r.palette;
    auto name = [&](std::size_t at, const std::string& s) {
      // Names are stored as a length byte followed by the characters: "LIONS" becomes 5 and then
      // five letters.
      bytes[at] = static_cast<Byte>(s.size());
      std::copy(s.begin(), s.end(), bytes.begin() + static_cast<long>(at) + 1);
    };
    name(app::kVisitorNameOffset, r.visitor);
    name(app::kHomeNameOffset, r.home);
    // Kept so that a test can prove the file was not touched, byte for byte.
    written = std::string(bytes.begin(), bytes.end());
    WriteFile("Tovik.OPT", written);
  }
  std::string Saved() const { return ReadFile("Tovik.OPT"); }
  Byte SavedByte(std::size_t at) const { return static_cast<Byte>(Saved().at(at)); }
  // Team name as saved: length byte and characters.
  std::string SavedName(std::size_t at) const {
    std::string s = Saved();
    // The length byte decides where the name ends; bytes after it are not part of the name. The
    // cast keeps a length above 127 from turning negative.
    return s.substr(at + 1, static_cast<Byte>(s[at]));
  }
  qvtest::Run Program(const std::string& script, pc::Adapter adapter = pc::Adapter::kVgaColor) {
    qvtest::DriveOptions options;
    options.adapter = adapter;
    return qvtest::Drive(&app::RunQvane, script, options);
  }
  std::string written;
};

TEST_F(ConfigurationTest, FormShowsTheSevenRowsWithLeadersAndValues) {
  WriteOptions({kSound | kCountDown, 3, 2, "TIGERS", "LIONS"});
  qvtest::Run run = Program(kOpen + "screen\n");
  const Screen& s = run.Last();
  EXPECT_EQ(At(s, 1, 5, 21), "Configuration Options") << run;
  EXPECT_EQ(At(s, 1, 65, 13), "Page  1 of  1") << run;
  const std::string rows[] = {
      "    Scoring Sensitivity . . . . . .  3",     "    Decrement Clock . . . . . . . .  YES",
      "    Use Monochrome Display  . . . .  NO ",   "    Use 43/50 Line Display  . . . .  NO ",
      "    Use Millisecond . . . . . . . .  NO ",   "    Visitor Team Name . . . . . . .  TIGERS",
      "    Home Team Name  . . . . . . . .  LIONS",
  };
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(At(s, 4 + i, 1, static_cast<int>(rows[i].size())), rows[i]) << i << run;
  }
  // The row below the seventh option must be blank, which shows that the form has no eighth row.
  EXPECT_EQ(At(s, 11, 1, 80), std::string(80, ' ')) << run;
  EXPECT_EQ(At(s, 25, 5, 17), "Esc=Exit  F1=Help") << run;
  EXPECT_EQ(At(s, 25, 68, 10), "          ") << run;
  EXPECT_EQ(s.row, 4) << run;
  // The cursor starts on the first value: the labels and leaders fill 35 columns, two spaces
  // follow, and the value begins in column 38.
  EXPECT_EQ(s.column, 38) << run;
}

TEST_F(ConfigurationTest, DownWrapsUpWrapsAndPagesBeep) {
  WriteOptions({});
  qvtest::Run run = Program(kOpen +
                            "key Down Down Down Down Down Down\nsettle\nscreen\n"
                            "key Down\nsettle\nscreen\n"
                            "key Up\nsettle\nscreen\n"
                            "sounds\nkey PgUp\nsettle\nkey PgDn\nsettle\nsounds\nscreen\n");
  ASSERT_EQ(run.screens.size(), 4u) << run;
  // The options occupy rows 4 to 10, so six Downs from row 4 reach the last one; the seventh wraps
  // to row 4, and Up from there wraps back to 10.
  EXPECT_EQ(run.screens[0].row, 10) << run;
  EXPECT_EQ(run.screens[1].row, 4) << run;
  EXPECT_EQ(run.screens[2].row, 10) << run;
  // Exactly two tones, one for PgUp and one for PgDn, and the cursor stays on row 10.
  EXPECT_EQ(run.sounds.back(), (std::vector<qvtest::Tone>{kFailedCheck, kFailedCheck})) << run;
  EXPECT_EQ(run.screens[3].row, 10) << run;
}

TEST_F(ConfigurationTest, SpaceOnDecrementClockIsSavedAndApplied) {
  WriteOptions({kSound, 3, 2, "", ""});
  qvtest::Run run = Program(kOpen + "key Down Space\nsettle\nscreen\nkey Esc\nsettle\nscreen\n");
  // One Down moves to row 5, where Space turns NO into YES before anything is saved.
  EXPECT_EQ(At(run.screens[0], 5, 38, 3), "YES") << run;
  // The sound bit must survive the save along with the new count-down bit.
  EXPECT_EQ(SavedByte(app::kOptionBitsOffset), kSound | kCountDown) << run;
  // Back in the main menu.
  EXPECT_TRUE(run.Last().Shows("MAIN MENU")) << run;
}

TEST_F(ConfigurationTest, ThirteenthCharacterOfATeamName) {
  struct Case {
    // Ins is pressed only for the insert case, so the other case relies on the form starting in
    // overwrite mode.
    bool insert;
    const char* saved;
    bool refused;
  } cases[] = {
      // Overwrite keeps overwriting the last place.
      {false, "ABCDEFGHIJKM", false},
      // Insert refuses a character past a full field.
      {true, "ABCDEFGHIJKL", true},
  };
  // Thirteen letters go into a field of twelve. Overwriting puts M in the place of L, while
  // inserting refuses M with a tone and keeps L.
  for (const Case& c : cases) {
    // Written anew for each case, or the second would start with the name saved by the first.
    WriteOptions({kSound, 3, 2, "", ""});
    qvtest::Run run =
        Program(kOpen + "key Down Down Down Down Down\n" + (c.insert ? "key Ins\n" : "") +
                "settle\nsounds\ntype ABCDEFGHIJKLM\nsettle\nsounds\nkey Esc\nsettle\n");
    EXPECT_EQ(SavedName(app::kVisitorNameOffset), c.saved) << c.insert << run;
    EXPECT_EQ(Heard(run.sounds.back(), kRefused), c.refused) << c.insert << run;
  }
}

TEST_F(ConfigurationTest, SensitivityZeroIsHeldUntilInRange) {
  // Sensitivity 0 can be loaded from the file but is not accepted on leaving the field.
  WriteOptions({kSound, 0, 2, "", ""});
  qvtest::Run run = Program(kOpen +
                            "screen\nkey Down\nsettle\nscreen\nsounds\n"
                            "key Esc\nsettle\nscreen\n"
                            "type 7\nkey Down\nsettle\nscreen\nkey Esc\nsettle\n");
  ASSERT_EQ(run.screens.size(), 4u) << run;
  EXPECT_EQ(At(run.screens[0], 4, 38, 2), "0 ") << run;
  // Neither Down nor Esc leaves the field while it holds 0.
  EXPECT_EQ(run.screens[1].row, 4) << run;
  EXPECT_TRUE(Heard(run.sounds[0], kFailedCheck)) << run;
  EXPECT_EQ(run.screens[2].row, 4) << run;
  EXPECT_TRUE(run.screens[2].Shows("Configuration Options")) << run;
  // Typing 7 replaces the 0, so Down now moves on to row 5 and the following Esc leaves and saves.
  EXPECT_EQ(run.screens[3].row, 5) << run;
  EXPECT_EQ(SavedByte(app::kSensitivityOffset), 7) << run;
}

TEST_F(ConfigurationTest, SavesOnlyWhenSomethingChanged) {
  // Palette 0 reads as 1 in memory: a save would write the 1.
  WriteOptions({kSound, 3, 0, "TIGERS", "LIONS"});
  // Moving through the fields without typing must not count as a change.
  qvtest::Run unchanged = Program(kOpen + "key Down Down Down Down Down Tab\nkey Esc\nsettle\n");
  EXPECT_EQ(Saved(), written) << unchanged;
  // Typing the same text again changes nothing either.
  qvtest::Run same =
      Program(kOpen + "key Down Down Down Down Down\ntype TIGERS\nkey Esc\nsettle\n");
  EXPECT_EQ(Saved(), written) << same;
  qvtest::Run changed = Program(kOpen + "key Down Space\nkey Esc\nsettle\n");
  // The palette byte does turn from 0 to 1 on a real save, which proves that the two comparisons
  // above would have noticed an unwanted one.
  EXPECT_EQ(SavedByte(app::kPaletteOffset), 1) << changed;
  EXPECT_EQ(SavedByte(app::kOptionBitsOffset), kSound | kCountDown) << changed;
}

TEST_F(ConfigurationTest, ExtendedLinesSwitchAtOnceAndRedrawTheMenu) {
  struct Case {
    pc::Adapter adapter;
    int lines;
  } cases[] = {{pc::Adapter::kVgaColor, 50}, {pc::Adapter::kEgaColor, 43}, {pc::Adapter::kCga, 25}};
  // The same option gives 50 lines on VGA and 43 on EGA, while CGA stays at 25.
  for (const Case& c : cases) {
    WriteOptions({});
    qvtest::Run run = Program(kOpen +
                                  "key Down Down Down Space\nkey Esc\nsettle\nscreen\n"
                                  "key c\nsettle\nscreen\n",
                              c.adapter);
    ASSERT_EQ(run.screens.size(), 2u) << run;
    // The first capture is the menu after leaving the form, the second the form opened again in
    // the new height.
    const Screen& menu = run.screens[0];
    EXPECT_EQ(static_cast<int>(menu.rows.size()), c.lines) << run;
    EXPECT_NE(menu.Row(1).find("Quorvane"), std::string::npos) << run;
    EXPECT_TRUE(menu.Shows("MAIN MENU")) << run;
    // The backdrop reaches the last row.
    EXPECT_NE(menu.Row(c.lines).find("░"), std::string::npos) << run;
    // The form fills the new height.
    EXPECT_EQ(At(run.screens[1], c.lines, 5, 17), "Esc=Exit  F1=Help") << run;
    // The bit is saved on every adapter, even on CGA where the height does not change.
    EXPECT_EQ(SavedByte(app::kOptionBitsOffset), kSound | kExtended) << run;
  }
}

TEST_F(ConfigurationTest, ExtendedLinesOffReturnsToTwentyFive) {
  // Only the extended-lines bit is set, so the program already shows the form in 50 lines before
  // the option is turned off.
  WriteOptions({kExtended, 3, 2, "", ""});
  qvtest::Run run = Program(kOpen + "screen\nkey Down Down Down Space\nkey Esc\nsettle\nscreen\n");
  ASSERT_EQ(run.screens.size(), 2u) << run;
  EXPECT_EQ(run.screens[0].rows.size(), 50u) << run;
  EXPECT_EQ(run.screens[1].rows.size(), 25u) << run;
  EXPECT_TRUE(run.screens[1].Shows("MAIN MENU")) << run;
}

TEST_F(ConfigurationTest, MonochromeTakesEffectInTheNextScreen) {
  WriteOptions({});
  qvtest::Run run = Program(kOpen +
                            "attrs\nkey Down Down Space\nkey Esc\nsettle\n"
                            "key c\nsettle\nattrs\n");
  ASSERT_EQ(run.attrs.size(), 2u) << run;
  // Palette 2's main color, then the monochrome set's.
  EXPECT_EQ(run.attrs[0].At(5, 10), 0x1B) << run;
  EXPECT_EQ(run.attrs[1].At(5, 10), 0x07) << run;
  // The palette choice stays in the file; monochrome is a bit of its own beside it.
  EXPECT_EQ(SavedByte(app::kOptionBitsOffset), kSound | kMonochrome) << run;
}

// A monochrome adapter keeps the monochrome set when the option goes off.
TEST_F(ConfigurationTest, MonochromeAdapterKeepsTheMonochromeSet) {
  WriteOptions({kSound | kMonochrome, 3, 2, "", ""});
  qvtest::Run run = Program(kOpen + "key Down Down Space\nkey Esc\nsettle\nkey c\nsettle\nattrs\n",
                            pc::Adapter::kMda);
  ASSERT_EQ(run.attrs.size(), 1u) << run;
  // Still light grey on black although the saved bits no longer ask for it, so the adapter decides
  // here and not the option.
  EXPECT_EQ(run.attrs[0].At(5, 10), 0x07) << run;
  EXPECT_EQ(SavedByte(app::kOptionBitsOffset), kSound) << run;
}

// Leaving without a change still puts the option bits back in force: a
// sound switched off on the scoreboard comes back on.
TEST_F(ConfigurationTest, LeavingRestoresTheSettingsOfTheBits) {
  WriteOptions({kSound, 3, 2, "", ""});
  bool sound = false, countUp = true;
  // Runs its own start-up sequence and not the whole program, so that the settings can be altered
  // between ApplyOptions and EditConfiguration.
  qvtest::Run run = qvtest::Drive(
      [&] {
        ui::InitStrings();
        ui::InitScreen();
        ui::InitWindows();
        app::ApplyOptions();
        app::DrawMainScreen();
        ui::soundState.SoundOn = false;
        // The file has the count-down bit clear, which means counting up, so this value
        // contradicts the bits just as the sound setting above does.
        app::optionsState.CountUp = false;
        app::EditConfiguration();
        // Copied into locals inside the driven function, straight after the form is left, and
        // checked once the run is over.
        sound = ui::soundState.SoundOn;
        countUp = app::optionsState.CountUp;
      },
      "settle\nkey Esc\nsettle\n");
  EXPECT_TRUE(sound) << run;
  EXPECT_TRUE(countUp) << run;
  // Putting the settings back must not count as a change, so the file stays as written.
  EXPECT_EQ(Saved(), written) << run;
}

}  // namespace
