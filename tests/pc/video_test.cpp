/*
 * Checks the emulated display adapters through the BIOS calls, the status port and the video
 * memory. Most tests walk a table: PowerOn builds a machine with the row's adapter, a mode or
 * registers are set, and the outcome is compared with the row. The state lives in the machine
 * behind the free functions, so PowerOn has to come first in each case. The last test watches
 * VideoStamp, which tells whether the shown screen may have changed.
 */
#include "pc/video.h"

#include <gtest/gtest.h>

#include <functional>

#include "pc/machine.h"

namespace {

using pc::Adapter;

// dcc and egaMono count only where the flag before them is true; the zeros in other rows are not
// compared.
struct Answers {
  Adapter adapter;
  bool dccAnswers;
  pc::Byte dcc;
  bool egaAnswers;
  pc::Byte egaMono;
  pc::Word equipVideo;  // bits 4-5
  pc::Word startMode;
  pc::Word segment;
};

TEST(VideoTest, BiosAnswersPerAdapter) {
  const Answers table[] = {
      {Adapter::kMda, false, 0, false, 0, 0x30, 7, 0xB000},
      {Adapter::kCga, false, 0, false, 0, 0x20, 3, 0xB800},
      {Adapter::kEgaMono, false, 0, true, 1, 0x30, 7, 0xB000},
      {Adapter::kEgaColor, false, 0, true, 0, 0x20, 3, 0xB800},
      {Adapter::kVgaMono, true, 0x07, true, 1, 0x30, 7, 0xB000},
      {Adapter::kVgaColor, true, 0x08, true, 0, 0x20, 3, 0xB800},
      {Adapter::kMcgaMono, true, 0x0B, false, 0, 0x30, 7, 0xB000},
      {Adapter::kMcgaColor, true, 0x0C, false, 0, 0x20, 3, 0xB800},
  };
  for (const auto& a : table) {
    SCOPED_TRACE(static_cast<int>(a.adapter));
    pc::PowerOn({a.adapter});
    pc::Regs r;
    r.ah = pc::bios::kDisplayCombination;
    // AL starts at 0, so it can equal the function number afterwards only if the call put it
    // there.
    r.al = 0;
    r.bl = 0x55;
    pc::Int10(r);
    EXPECT_EQ(r.al == pc::bios::kDisplayCombination, a.dccAnswers);
    if (a.dccAnswers) {
      EXPECT_EQ(r.bl, a.dcc);
    }
    pc::Regs e;
    e.ah = pc::bios::kAlternateSelect;
    // BL carries the subfunction in and the sign of an answer out: left as it was, the call is not
    // supported. BH starts at 0x77, which is neither answer in the table.
    e.bl = pc::bios::kEgaInfo;
    e.bh = 0x77;
    pc::Int10(e);
    EXPECT_EQ(e.bl != pc::bios::kEgaInfo, a.egaAnswers);
    if (a.egaAnswers) {
      EXPECT_EQ(e.bh, a.egaMono);
    }
    EXPECT_EQ(pc::Int11() & 0x30, a.equipVideo);
    EXPECT_EQ(pc::CurrentMode(), a.startMode);
    EXPECT_EQ(pc::DisplayedSegment(), a.segment);
  }
}

TEST(VideoTest, ModesAndRows) {
  struct Case {
    Adapter adapter;
    pc::Word mode;
    pc::Word expectMode;
    int rows;
  };
  // Rows are whole 8-line cells in the adapter's scan lines: 400 / 8 = 50 on VGA, 350 / 8 = 43 on
  // EGA. Where the font flag is refused, it is missing from expectMode too and 25 rows remain.
  const Case cases[] = {
      {Adapter::kVgaColor, 3 | pc::kEightLineFont, 3 | pc::kEightLineFont, 50},
      {Adapter::kEgaColor, 3 | pc::kEightLineFont, 3 | pc::kEightLineFont, 43},
      {Adapter::kCga, 3 | pc::kEightLineFont, 3, 25},
      {Adapter::kMcgaColor, 3 | pc::kEightLineFont, 3, 25},
      {Adapter::kVgaColor, 2, 2, 25},
      {Adapter::kMda, 3, 7, 25},  // a color mode is not taken
      {Adapter::kEgaMono, 7 | pc::kEightLineFont, 7 | pc::kEightLineFont, 43},
      {Adapter::kVgaMono, 7 | pc::kEightLineFont, 7 | pc::kEightLineFont, 50},
      {Adapter::kMda, 7 | pc::kEightLineFont, 7, 25},  // fixed character ROM
      {Adapter::kMcgaMono, 7 | pc::kEightLineFont, 7, 25},
  };
  for (const auto& c : cases) {
    pc::PowerOn({c.adapter});
    pc::SetMode(c.mode);
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(pc::CurrentMode(), c.expectMode);
    EXPECT_EQ(pc::ScreenRows(), c.rows);
  }
}

TEST(VideoTest, CursorAndCellRead) {
  pc::PowerOn({Adapter::kVgaColor});
  auto mem = pc::VideoMemory(pc::kColorSegment);
  // Two bytes a cell, 80 cells a row: row 2, column 5 starts at (160 + 5) * 2 = 330, with the
  // attribute at 331.
  mem[(2 * 80 + 5) * 2] = 'Q';
  mem[(2 * 80 + 5) * 2 + 1] = 0x1E;
  pc::Regs r;
  r.ah = pc::bios::kSetCursorPos;
  r.dh = 2;
  r.dl = 5;
  pc::Int10(r);
  // The read takes its place from the cursor set above; clearing the registers keeps old values
  // from passing for its answer.
  r = {};
  r.ah = pc::bios::kReadCell;
  pc::Int10(r);
  EXPECT_EQ(r.al, 'Q');
  EXPECT_EQ(r.ah, 0x1E);
  r = {};
  r.ah = pc::bios::kSetCursorShape;
  r.ch = pc::kCursorHidden;
  pc::Int10(r);
  EXPECT_FALSE(pc::CursorShown());
  EXPECT_TRUE(pc::VideoMemory(0xA000).empty());
}

TEST(VideoTest, CursorShowsWhereItLightsAScanLine) {
  struct Case {
    Adapter adapter;
    pc::Word mode;
    pc::Byte start, end;
    bool shown;
  };
  const Case cases[] = {
      {Adapter::kVgaColor, 3, 12, 13, true},
      {Adapter::kVgaColor, 3 | pc::kEightLineFont, 12, 13, false},  // below the 8-line cell
      {Adapter::kVgaColor, 3 | pc::kEightLineFont, 6, 7, true},
      {Adapter::kEgaColor, 3, 12, 13, true},
      {Adapter::kEgaColor, 3 | pc::kEightLineFont, 12, 13, false},
      {Adapter::kCga, 3, 12, 13, false},
      {Adapter::kCga, 3, 7, 1, true},  // wraps round the cell
      {Adapter::kVgaColor, 3, 7, 1, false},
      {Adapter::kMda, 7, 12, 13, true},
      {Adapter::kVgaColor, 3, pc::kCursorHidden | 6, 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter) * 1000 + c.start * 10 + c.end);
    pc::PowerOn({c.adapter});
    pc::SetMode(c.mode);
    pc::Regs r;
    r.ah = pc::bios::kSetCursorShape;
    r.ch = c.start;
    r.cl = c.end;
    pc::Int10(r);
    EXPECT_EQ(pc::CursorShown(), c.shown);
  }
}

