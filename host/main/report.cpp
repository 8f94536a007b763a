// qvane-report: a game log as an HTML page, CSV or JSON.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "host/common/trouble.h"
#include "host/main/programs.h"
#include "report/report.h"

namespace {

// Exit statuses as sysexits.h names them.
constexpr int kBadUsage = 64, kNotALog = 65, kNoInput = 66, kCannotWrite = 73;

enum class Format { kHtml, kCsv, kJson };

struct Arguments {
  std::string log, output;
  Format format = Format::kHtml;
  bool help = false, version = false;
};

// "" or what is wrong with the command line.
std::string Parse(int argc, char** argv, Arguments& a) {
  // a.format already reads kHtml before any option, so it cannot show whether one was given. This
  // flag can, and it also refuses --csv given twice.
  bool formatGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      a.help = true;
    } else if (arg == "--version") {
      a.version = true;
    } else if (arg == "--csv" || arg == "--json") {
      if (formatGiven) return "give one of --csv and --json";
      formatGiven = true;
      a.format = arg == "--csv" ? Format::kCsv : Format::kJson;
    } else if (arg == "-o") {
      // The next argument is taken as the file name whatever it looks like: "-o --csv" writes to a
      // file named "--csv".
      if (i + 1 >= argc || !a.output.empty()) return "-o takes one FILE";
      a.output = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" has size 1 and so does not get here; it is taken as the name of the LOG.
      return "unknown option '" + std::string(arg) + "'";
    } else if (a.log.empty()) {
      a.log = arg;
    } else {
      return "one LOG only";
    }
  }
  // Help and version need no LOG, so its absence is an error only without them.
  if (a.log.empty() && !a.help && !a.version) return "name the LOG";
  return {};
}

std::string Produce(const report::Log& log, Format format) {
  switch (format) {
    case Format::kCsv: return report::CsvReport(log);
    case Format::kJson: return report::JsonReport(log);
    case Format::kHtml: break;
  }
  return report::HtmlReport(log);
}

// An empty file name stands for standard output. The flush there makes a failed write show in the
// stream's state before it is tested.
bool Write(const std::string& file, const std::string& text) {
  if (file.empty()) {
    std::cout << text << std::flush;
    return static_cast<bool>(std::cout);
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing writes out what is still buffered, so a disk that fills up only now still sets the
  // fail state tested below. A failed open ends as false too.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

// The report goes to standard output or the file and each message to standard error, so warnings
// never mix with CSV or JSON. The whole command line is parsed before help is looked at: "--help
// --csv --json" ends with 64, not with the usage.
int main(int argc, char** argv) {
  const std::string name = host::InvokedName(argc > 0 ? argv[0] : nullptr, host::kReportInfo.name);
  Arguments a;
  if (std::string error = Parse(argc, argv, a); !error.empty()) {
    std::cerr << name << ": " << error << " (see " << name << " --help)\n";
    return kBadUsage;
  }
  if (a.help) {
    host::WriteUsage(std::cout, host::kReportInfo, name);
    return 0;
  }
  if (a.version) {
    host::WriteVersion(std::cout, host::kReportInfo);
    return 0;
  }
  std::string text;
  if (const int error = report::ReadWhole(a.log, text); error != 0) {
    std::cerr << name << ": cannot read '" << a.log << "': " << host::SystemError(error) << '\n';
    return kNoInput;
  }
  const report::Log log = report::ReadLog(text);
  if (!log.isLog) {
    std::cerr << name << ": '" << a.log
              << "' is not a game log: no line has its wall time and event\n";
    return kNotALog;
  }
  // Damaged lines are only reported; they do not change the exit status.
  for (const report::Warning& w : log.warnings) {
    std::cerr << name << ": " << a.log << ":" << w.line << ": damaged line skipped (" << w.text
              << ")\n";
  }
  if (!Write(a.output, Produce(log, a.format))) {
    std::cerr << name << ": cannot write '" << a.output << "': " << host::SystemError(errno)
              << '\n';
    return kCannotWrite;
  }
  return 0;
}
