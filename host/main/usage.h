// What the launcher says for --help and --version.
#pragma once
#include <iosfwd>
#include <string_view>

namespace host {

// The program a launcher starts, as --help and --version describe it.
struct ProgramInfo {
  std::string_view name;     // the command, e.g. "QVANE"
  std::string_view version;  // e.g. "2.0"
  std::string_view summary;  // one line: what the program is
  // The program's own parameters, "NAME" then a tab then what it does, one
  // a line.
  std::string_view params;
  std::string_view paramSyntax;  // e.g. "[A]"
  bool broadcast = false;        // takes --feed, --overlay and --log
  bool heldShift = false;        // held Shift keys score (the terminal says where they cannot)
};

// The usage: the program's parameters, the host options, the adapter kinds
// and the headless script commands in brief.
void WriteUsage(std::ostream& out, const ProgramInfo& info);
// "NAME VERSION".
void WriteVersion(std::ostream& out, const ProgramInfo& info);

}  // namespace host
