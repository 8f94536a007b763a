// Shared by the installer tests: a scratch folder seen as drive C:, a
// diskette in it seen as drive A: (the current directory), and runs of the
// installer under the headless driver.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "install/program.h"
#include "pc/dos.h"
#include "tests/support/driver.h"

namespace installtest {

namespace fs = std::filesystem;

inline constexpr const char* kDisk = "DISK";

class InstallTest : public qvtest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directory(Path(kDisk));
    for (const auto& row : install::kDistributionList) {
      WriteFile(Disk(row.Name), Contents(row.Name));
    }
  }
  void TearDown() override {
    pc::dos::MapDrive('A', "");
    pc::dos::MapDrive('C', "/");
    ScratchTest::TearDown();
  }

  static std::string Contents(std::string_view name) {
    return "diskette copy of " + std::string(name) + "\r\n";
  }
  static std::string Disk(std::string_view name) {
    return std::string(kDisk) + "/" + std::string(name);
  }

  // Runs the installer from A:\ with the parameters; tables for other
  // distributions.
  qvtest::Run Install(const std::vector<std::string>& params,
                      const std::string& script = "settle\nscreen\n",
                      const install::Tables& tables = {}) {
    std::string root = folder;
    qvtest::DriveOptions options;
    options.params = params;
    options.lineProgram = true;
    return qvtest::Drive(
        [root, tables] {
          pc::dos::MapDrive('C', root);
          pc::dos::MapDrive('A', root + "/" + kDisk);
          pc::dos::ChDir("A:\\");
          install::RunInstallWith(tables);
        },
        script, options);
  }

  // The rows of the last screen, right blanks cut.
  static std::vector<std::string> Lines(const qvtest::Run& run) {
    std::vector<std::string> lines;
    for (const auto& row : run.Last().rows) {
      lines.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  static std::vector<std::string> CopyLines(const qvtest::Run& run) {
    std::vector<std::string> found;
    for (const auto& line : Lines(run)) {
      if (line.rfind(" Copying ", 0) == 0) found.push_back(line);
    }
    return found;
  }

  std::vector<std::string> Names(const std::string& dir) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Path(dir))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace installtest
