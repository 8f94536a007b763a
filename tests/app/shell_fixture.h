// Shared by the option, palette and main-program tests: a scratch folder
// that is the programs' current directory, and runs of small entries under
// the headless driver.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "host/headless/headless.h"
#include "pc/program.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace shelltest {

using app::OptionBytes;
using pc::Byte;

struct Run {
  int status = 0;
  std::string out;
  // Rows of each "screen" the script printed, in order.
  std::vector<std::vector<std::string>> screens;
};

// Runs entry under the script (one command a line).
inline Run Drive(pc::ProgramEntry entry, const std::string& script,
               pc::Adapter adapter = pc::Adapter::kVgaColor) {
  auto path = std::filesystem::current_path() / ".script";
  std::ofstream(path) << script;
  host::headless::HeadlessOptions opts;
  opts.script = path.string();
  std::ostringstream out, err;
  Run r;
  host::FrontEndOptions frontEnd;
  frontEnd.adapter = adapter;
  r.status = host::headless::RunHeadless(entry, {}, frontEnd, opts, out, err);
  std::filesystem::remove(path);
  r.out = out.str();
  std::istringstream in(r.out);
  std::string line;
  int rowsLeft = 0;
  const std::string header = "--- screen 80x";
  while (std::getline(in, line)) {
    if (rowsLeft > 0) {
      r.screens.back().push_back(line);
      --rowsLeft;
    } else if (line.rfind(header, 0) == 0) {
      r.screens.emplace_back();
      rowsLeft = std::stoi(line.substr(header.size()));
    }
  }
  return r;
}

inline bool Shows(const Run& r, std::size_t screen, const std::string& text) {
  if (screen >= r.screens.size()) return false;
  for (const auto& row : r.screens[screen]) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// The modules a screen needs, as the program starts them.
inline void StartModules() {
  ui::InitStrings();
  ui::InitScreen();
  ui::InitWindows();
}

// A scratch folder made the current directory for each test.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    auto name = std::string("qv-shell-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    saved_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path Host(const std::string& name) const { return folder_ / name; }
  void WriteHostFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Host(name), std::ios::binary) << bytes;
  }
  void WriteRecord(const OptionBytes& record, const std::string& name = "TOVIK.OPT") const {
    WriteHostFile(name, std::string(record.begin(), record.end()));
  }
  std::string ReadHostFile(const std::string& name) const {
    std::ifstream in(Host(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> HostNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path saved_, folder_;
};

// A record with every byte distinct from its neighbours, so that a byte
// written in the wrong place shows.
inline OptionBytes PatternRecord() {
  OptionBytes r{};
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<Byte>(i * 7 + 1);
  return r;
}

}  // namespace shelltest
