/*
 * Runs small lambdas as whole programs through RunProgram and judges them by the exit code, the
 * order of their exit steps and what is left in video memory. Exit steps are added inside the
 * running program, and their effects are inspected after RunProgram has returned. Each run is
 * preceded by PowerOn.
 */
#include "pc/program.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace {

// Global because the exit steps capture nothing; tests that use it clear it first.
std::string trail;

TEST(ProgramTest, ExitStepsRunInReverseAndMayRemoveThemselves) {
  pc::PowerOn({});
  trail.clear();
  int code = pc::RunProgram(
      [] {
        pc::AddExitStep([] { trail += "a"; });
        pc::AddExitStep([] { trail += "b"; });
        // Static storage lets the lambda name its own pointer without a capture, so the step can
        // remove itself while it runs.
        static void (*self)() = [] {
          pc::RemoveExitStep(self);
          trail += "c";
        };
        pc::AddExitStep(self);
        pc::Halt(7);
      },
      {"x", "A"});
  EXPECT_EQ(code, 7);
  EXPECT_EQ(trail, "cba");
  EXPECT_EQ(pc::ProgramParamCount(), 2);
  EXPECT_EQ(pc::ProgramParam(2), "A");
  EXPECT_EQ(pc::ProgramParam(3), "");
}

TEST(ProgramTest, HeapExhaustionIsRunTimeError203) {
  pc::PowerOn({});
  int code = pc::RunProgram(
      [] {
        pc::HeapBlock a(pc::kHeapSize - 100);
        EXPECT_EQ(pc::LargestFreeBlock(), 100u);
        { pc::HeapBlock b(100); }
        EXPECT_EQ(pc::LargestFreeBlock(), 100u) << "freed blocks come back";
        // Block a still holds all but 100 bytes, so a request for 101 is one too many and ends the
        // program.
        pc::HeapBlock c(101);
      },
      {});
  EXPECT_EQ(code, pc::kHeapOverflow);
}

std::string Row(int row) {
  auto mem = pc::VideoMemory(pc::DisplayedSegment());
  std::string text;
  for (int col = 0; col < pc::kColumns; ++col) {
    // A cell takes two bytes with the character first, so doubling the cell index skips the
    // attributes.
    text += static_cast<char>(mem[static_cast<std::size_t>(row * pc::kColumns + col) * 2]);
  }
  return text;
}

TEST(ProgramTest, RunTimeErrorMessageFollowsTheExitSteps) {
  pc::PowerOn({});
  int code = pc::RunProgram(
      [] {
        // This step wipes the screen, so the message survives on row 0 only if it is written after
        // the steps have run.
        pc::AddExitStep([] { pc::con::ClearViewport(); });  // as a screen restore would
        pc::HeapBlock all(pc::kHeapSize + 1);
      },
      {});
  EXPECT_EQ(code, pc::kHeapOverflow);
  EXPECT_EQ(Row(0).substr(0, 18), "Runtime error 203 ");
  // A Halt in an exit step ends the program with its own code, silently.
  pc::PowerOn({});
  code = pc::RunProgram(
      [] {
        pc::AddExitStep([] { pc::Halt(5); });
        pc::HeapBlock all(pc::kHeapSize + 1);
      },
      {});
  EXPECT_EQ(code, 5);
  EXPECT_EQ(Row(0), std::string(pc::kColumns, ' '));
}

TEST(ProgramTest, BlockingReadWithNoInputStopsUnderTheDefaultHost) {
  pc::PowerOn({});
  trail.clear();
  int code = pc::RunProgram(
      [] {
        pc::AddExitStep([] { trail += "exit"; });
        pc::Regs r;
        // Service 0 waits for a key, and none was pushed.
        r.ah = 0;
        pc::Int16(r);
      },
      {});
  EXPECT_EQ(code, pc::kProgramStopped);
  EXPECT_EQ(trail, "") << "a stopped program runs no exit steps";
}

}  // namespace
