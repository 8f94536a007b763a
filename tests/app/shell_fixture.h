// Shared by the option, palette and main-program tests: a scratch folder
// that is the programs' current directory, and what the small entries need.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "pc/program.h"
#include "tests/support/driver.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace shelltest {

using app::OptionBytes;
using pc::Byte;

// Screen number `screen` of the run shows the text somewhere.
inline bool Shows(const qvtest::Run& r, std::size_t screen, const std::string& text) {
  return screen < r.screens.size() && r.screens[screen].Shows(text);
}

// The modules a screen needs, as the program starts them.
inline void StartModules() {
  ui::InitStrings();
  ui::InitScreen();
  ui::InitWindows();
}

// The test's own folder, the programs' current directory.
class ScratchFolder : public qvtest::ScratchTest {
 protected:
  std::string Host(const std::string& name) const { return Path(name); }
  void WriteHostFile(const std::string& name, const std::string& bytes) const {
    WriteFile(name, bytes);
  }
  void WriteRecord(const OptionBytes& record, const std::string& name = "TOVIK.OPT") const {
    WriteFile(name, std::string(record.begin(), record.end()));
  }
  std::string ReadHostFile(const std::string& name) const { return ReadFile(name); }
  std::vector<std::string> HostNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A record with every byte distinct from its neighbours, so that a byte
// written in the wrong place shows.
inline OptionBytes PatternRecord() {
  OptionBytes r{};
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<Byte>(i * 7 + 1);
  return r;
}

}  // namespace shelltest
