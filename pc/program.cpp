/*
 * Runs a program as a function call and turns each way of ending it into an exit code. Halt and
 * RunTimeError throw a signal that RunProgram catches before it runs the exit steps and writes any
 * pending error message. A StopSignal skips what is left of this. Parameters, exit steps and heap
 * use sit in one registered record, renewed at the start of each run.
 */
#include "pc/program.h"

#include <algorithm>

#include "pc/console.h"
#include "pc/internal.h"
#include "pc/state.h"

namespace pc {
namespace {

struct HaltSignal {
  int code;
  bool runError = false;
};

struct ProgramState {
  std::vector<std::string> params;
  std::vector<ExitStep> exitChain;
  std::size_t heapUsed = 0;
  // Code of a run-time error whose message is still to be shown (0: none).
  int pendingRunError = 0;
  bool operator==(const ProgramState&) const = default;
};
ProgramState state;
StateRecord<ProgramState> record{"pc/program", state};
// These references stay valid across a reset, which assigns into state and does not replace the
// object.
std::vector<std::string>& params = state.params;
std::vector<ExitStep>& exitChain = state.exitChain;
std::size_t& heapUsed = state.heapUsed;
int& pendingRunError = state.pendingRunError;

// A Halt in an exit step sets the code and drops a pending run-time error.
int RunExitSteps(int code) {
  while (!exitChain.empty()) {
    ExitStep step = exitChain.back();
    // Removed before it runs, so a step that halts is not run again and a step it adds runs next.
    exitChain.pop_back();
    try {
      step();
    } catch (const HaltSignal& h) {
      code = h.code;
      if (!h.runError) pendingRunError = 0;
    }
  }
  return code;
}

// The run-time error message comes last, on the screen the exit steps left.
int Finish(int code) {
  code = RunExitSteps(code);
  if (pendingRunError != 0) con::WriteLn("Runtime error " + std::to_string(pendingRunError));
  pendingRunError = 0;
  return code;
}

}  // namespace

int RunProgram(const ProgramEntry& entry, const std::vector<std::string>& parameters) {
  ResetAllStates();
  // Must follow the reset, which empties the parameter list.
  params = parameters;
  con::TakeScreen();
  try {
    int code = 0;
    try {
      entry();
    } catch (const HaltSignal& h) {
      code = h.code;
    }
    return Finish(code);
  } catch (const StopSignal&) {
    exitChain.clear();
    return kProgramStopped;
  }
}

int ProgramParamCount() { return static_cast<int>(params.size()); }

std::string ProgramParam(int i) {
  if (i < 1 || i > ProgramParamCount()) return {};
  return params[static_cast<std::size_t>(i - 1)];
}

void AddExitStep(ExitStep step) { exitChain.push_back(step); }

void RemoveExitStep(ExitStep step) {
  auto it = std::find(exitChain.rbegin(), exitChain.rend(), step);
  // Removes the latest matching entry. A reverse iterator's base() lies one past its element,
  // hence the std::next.
  if (it != exitChain.rend()) exitChain.erase(std::next(it).base());
}

void Halt(int code) { throw HaltSignal{code}; }

void RunTimeError(int code) {
  pendingRunError = code;
  throw HaltSignal{code, true};
}

HeapBlock::HeapBlock(std::size_t size) {
  if (size > LargestFreeBlock()) RunTimeError(kHeapOverflow);
  bytes.assign(size, 0);
  heapUsed += size;
}

HeapBlock::HeapBlock(HeapBlock&& other) noexcept : bytes(std::move(other.bytes)) {
  // heapUsed stays as it is because the bytes only change owner; the emptied source later
  // subtracts 0.
  other.bytes.clear();
}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
    heapUsed -= std::min(heapUsed, bytes.size());
    bytes = std::move(other.bytes);
    other.bytes.clear();
  }
  return *this;
}

// The std::min keeps the unsigned count from wrapping when a block outlives a reset that set
// heapUsed to 0.
HeapBlock::~HeapBlock() { heapUsed -= std::min(heapUsed, bytes.size()); }

std::size_t LargestFreeBlock() { return kHeapSize - std::min(kHeapSize, heapUsed); }

}  // namespace pc