TEST(VideoTest, RetraceStatusCountsOneWaitPerRetrace) {
  pc::PowerOn({Adapter::kCga});
  pc::ResetRetraceWaits();
  int retraces = 0;
  // One read in three shows retrace. The masked bit is added as a number, so the sum is a count
  // only while the flag's value is 1.
  for (int i = 0; i < 30; ++i) retraces += pc::InPort(pc::kStatusPort) & pc::kStatusRetrace;
  EXPECT_EQ(retraces, 10);
  EXPECT_EQ(pc::RetraceWaits(), 10u);
}

}  // namespace

namespace {

// The stamp moves with everything that may change what the display shows,
// on either kind of adapter, and stays for reads, for the memory it does
// not show and for a cursor set where and as it is.
TEST(VideoTest, StampMovesWhenTheShownScreenMayChange) {
  auto bios = [](pc::Byte ah, pc::Byte al, pc::Byte ch, pc::Byte dh) {
    pc::Regs r;
    r.ah = ah;
    r.al = al;
    r.ch = ch;
    r.cl = 7;
    r.dh = dh;
    pc::Int10(r);
  };
  struct Case {
    const char* what;
    std::function<void(pc::Word shown, pc::Word other)> make;
    bool moves;
  };
  // Writing goes through VideoMemory and moves the stamp; ReadVideoMemory is the way to look
  // without moving it. Setting the mode already in force counts as a change too.
  const Case cases[] = {
      {"shown memory to write", [](pc::Word s, pc::Word) { pc::VideoMemory(s)[0] = 'x'; }, true},
      {"a mode set", [&](pc::Word, pc::Word) { pc::SetMode(pc::CurrentMode()); }, true},
      {"the cursor moved", [&](pc::Word, pc::Word) { bios(pc::bios::kSetCursorPos, 0, 0, 3); },
       true},
      {"the cursor reshaped", [&](pc::Word, pc::Word) { bios(pc::bios::kSetCursorShape, 0, 1, 0); },
       true},
      {"shown memory read", [](pc::Word s, pc::Word) { (void)pc::ReadVideoMemory(s)[0]; }, false},
      {"a cell read", [&](pc::Word, pc::Word) { bios(pc::bios::kReadCell, 0, 0, 0); }, false},
      {"the other memory written", [](pc::Word, pc::Word o) { pc::VideoMemory(o)[0] = 'x'; },
       false},
      {"the cursor set as it is",
       [&](pc::Word, pc::Word) {
         pc::CursorState c = pc::Cursor();
         pc::Regs r;
         r.ah = pc::bios::kSetCursorPos;
         r.dh = c.row;
         r.dl = c.column;
         pc::Int10(r);
         r.ah = pc::bios::kSetCursorShape;
         r.ch = c.startLine;
         r.cl = c.endLine;
         pc::Int10(r);
       },
       false},
  };
  for (Adapter adapter : {Adapter::kVgaColor, Adapter::kMda}) {
    for (const Case& c : cases) {
      pc::PowerOn({adapter});
      pc::Word shown = pc::DisplayedSegment();
      pc::Word other = shown == pc::kColorSegment ? pc::kMonoSegment : pc::kColorSegment;
      // Taken after PowerOn, which moves the stamp itself.
      std::uint64_t before = pc::VideoStamp();
      c.make(shown, other);
      EXPECT_EQ(pc::VideoStamp() != before, c.moves) << c.what;
    }
  }
  // A new machine is a new screen, whatever the last one showed.
  std::uint64_t before = pc::VideoStamp();
  // A stamp that began again at a fixed number could match one kept from the last machine, and the
  // new screen would pass for the old.
  pc::PowerOn({Adapter::kVgaColor});
  EXPECT_NE(pc::VideoStamp(), before);
}

}  // namespace
