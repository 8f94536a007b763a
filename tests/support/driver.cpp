/*
 * Runs a program from a script under the headless driver and turns the text it prints into
 * screens, attributes, sounds and an exit state that tests can query. Drive does this in the
 * test's own process; DriveWithoutRoot does it in a forked child that has given up root, and
 * parses the output again in the parent, since only bytes cross the pipe. The scratch helpers give
 * a test a fresh folder and make it the current directory, which the whole process shares, until
 * they restore the previous one.
 */
#include "tests/support/driver.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <tuple>
#include <utility>

#include "host/common/cp437.h"
#include "host/headless/headless.h"

namespace qvtest {
namespace {

constexpr int kColumns = 80;

// Takes digits and capital letters; any other character counts as 0.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// "--- screen 80xN cursor R,C shown|hidden"
Screen ScreenHeader(const std::string& line, int& rows) {
  Screen s;
  // For "--- screen 80x25 cursor 3,10 shown" this leaves "25 cursor 3,10 shown": rows becomes 25,
  // pos "3,10", and word is read twice, ending as "shown".
  std::istringstream in(line.substr(std::string("--- screen 80x").size()));
  std::string word, pos;
  in >> rows >> word >> pos >> word;
  auto comma = pos.find(',');
  if (comma != std::string::npos) {
    s.row = std::stoi(pos.substr(0, comma));
    s.column = std::stoi(pos.substr(comma + 1));
  }
  s.cursorShown = word == "shown";
  return s;
}

}  // namespace

// Rows count from 1, as the cursor does in the screen header; a row outside the screen is empty
// text, not an error.
std::string Screen::Row(int r) const {
  if (r < 1 || r > static_cast<int>(rows.size())) return {};
  return rows[static_cast<std::size_t>(r - 1)];
}

std::string Screen::RowBytes(int r) const { return host::Utf8ToCp437(Row(r)); }

// Looks within single rows, so text that wraps onto the next row is not found.
bool Screen::Shows(const std::string& text) const {
  for (const auto& row : rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

std::uint8_t Attrs::At(int row, int column) const {
  if (row < 1 || row > static_cast<int>(rows.size()) || column < 1 || column > kColumns) return 0;
  return rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

const Screen& Run::Last() const {
  // Static, so that the reference stays valid for a run without screens; otherwise it points into
  // this run and lives no longer than it.
  static const Screen blank;
  return screens.empty() ? blank : screens.back();
}

Run ParseOutput(const std::string& out) {
  Run r;
  r.out = out;
  std::istringstream in(out);
  std::string line;
  // Which block the lines belong to. Any "--- " line ends the current block; a screen or attribute
  // block also ends once its announced rows are read, and lines outside a block are skipped.
  enum class In { kNothing, kScreen, kAttrs, kSounds } reading = In::kNothing;
  int rowsLeft = 0;
  while (std::getline(in, line)) {
    if (line.rfind("--- ", 0) == 0) {
      reading = In::kNothing;
      if (line.rfind("--- screen 80x", 0) == 0) {
        r.screens.push_back(ScreenHeader(line, rowsLeft));
        reading = In::kScreen;
      } else if (line.rfind("--- attrs 80x", 0) == 0) {
        rowsLeft = std::stoi(line.substr(std::string("--- attrs 80x").size()));
        r.attrs.emplace_back();
        reading = In::kAttrs;
      } else if (line == "--- sounds") {
        // Added even when no tone follows, so a silent stretch shows up as an empty list.
        r.sounds.emplace_back();
        reading = In::kSounds;
      } else if (line.rfind("--- exit ", 0) == 0) {
        r.exited = true;
        r.exitCode = std::stoi(line.substr(std::string("--- exit ").size()));
      } else if (line == "--- stopped") {
        r.stopped = true;
      }
      continue;
    }
    if (reading == In::kScreen && rowsLeft > 0) {
      r.screens.back().rows.push_back(line);
      if (--rowsLeft == 0) reading = In::kNothing;
    } else if (reading == In::kAttrs && rowsLeft > 0) {
      std::vector<std::uint8_t> row;
      // Two hex digits make one cell: "1F07" gives 31 and 7. An odd digit at the end is dropped.
      for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
        row.push_back(static_cast<std::uint8_t>(Hex(line[i]) * 16 + Hex(line[i + 1])));
      }
      r.attrs.back().rows.push_back(row);
      if (--rowsLeft == 0) reading = In::kNothing;
    } else if (reading == In::kSounds && line.rfind("tone ", 0) == 0) {
      std::istringstream t(line.substr(5));
      Tone tone;
      t >> tone.hz >> tone.ms;
      r.sounds.back().push_back(tone);
    }
  }
  return r;
}

Run Drive(const pc::ProgramEntry& entry, const std::string& script, const DriveOptions& options) {
  host::headless::HeadlessOptions headless;
  headless.scriptText = script;
  headless.start = options.start;
  headless.timelessWaits = options.timelessWaits;
  host::FrontEndOptions frontEnd;
  frontEnd.adapter = options.adapter;
  frontEnd.lineProgram = options.lineProgram;
  std::ostringstream out, err;
  int status = host::headless::RunHeadless(entry, options.params, frontEnd, headless, out, err);
  // The printed text holds neither the status, the error text nor the script, so they are filled
  // in after parsing.
  Run r = ParseOutput(out.str());
  r.status = status;
  r.err = err.str();
  r.script = script;
  return r;
}

namespace {

constexpr uid_t kNobody = 65534;

// The unprivileged user: nobody, by name where the system has one.
void Unprivileged(uid_t& uid, gid_t& gid) {
  const passwd* pw = ::getpwnam("nobody");
  uid = pw ? pw->pw_uid : kNobody;
  gid = pw ? pw->pw_gid : kNobody;
}

bool GiveAway(const std::string& folder, uid_t uid, gid_t gid) {
  std::error_code ec;
  // lchown changes a symbolic link itself, not what it points to, so files outside the folder keep
  // their owner.
  if (::lchown(folder.c_str(), uid, gid) != 0) return false;
  // If the folder cannot be opened, the walk is empty and ec carries the error to the return.
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (::lchown(e.path().c_str(), uid, gid) != 0) return false;
  }
  return !ec;
}

bool DropRoot(const std::string& folder) {
  // Without root there is nothing to drop, and the folder keeps its owner.
  if (::geteuid() != 0) return true;
  uid_t uid = 0;
  gid_t gid = 0;
  Unprivileged(uid, gid);
  // The order matters: changing owners, groups and the group id all need root, so setuid comes
  // last. The final check confirms that root is really gone.
  return GiveAway(folder, uid, gid) && ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 &&
         ::setuid(uid) == 0 && ::geteuid() != 0;
}

void WriteAll(int fd, const std::string& bytes) {
  // write may take fewer bytes than asked, so the loop goes on from where it stopped; on an error
  // the reader gets a shortened text.
  for (std::size_t at = 0; at < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

// Ends when every write end of the pipe is closed, or on a read error.
std::string ReadAll(int fd) {
  std::string bytes;
  std::array<char, 4096> buf{};
  for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) {
    bytes.append(buf.data(), static_cast<std::size_t>(n));
  }
  return bytes;
}

constexpr int kChildFailed = 70;

}  // namespace

// Returns what body returned in the child. Anything else body changes in memory, gtest failures
// included, stays in the child, so body has to report through its string.
std::string WithoutRoot(const std::string& folder, const std::function<std::string()>& body) {
  std::array<int, 2> pipe{};
  if (::pipe(pipe.data()) != 0) {
    ADD_FAILURE() << "no pipe for the child";
    return {};
  }
  // Text still buffered at the fork would be copied into the child and could be printed twice.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    // _exit skips the exit handlers and static destructors inherited from the test program, and
    // keeps the child from returning into the test run.
    if (!DropRoot(folder)) ::_exit(kChildFailed);
    WriteAll(pipe[1], body());
    ::close(pipe[1]);
    ::_exit(0);
  }
  ::close(pipe[1]);
  // The parent's own write end has to be closed by now, or the read would never end. Reading comes
  // before waitpid because a child whose output overfills the pipe blocks until someone reads it.
  std::string result = child > 0 ? ReadAll(pipe[0]) : std::string();
  ::close(pipe[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the child without root did not finish (status " << status << ")";
  }
  return result;
}

Run DriveWithoutRoot(const std::string& folder, const pc::ProgramEntry& entry,
                     const std::string& script, const DriveOptions& options) {
  // The child sends the status, the size of the output, the output, stderr.
  std::string sent = WithoutRoot(folder, [&] {
    Run r = Drive(entry, script, options);
    // The size marks where the output ends and stderr begins, as both may hold newlines: status 0,
    // output "abc\n" and stderr "x" are sent as "0\n4\nabc\nx".
    return std::to_string(r.status) + "\n" + std::to_string(r.out.size()) + "\n" + r.out + r.err;
  });
  std::istringstream in(sent);
  int status = 0;
  std::size_t size = 0;
  in >> status >> size;
  // Takes the newline that >> leaves after the size; otherwise the split would be off by one.
  in.get();
  std::string rest(std::istreambuf_iterator<char>(in), {});
  // If the child's text was cut short, the announced size can exceed what came, and substr would
  // throw.
  size = std::min(size, rest.size());
  Run r = ParseOutput(rest.substr(0, size));
  r.status = status;
  r.err = rest.substr(size);
  r.script = script;
  return r;
}

std::ostream& operator<<(std::ostream& os, const Run& run) {
  return os << "\nscript:\n" << run.script << "\noutput:\n" << run.out << "stderr:\n" << run.err;
}

namespace {

// Makes a fresh folder named after the label and makes it current; returns
// it and the directory that was current.
std::pair<std::string, std::string> EnterScratch(std::string label) {
  static std::atomic<int> serial{0};
  // The process id keeps test programs running side by side apart, the serial keeps calls within
  // one process apart.
  label = "qv-" + label + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  for (char& c : label) {
    // Names of parameterised tests contain '/', which would make nested folders:
    // "Keys/Menu-Opens/0" becomes "Keys-Menu-Opens-0".
    if (c == '/') c = '-';
  }
  auto path = std::filesystem::temp_directory_path() / label;
  // An earlier process with the same id may have left a folder behind.
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(path);
  return {path.string(), previous};
}

void LeaveScratch(const std::string& folder, const std::string& previous) {
  // Errors are dropped, since this also runs in a destructor. The old directory is restored first,
  // so the process does not stand in a folder being removed.
  std::error_code ec;
  std::filesystem::current_path(previous, ec);
  std::filesystem::remove_all(folder, ec);
}

}  // namespace

ScratchDirectory::ScratchDirectory(const std::string& label) {
  std::tie(folder_, previous_) = EnterScratch(label);
}

ScratchDirectory::~ScratchDirectory() { LeaveScratch(folder_, previous_); }

void ScratchTest::SetUp() {
  // Null outside a running test, so this has to run as part of one.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::tie(folder, previous) =
      EnterScratch(std::string(info->test_suite_name()) + "-" + info->name());
}

void ScratchTest::TearDown() { LeaveScratch(folder, previous); }

std::string ScratchTest::Path(const std::string& name) const {
  return (std::filesystem::path(folder) / name).string();
}

void ScratchTest::WriteFile(const std::string& name, const std::string& bytes) const {
  // Replaces an existing file; the temporary stream closes at the end of the statement, so the
  // bytes can be read back at once.
  std::ofstream(Path(name), std::ios::binary) << bytes;
}

std::string ScratchTest::ReadFile(const std::string& name) const {
  // A file that cannot be opened reads as empty text; use Exists to tell the two apart.
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ScratchTest::Exists(const std::string& name) const {
  return std::filesystem::exists(Path(name));
}

CommandResult ScratchTest::RunCommand(const std::string& command, const std::string& tag) const {
  // The redirections bind to the last command of a compound line. Input from /dev/null lets a
  // program that asks for input see its end instead of waiting. A second run with the same tag
  // overwrites the first one's files.
  const std::string line =
      command + " >'" + Path(tag + ".out") + "' 2>'" + Path(tag + ".err") + "' </dev/null";
  const int raw = std::system(line.c_str());
  // -1 stands for a shell that could not be started or was ended by a signal.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(tag + ".out"), ReadFile(tag + ".err")};
}

}  // namespace qvtest
