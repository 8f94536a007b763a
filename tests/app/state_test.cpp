// Every module's state record is fresh at the start of each run.
#include "pc/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "pc/board.h"
#include "pc/dos.h"
#include "pc/printer.h"
#include "sys/printer.h"
#include "tests/support/driver.h"
#include "ui/keyboard.h"
#include "ui/window.h"

namespace {

using pc::Byte;
using pc::Word;

// The programs' modules that keep state between calls.
const std::vector<std::string> kModulesWithState = {
    "pc/board",          "pc/console",   "pc/dos-directories",
    "pc/dos-handles",    "pc/program",   "ui/keyboard",
    "ui/menu",           "ui/message",   "ui/screen",
    "ui/sound",          "ui/strings",   "ui/window",
    "ui/window-palette", "sys/filevar",  "sys/ioerror",
    "sys/printer",       "forms/editor", "forms/field",
    "forms/form",        "app/about",    "app/clock",
    "app/keyloop",       "app/onair",    "app/options",
    "app/palette-menu",  "app/program",  "app/scoreboard-page",
};

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(StateTest, EveryModuleWithStateHasOneRecord) {
  std::vector<std::string> names = pc::StateNames();
  for (const std::string& name : kModulesWithState) {
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name twice";
}

class StateRunTest : public qvtest::ScratchTest {};

// Monochrome palettes, 50 lines, sound on, the longest lockout after a point, the
// first palette.
std::string OptionFile() {
  std::string bytes(app::kOptionRecordSize, '\0');
  bytes[app::kOptionBitsOffset] = static_cast<char>(
      1 << app::kOptMonochrome | 1 << app::kOptExtendedLines | 1 << app::kOptSound);
  bytes[app::kSensitivityOffset] = static_cast<char>(app::kMaxSensitivity);
  bytes[app::kPaletteOffset] = 1;
  return bytes;
}

// A printer out of paper shows its box (Esc gives up), then the program.
void PrinterCheckThenProgram() {
  ui::InitWindows();
  sys::InitPrinter();
  pc::Printer().statuses = {pc::kPrinterNotBusy | pc::kPrinterOutOfPaper};
  sys::WriteDevice(sys::printerState.PrinterFile, "check");
  pc::Printer().statuses.clear();
  app::RunQvane();
}

// A palette and a configuration change whose saves fail (a folder holds the
// temporary file's name); the about menu and a sheet; on the scoreboard the
// running clock, a period, the sound switch and points, the script ending
// just after the last one.
constexpr const char* kBusyRun =
    "settle\n"
    "key Esc\n"
    "wait 7\n"
    "key h\n"
    "key O\n"
    "settle\n"
    "screen\n"
    "key Space\n"
    "settle\n"
    "key c\n"
    "settle\n"
    "key Down Space\n"
    "key Esc\n"
    "settle\n"
    "screen\n"
    "key Space\n"
    "settle\n"
    "key a\n"
    "key s\n"
    "settle\n"
    "key Space\n"
    "key Esc\n"
    "settle\n"
    "key s\n"
    "settle\n"
    "key +\n"
    "wait 2\n"
    "key -\n"
    "settle\n"
    "key p\n"
    "key s\n"
    "settle\n"
    "hold rshift\n"
    "wait 0.2\n"
    "release rshift\n"
    "wait 0.5\n"
    "hold lshift\n"
    "wait 0.1\n"
    "release lshift\n"
    "screen\n";

TEST_F(StateRunTest, StateLeftByABusyRunIsGoneInTheNext) {
  WriteFile("TOVIK.OPT", OptionFile());
  std::filesystem::create_directory(Path("Tovik.$$$"));
  // Someone listens to the board, so the scoreboard publishes it.
  int listener = pc::board::Listen([](const pc::board::Board&) {},
                                   [](const pc::board::Board&, std::string_view) {});
  qvtest::Run busy = qvtest::Drive(&PrinterCheckThenProgram, kBusyRun);
  pc::board::Unlisten(listener);
  ASSERT_TRUE(busy.stopped) << busy;
  ASSERT_EQ(busy.screens.size(), 3u) << busy;
  EXPECT_TRUE(busy.screens[0].Shows("Options not saved")) << busy;
  EXPECT_TRUE(busy.screens[1].Shows("Options not saved")) << busy;
  EXPECT_TRUE(busy.screens[2].Shows("F1=Help")) << busy;
  // The run changed the state of the modules it went through (but files
  // were closed again, the last checked file operation succeeded, and with
  // the sound off no buzzer was sounding)...
  const std::vector<std::string> leftAsFound = {"pc/dos-handles", "sys/ioerror", "app/onair"};
  std::vector<std::string> dirty = pc::StaleStates();
  for (const std::string& name : kModulesWithState) {
    if (Holds(leftAsFound, name)) continue;
    EXPECT_TRUE(Holds(dirty, name)) << name << " was not changed by the run";
  }
  // ...and the next run starts without any of it.
  std::vector<std::string> stale{"not checked"};
  qvtest::Run next = qvtest::Drive([&] { stale = pc::StaleStates(); }, "wait 0.1\n");
  EXPECT_TRUE(next.exited) << next;
  EXPECT_TRUE(stale.empty()) << "stale: " << ::testing::PrintToString(stale);
}

TEST_F(StateRunTest, AFileLeftOpenIsClosedWithItsTimeStampByTheNextRun) {
  namespace dos = pc::dos;
  const dos::PackedTime stamp = dos::PackTime({1994, 7, 1, 10, 30, 0});
  qvtest::Drive(
      [&] {
        dos::Handle h = 0;
        ASSERT_EQ(dos::Create("LEFT.TXT", h), dos::kOk);
        ASSERT_EQ(dos::SetFTime(h, stamp), dos::kOk);
        Word put = 0;
        const std::vector<Byte> text{'h', 'i'};
        ASSERT_EQ(dos::Write(h, text, put), dos::kOk);
      },
      "wait 0.1\n");
  EXPECT_TRUE(Holds(pc::StaleStates(), "pc/dos-handles"));
  std::vector<std::string> stale{"not checked"};
  dos::PackedTime found = 0;
  qvtest::Drive(
      [&] {
        stale = pc::StaleStates();
        dos::Handle h = 0;
        ASSERT_EQ(dos::Open("LEFT.TXT", dos::kOpenRead, h), dos::kOk);
        ASSERT_EQ(dos::GetFTime(h, found), dos::kOk);
        ASSERT_EQ(dos::Close(h), dos::kOk);
      },
      "wait 0.1\n");
  EXPECT_TRUE(stale.empty()) << "stale: " << ::testing::PrintToString(stale);
  EXPECT_EQ(ReadFile("LEFT.TXT"), "hi");
  EXPECT_EQ(found, stamp) << "the stamp set before the run ended";
}

}  // namespace
