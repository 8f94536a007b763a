#include "pc/program.h"

#include <algorithm>

#include "pc/console.h"

namespace pc {
namespace {

struct HaltSignal {
  int code;
};

std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}

std::vector<std::string> params;
std::vector<ExitStep> exitChain;
std::size_t heapUsed = 0;

int RunExitSteps(int code) {
  while (!exitChain.empty()) {
    ExitStep step = exitChain.back();
    exitChain.pop_back();
    try {
      step();
    } catch (const HaltSignal& h) {
      code = h.code;
    }
  }
  return code;
}

}  // namespace

ResetRegistration::ResetRegistration(void (*reset)()) { Resets().push_back(reset); }

int RunProgram(ProgramEntry entry, const std::vector<std::string>& parameters) {
  params = parameters;
  exitChain.clear();
  heapUsed = 0;
  for (auto reset : Resets()) reset();
  int code = 0;
  try {
    entry();
  } catch (const HaltSignal& h) {
    code = h.code;
  } catch (const StopSignal&) {
    exitChain.clear();
    return kProgramStopped;
  }
  try {
    return RunExitSteps(code);
  } catch (const StopSignal&) {
    exitChain.clear();
    return kProgramStopped;
  }
}

int ParamCount() { return static_cast<int>(params.size()); }

std::string ParamStr(int i) {
  if (i < 1 || i > ParamCount()) return {};
  return params[static_cast<std::size_t>(i - 1)];
}

void AddExitStep(ExitStep step) { exitChain.push_back(step); }

void RemoveExitStep(ExitStep step) {
  auto it = std::find(exitChain.rbegin(), exitChain.rend(), step);
  if (it != exitChain.rend()) exitChain.erase(std::next(it).base());
}

void Halt(int code) { throw HaltSignal{code}; }

void RunError(int code) {
  con::WriteLn("Runtime error " + std::to_string(code));
  Halt(code);
}

HeapBlock::HeapBlock(std::size_t size) {
  if (size > MaxAvail()) RunError(kHeapOverflow);
  bytes.assign(size, 0);
  heapUsed += size;
}

HeapBlock::HeapBlock(HeapBlock&& other) noexcept : bytes(std::move(other.bytes)) {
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

HeapBlock::~HeapBlock() { heapUsed -= std::min(heapUsed, bytes.size()); }

std::size_t MaxAvail() { return kHeapSize - std::min(kHeapSize, heapUsed); }

}  // namespace pc
