#include "pc/program.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace {

std::string trail;

TEST(ProgramTest, ExitStepsRunInReverseAndMayRemoveThemselves) {
  pc::PowerOn({});
  trail.clear();
  int code = pc::RunProgram([] {
    pc::AddExitStep([] { trail += "a"; });
    pc::AddExitStep([] { trail += "b"; });
    static void (*self)() = [] {
      pc::RemoveExitStep(self);
      trail += "c";
    };
    pc::AddExitStep(self);
    pc::Halt(7);
  }, {"x", "A"});
  EXPECT_EQ(code, 7);
  EXPECT_EQ(trail, "cba");
  EXPECT_EQ(pc::ParamCount(), 2);
  EXPECT_EQ(pc::ParamStr(2), "A");
  EXPECT_EQ(pc::ParamStr(3), "");
}

TEST(ProgramTest, HeapExhaustionIsRunTimeError203) {
  pc::PowerOn({});
  int code = pc::RunProgram([] {
    pc::HeapBlock a(pc::kHeapSize - 100);
    EXPECT_EQ(pc::MaxAvail(), 100u);
    { pc::HeapBlock b(100); }
    EXPECT_EQ(pc::MaxAvail(), 100u) << "freed blocks come back";
    pc::HeapBlock c(101);
  }, {});
  EXPECT_EQ(code, pc::kHeapOverflow);
}

TEST(ProgramTest, BlockingReadWithNoInputStopsUnderTheDefaultHost) {
  pc::PowerOn({});
  trail.clear();
  int code = pc::RunProgram([] {
    pc::AddExitStep([] { trail += "exit"; });
    pc::Regs r;
    r.ah = 0;
    pc::Int16(r);
  }, {});
  EXPECT_EQ(code, pc::kProgramStopped);
  EXPECT_EQ(trail, "") << "a stopped program runs no exit steps";
}

}  // namespace
