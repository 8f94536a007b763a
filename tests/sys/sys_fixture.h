// Shared by the sys tests: a scratch folder of the test's own, seen by the
// programs as drive T:, and runs of small entries under the headless driver.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "tests/support/driver.h"

namespace systest {

inline constexpr char kDrive = 'T';

// The program ended with the code.
inline bool Ended(const qvtest::Run& r, int code) { return r.exited && r.exitCode == code; }

class ScratchFolder : public qvtest::ScratchTest {
 protected:
  std::string Host(const std::string& name) const { return Path(name); }
  void WriteHostFile(const std::string& name, const std::string& bytes) const {
    WriteFile(name, bytes);
  }
  std::string ReadHostFile(const std::string& name) const { return ReadFile(name); }

  void MapTestDrive() const { pc::dos::MapDrive(kDrive, folder); }
  // The entry with T: mapped to the folder first.
  pc::ProgramEntry OnTestDrive(pc::ProgramEntry entry) const {
    return [this, entry = std::move(entry)] {
      MapTestDrive();
      entry();
    };
  }
  // Runs the entry under the script with T: mapped.
  qvtest::Run Drive(pc::ProgramEntry entry, const std::string& script) const {
    return qvtest::Drive(OnTestDrive(std::move(entry)), script);
  }
  // Powers on and resets every module, then maps T: for direct calls.
  void Boot() const {
    pc::PowerOn({});
    pc::RunProgram([] {}, {});
    MapTestDrive();
  }
};

}  // namespace systest
