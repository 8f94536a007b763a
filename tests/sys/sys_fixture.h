// Shared by the sys tests: a scratch folder seen by the programs as drive
// T:, and runs of small entries under the headless driver.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/program.h"

namespace systest {

inline constexpr char kDrive = 'T';

// Host folder behind T:, for the entries (which cannot capture).
inline std::filesystem::path& Folder() {
  static std::filesystem::path folder;
  return folder;
}

inline void MapTestDrive() { pc::dos::MapDrive(kDrive, Folder().string()); }

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    auto name = std::string("qv-sys-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    Folder() = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
  }
  void TearDown() override { std::filesystem::remove_all(Folder()); }

  static std::filesystem::path Host(const std::string& name) { return Folder() / name; }
  static void WriteHostFile(const std::string& name, const std::string& bytes) {
    std::ofstream(Host(name), std::ios::binary) << bytes;
  }
  static std::string ReadHostFile(const std::string& name) {
    std::ifstream in(Host(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Powers on and resets every module, then maps T: for direct calls.
  static void Boot() {
    pc::PowerOn({});
    pc::RunProgram(+[] {}, {});
    MapTestDrive();
  }
};

struct Run {
  int status = 0;
  std::string out;
  // Rows of each "screen" and "attrs" the script printed, in order.
  std::vector<std::vector<std::string>> screens, attrs;
};

inline Run Drive(pc::ProgramEntry entry, const std::string& script) {
  auto path = std::filesystem::temp_directory_path() / "qv-sys-test.script";
  std::ofstream(path) << script;
  host::headless::HeadlessOptions opts;
  opts.script = path.string();
  std::ostringstream out, err;
  Run r;
  r.status = host::headless::RunHeadless(entry, {}, {}, opts, out, err);
  std::filesystem::remove(path);
  r.out = out.str();
  std::istringstream in(r.out);
  std::string line;
  int rowsLeft = 0;
  std::vector<std::vector<std::string>>* into = nullptr;
  const std::string screenHeader = "--- screen 80x", attrsHeader = "--- attrs 80x";
  while (std::getline(in, line)) {
    if (rowsLeft > 0) {
      into->back().push_back(line);
      --rowsLeft;
    } else if (line.rfind(screenHeader, 0) == 0 || line.rfind(attrsHeader, 0) == 0) {
      bool screen = line.rfind(screenHeader, 0) == 0;
      into = screen ? &r.screens : &r.attrs;
      into->emplace_back();
      rowsLeft = std::stoi(line.substr((screen ? screenHeader : attrsHeader).size()));
    }
  }
  return r;
}

inline bool Ended(const Run& r, int code) {
  return r.out.find("--- exit " + std::to_string(code) + "\n") != std::string::npos;
}

}  // namespace systest
