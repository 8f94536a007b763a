// What the programs say for --help and --version, and their manual pages:
// both are written from the same sections, so they cannot disagree.
#pragma once
#include <iosfwd>
#include <string_view>
#include <vector>

namespace host {

// The program a launcher starts, as --help, --version and its manual page
// describe it.
struct ProgramInfo {
  std::string_view name;     // the command, e.g. "QVANE"
  std::string_view version;  // e.g. "2.0"
  std::string_view summary;  // one line: what the program is
  // The program's own parameters, "NAME" then a tab then what it does, one
  // a line; a line that starts with a tab goes on with the text above.
  std::string_view params;
  std::string_view paramSyntax;  // e.g. "[A]"
  bool broadcast = false;        // takes --feed, --overlay and --log
  // The manual page: the installed command, its section, the short text of
  // its NAME line, paragraphs (a blank line between two) that come before
  // the options, and the files it uses as a table like params.
  std::string_view command;
  int section = 1;
  std::string_view whatis;
  std::string_view description;
  std::string_view files;
  // Held Shift keys score: the terminal says where it cannot report them.
  bool heldShift = false;
  // Runs on this machine alone, not on the emulated PC: no host options
  // and no script commands; params lists its options too.
  bool standalone = false;
};

// One part of the usage: a title line, a table of names and texts, and a
// note after it.
struct UsageSection {
  std::string_view heading;  // the manual's section heading
  std::string_view title;    // the usage's line before the table
  std::string_view table;
  std::string_view note;
};

// The parameters, host options, broadcast options (for a program that
// takes them) and headless script commands; a standalone program's
// parameters and --help and --version.
std::vector<UsageSection> UsageSections(const ProgramInfo& info);

// The usage: the program's parameters, the host options, the adapter kinds
// and the headless script commands in brief. Its first line names the
// command as it was invoked (the program's own name when none is given).
void WriteUsage(std::ostream& out, const ProgramInfo& info, std::string_view invoked = {});
// The command as the user invoked it: the launcher script's name when one
// set QVANE_COMMAND, else argv[0] (its last part alone when wholeName is
// false, as usage lines give it).
std::string InvokedName(const char* argv0, std::string_view fallback, bool wholeName = false);
// "NAME VERSION".
void WriteVersion(std::ostream& out, const ProgramInfo& info);
// The manual page in roff (man macros), with the other programs' pages
// under SEE ALSO.
void WriteManual(std::ostream& out, const ProgramInfo& info,
                 const std::vector<const ProgramInfo*>& others);

}  // namespace host
