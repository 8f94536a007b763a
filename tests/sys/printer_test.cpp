#include "sys/printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/printer.h"
#include "sys_fixture.h"
#include "ui/window.h"

namespace {

using pc::Byte;
using systest::Drive;
using systest::Ended;

constexpr Byte kReady = pc::kPrinterNotBusy | pc::kPrinterSelected;
constexpr Byte kBusy = pc::kPrinterSelected;
constexpr Byte kOutOfPaper = pc::kPrinterNotBusy | pc::kPrinterOutOfPaper;
constexpr Byte kTimeOut = pc::kPrinterNotBusy | pc::kPrinterTimeOut;
constexpr Byte kIoError = pc::kPrinterNotBusy | pc::kPrinterIoError;

// Status answers for the next run (entries cannot capture).
std::vector<Byte>& Statuses() {
  static std::vector<Byte> statuses;
  return statuses;
}

void Start() {
  ui::InitWindows();
  sys::InitPrinter();
  pc::Printer().statuses = Statuses();
}

void CloseOnly() {
  Start();
  sys::CloseDevice(sys::PrinterFile);
}

void PrintTwoWrites() {
  Start();
  sys::WriteDevice(sys::PrinterFile, "AB");
  sys::WriteDeviceLine(sys::PrinterFile, "C");
  sys::CloseDevice(sys::PrinterFile);
  pc::Halt(sys::PrinterAbort ? 1 : 5);
}

// After Esc the rest is dropped at once; without it the later text would
// meet the same trouble again.
void PrintThenMore() {
  Start();
  sys::WriteDevice(sys::PrinterFile, "A");
  bool aborted = sys::PrinterAbort;
  sys::WriteDevice(sys::PrinterFile, "more");
  sys::CloseDevice(sys::PrinterFile);
  pc::Halt(aborted ? 6 : 1);
}

std::vector<Byte> Repeat(Byte status, std::size_t n, std::vector<Byte> then) {
  std::vector<Byte> v(n, status);
  v.insert(v.end(), then.begin(), then.end());
  return v;
}

// Each error box plays the three-tone chime once.
int Boxes(const systest::Run& r) {
  int tones = 0;
  for (std::size_t at = r.out.find("tone 950 "); at != std::string::npos;
       at = r.out.find("tone 950 ", at + 1)) {
    ++tones;
  }
  return tones;
}

TEST(PrinterTest, ClosingAnEmptyDeviceSendsLineFeedThenReturn) {
  Statuses() = {};
  auto r = Drive(&CloseOnly, "settle\n");
  EXPECT_TRUE(Ended(r, 0)) << r.out;
  EXPECT_EQ(pc::Printer().printed, "\n\r");
}

TEST(PrinterTest, EachWriteReachesThePrinterInOrder) {
  Statuses() = {};
  auto r = Drive(&PrintTwoWrites, "settle\nsounds\n");
  EXPECT_TRUE(Ended(r, 5)) << r.out;
  EXPECT_EQ(pc::Printer().printed, "ABC\r\n\n\r");
  EXPECT_EQ(Boxes(r), 0);
}

TEST(PrinterTest, ErrorStatusShowsTheBoxAndAKeyTriesTheSameCharacterAgain) {
  for (Byte error : {kOutOfPaper, kTimeOut, kIoError}) {
    Statuses() = {kReady, error, kReady};
    auto r = Drive(&PrintTwoWrites, "settle\nscreen\nkey Enter\nsettle\nsounds\n");
    EXPECT_TRUE(Ended(r, 5)) << r.out;
    EXPECT_EQ(pc::Printer().printed, "ABC\r\n\n\r") << int{error};
    EXPECT_EQ(Boxes(r), 1) << int{error};
    ASSERT_EQ(r.screens.size(), 1u);
    const auto& s = r.screens[0];
    EXPECT_EQ(s[8].substr(0, 19), std::string(19, ' '));
    EXPECT_EQ(s[8].substr(19, 3), "╔");
    EXPECT_NE(s[9].find("PRINTER ERROR"), std::string::npos);
    EXPECT_NE(s[12].find("Please Check Printer!"), std::string::npos);
    EXPECT_NE(s[15].find("Press ◄╝ when corrected   Esc-EXIT"), std::string::npos);
  }
}

TEST(PrinterTest, EscInTheBoxDropsThisAndAllLaterText) {
  Statuses() = {kReady, kOutOfPaper};  // the last answer stays
  auto r = Drive(&PrintThenMore, "settle\nkey Esc\nsettle\nsounds\n");
  EXPECT_TRUE(Ended(r, 6)) << r.out;
  EXPECT_EQ(pc::Printer().printed, "");
  EXPECT_EQ(Boxes(r), 1);
}

TEST(PrinterTest, EscWhileThePrinterIsBusyGivesUpWithoutABox) {
  Statuses() = {kBusy};
  auto r = Drive(&PrintThenMore, "key Esc\nsettle\nsounds\n");
  EXPECT_TRUE(Ended(r, 6)) << r.out;
  EXPECT_EQ(pc::Printer().printed, "");
  EXPECT_EQ(Boxes(r), 0);
}

TEST(PrinterTest, BusyPrinterShowsTheBoxAfterEvery20000Polls) {
  struct Case {
    std::size_t busy;
    int boxes;
  } cases[] = {{sys::kBusyPollsBeforeBox - 1, 0},
               {sys::kBusyPollsBeforeBox, 1},
               {2 * sys::kBusyPollsBeforeBox - 1, 1},
               {2 * sys::kBusyPollsBeforeBox, 2}};
  for (const auto& c : cases) {
    // The busy answers come before the first character; the rest find it ready.
    Statuses() = Repeat(kBusy, c.busy, {kReady});
    auto r = Drive(&PrintTwoWrites, "settle\nkey x\nsettle\nkey x\nsettle\nsounds\n");
    EXPECT_TRUE(Ended(r, 5)) << c.busy << r.out;
    EXPECT_EQ(Boxes(r), c.boxes) << c.busy;
    EXPECT_EQ(pc::Printer().printed, "ABC\r\n\n\r") << c.busy;
  }
}

TEST(PrinterTest, OpeningTheDeviceAgainClearsTheAbort) {
  Statuses() = {kBusy};
  auto r = Drive(+[] {
    Start();
    sys::WriteDevice(sys::PrinterFile, "A");
    bool aborted = sys::PrinterAbort;
    pc::Printer().statuses = {};
    sys::OpenDevice(sys::PrinterFile);
    sys::WriteDevice(sys::PrinterFile, "B");
    pc::Halt(aborted && !sys::PrinterAbort ? 8 : 1);
  }, "key Esc\nsettle\n");
  EXPECT_TRUE(Ended(r, 8)) << r.out;
  EXPECT_EQ(pc::Printer().printed, "B");
}

}  // namespace
