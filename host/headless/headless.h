// The scripted front end with emulated time.
#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/frontend.h"
#include "pc/clock.h"

namespace host::headless {

struct HeadlessOptions {
  std::string script;  // file name, "-" for standard input
  // The script itself; when set, no file is read.
  std::optional<std::string> scriptText;
  pc::DosTime start{12, 0, 0, 0};
  // Off: polls the program marks timeless wait tick by tick (for tests that
  // show both ways alike).
  bool timelessWaits = true;
};

// Runs the program under the script, writing the driver's output to out and
// messages to err. Returns the driver's exit status.
int RunHeadless(const pc::ProgramEntry& entry, const std::vector<std::string>& params,
                const FrontEndOptions& options, const HeadlessOptions& headless, std::ostream& out,
                std::ostream& err);

inline constexpr int kBadUsage = 64;

// The --time value: HH:MM:SS or HH:MM:SS.hh, two digits each, within a day.
bool ParseStartTime(std::string_view text, pc::DosTime& t);

}  // namespace host::headless
