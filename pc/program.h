// Running a program: parameters, exit steps, Halt, the heap.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace pc {

// A program entry may capture (tests pass lambdas with their data).
using ProgramEntry = std::function<void()>;
using ExitStep = void (*)();

// Runs a program from a fresh state: every registered state record is made
// fresh and the console takes the screen as it finds it, then entry runs.
// Returns its exit code after the exit steps ran (in reverse order).
int RunProgram(const ProgramEntry& entry, const std::vector<std::string>& params);

int ProgramParamCount();
std::string ProgramParam(int i);  // 1-based; "" when absent

// Exit steps form a chain; AddExitStep puts one in front. A step that
// removes itself lets the previous one run next.
void AddExitStep(ExitStep step);
void RemoveExitStep(ExitStep step);

// Ends the program with an exit code: unwinds to RunProgram.
[[noreturn]] void Halt(int code);
// Run-time error: Halt(N); after the exit steps "Runtime error N" is
// written on the console (unless an exit step halted again).
[[noreturn]] void RunTimeError(int code);

inline constexpr int kHeapOverflow = 203;

// The heap: a fixed amount of memory; a block that does not fit is
// run-time error 203.
inline constexpr std::size_t kHeapSize = 400 * 1024;
struct HeapBlock {
  HeapBlock() = default;
  explicit HeapBlock(std::size_t size);  // run-time error 203 when it cannot
  HeapBlock(HeapBlock&& other) noexcept;
  HeapBlock& operator=(HeapBlock&& other) noexcept;
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  ~HeapBlock();
  bool operator==(const HeapBlock&) const = default;
  std::vector<unsigned char> bytes;
};
std::size_t LargestFreeBlock();

// Thrown by a host to stop the program without its exit steps (script end);
// RunProgram then returns kProgramStopped.
struct StopSignal {};
inline constexpr int kProgramStopped = -1;

// The status a front end's process ends with: the low byte of the exit code.
inline constexpr int kExitStatusBits = 0xFF;
inline constexpr int ExitStatus(int code) { return code & kExitStatusBits; }

}  // namespace pc
