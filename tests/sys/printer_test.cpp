/*
 * Runs small printing programs under the headless driver, with scripted printer answers and
 * scripted keys, and checks the bytes printed, the exit code and the number of error boxes. Each
 * program goes through Start, which sets up the device before it loads the status answers. What a
 * program sees of PrinterAbort comes back as its exit code, while the tests read the printed text
 * from pc::Printer() and the tones and screens from the run.
 */
#include "sys/printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/printer.h"
#include "tests/support/driver.h"
#include "ui/window.h"

namespace {

using pc::Byte;
using qvtest::Drive;
using Statuses = std::vector<pc::Byte>;

// The three error values keep the not-busy bit, so they pass the wait for a ready printer and lead
// to the error box; kBusy lacks it and keeps that wait polling.
constexpr Byte kReady = pc::kPrinterNotBusy | pc::kPrinterSelected;
constexpr Byte kBusy = pc::kPrinterSelected;
constexpr Byte kOutOfPaper = pc::kPrinterNotBusy | pc::kPrinterOutOfPaper;
constexpr Byte kTimeOut = pc::kPrinterNotBusy | pc::kPrinterTimeOut;
constexpr Byte kIoError = pc::kPrinterNotBusy | pc::kPrinterIoError;

bool Ended(const qvtest::Run& r, int code) { return r.exited && r.exitCode == code; }

// The printer gives these status answers, the last one for good.
void Start(const Statuses& statuses) {
  ui::InitWindows();
  sys::InitPrinter();
  pc::Printer().statuses = statuses;
}

void CloseOnly() {
  Start({});
  sys::CloseDevice(sys::printerState.PrinterFile);
}

void PrintTwoWrites(const Statuses& statuses) {
  Start(statuses);
  sys::WriteDevice(sys::printerState.PrinterFile, "AB");
  sys::WriteDeviceLine(sys::printerState.PrinterFile, "C");
  sys::CloseDevice(sys::printerState.PrinterFile);
  pc::Halt(sys::printerState.PrinterAbort ? 1 : 5);
}

// After Esc the rest is dropped at once; without it the later text would
// meet the same trouble again.
void PrintThenMore(const Statuses& statuses) {
  Start(statuses);
  sys::WriteDevice(sys::printerState.PrinterFile, "A");
  // Sampled between the two writes, so exit code 6 proves that the first write had already given
  // up.
  bool aborted = sys::printerState.PrinterAbort;
  sys::WriteDevice(sys::printerState.PrinterFile, "more");
  sys::CloseDevice(sys::printerState.PrinterFile);
  pc::Halt(aborted ? 6 : 1);
}

// Repeat(kBusy, 2, {kReady}) gives busy, busy, ready; as the last answer stays, the printer is
// ready from then on.
std::vector<Byte> Repeat(Byte status, std::size_t n, std::vector<Byte> then) {
  std::vector<Byte> v(n, status);
  v.insert(v.end(), then.begin(), then.end());
  return v;
}

// Each error box plays the three-tone chime once.
int Boxes(const qvtest::Run& r) {
  constexpr unsigned kChimeFirstHz = 950;
  int chimes = 0;
  for (const auto& sounds : r.sounds) {
    for (const qvtest::Tone& t : sounds) chimes += t.hz == kChimeFirstHz ? 1 : 0;
  }
  return chimes;
}

TEST(PrinterTest, ClosingAnEmptyDeviceSendsLineFeedThenReturn) {
  auto r = Drive(&CloseOnly, "settle\n");
  EXPECT_TRUE(Ended(r, 0)) << r;
  EXPECT_EQ(pc::Printer().printed, "\n\r");
}

TEST(PrinterTest, EachWriteReachesThePrinterInOrder) {
  auto r = Drive([] { PrintTwoWrites({}); }, "settle\nsounds\n");
  EXPECT_TRUE(Ended(r, 5)) << r;
  // The line write adds "\r\n" after "ABC", and closing adds its own "\n\r".
  EXPECT_EQ(pc::Printer().printed, "ABC\r\n\n\r");
  EXPECT_EQ(Boxes(r), 0);
}

TEST(PrinterTest, ErrorStatusShowsTheBoxAndAKeyTriesTheSameCharacterAgain) {
  for (Byte error : {kOutOfPaper, kTimeOut, kIoError}) {
    auto r = Drive(
        [=] {
          // The ready answer only ends the wait; the error then strikes the first character, "A",
          // before it is printed. The last answer serves the retry and the rest, so "A" appears
          // once.
          PrintTwoWrites({kReady, error, kReady});
        },
        "settle\nscreen\nkey Enter\nsettle\nsounds\n");
    EXPECT_TRUE(Ended(r, 5)) << r;
    EXPECT_EQ(pc::Printer().printed, "ABC\r\n\n\r") << int{error};
    EXPECT_EQ(Boxes(r), 1) << int{error};
    ASSERT_EQ(r.screens.size(), 1u);
    const auto& s = r.screens[0].rows;
    EXPECT_EQ(s[8].substr(0, 19), std::string(19, ' '));
    // The frame character takes three bytes in UTF-8; the 19 blanks before it take one each, so
    // byte 19 is also column 20.
    EXPECT_EQ(s[8].substr(19, 3), "╔");
    EXPECT_NE(s[9].find("PRINTER ERROR"), std::string::npos);
    EXPECT_NE(s[12].find("Please Check Printer!"), std::string::npos);
    EXPECT_NE(s[15].find("Press ◄╝ when corrected   Esc-EXIT"), std::string::npos);
  }
}

TEST(PrinterTest, EscInTheBoxDropsThisAndAllLaterText) {
  // The last answer stays.
  auto r = Drive([] { PrintThenMore({kReady, kOutOfPaper}); }, "settle\nkey Esc\nsettle\nsounds\n");
  EXPECT_TRUE(Ended(r, 6)) << r;
  EXPECT_EQ(pc::Printer().printed, "");
  EXPECT_EQ(Boxes(r), 1);
}

TEST(PrinterTest, EscWhileThePrinterIsBusyGivesUpWithoutABox) {
  // Esc comes before any settle, since an endless busy answer would otherwise reach the poll limit
  // and open a box.
  auto r = Drive([] { PrintThenMore({kBusy}); }, "key Esc\nsettle\nsounds\n");
  EXPECT_TRUE(Ended(r, 6)) << r;
  EXPECT_EQ(pc::Printer().printed, "");
  EXPECT_EQ(Boxes(r), 0);
}

TEST(PrinterTest, BusyPrinterShowsTheBoxAfterEvery20000Polls) {
  // The count starts afresh after a box: one poll short of twice the limit still gives one box,
  // and the full double gives two.
  struct Case {
    std::size_t busy;
    int boxes;
  } cases[] = {{sys::kBusyPollsBeforeBox - 1, 0},
               {sys::kBusyPollsBeforeBox, 1},
               {2 * sys::kBusyPollsBeforeBox - 1, 1},
               {2 * sys::kBusyPollsBeforeBox, 2}};
  for (const auto& c : cases) {
    // The busy answers come before the first character; the rest find it ready.
    Statuses statuses = Repeat(kBusy, c.busy, {kReady});
    auto r =
        Drive([&] { PrintTwoWrites(statuses); }, "settle\nkey x\nsettle\nkey x\nsettle\nsounds\n");
    EXPECT_TRUE(Ended(r, 5)) << c.busy << r;
    EXPECT_EQ(Boxes(r), c.boxes) << c.busy;
    EXPECT_EQ(pc::Printer().printed, "ABC\r\n\n\r") << c.busy;
  }
}

TEST(PrinterTest, OpeningTheDeviceAgainClearsTheAbort) {
  auto r = Drive(
      [] {
        Start({kBusy});
        sys::WriteDevice(sys::printerState.PrinterFile, "A");
        bool aborted = sys::printerState.PrinterAbort;
        pc::Printer().statuses = {};
        sys::OpenDevice(sys::printerState.PrinterFile);
        sys::WriteDevice(sys::printerState.PrinterFile, "B");
        // Code 8 needs the abort both set before the reopening and clear after it. The device
        // isn't closed here, so "B" has no line ends after it.
        pc::Halt(aborted && !sys::printerState.PrinterAbort ? 8 : 1);
      },
      "key Esc\nsettle\n");
  EXPECT_TRUE(Ended(r, 8)) << r;
  EXPECT_EQ(pc::Printer().printed, "B");
}

}  // namespace
