// The one test harness: runs a program entry (which may capture) under a
// headless script given as text, and parses what the driver printed.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "pc/clock.h"
#include "pc/program.h"
#include "pc/types.h"

namespace qvtest {

struct Screen {
  int row = 0, column = 0;  // cursor, 1-based
  bool cursorShown = false;
  std::vector<std::string> rows;  // UTF-8, 80 characters each

  // The row (1-based); empty when there is none.
  std::string Row(int r) const;
  // The row as code page 437 bytes (for exact column arithmetic).
  std::string RowBytes(int r) const;
  // Some row holds text.
  bool Shows(const std::string& text) const;
};

struct Attrs {
  std::vector<std::vector<std::uint8_t>> rows;  // 80 attributes a row
  // Attribute at 1-based row and column (0 when outside).
  std::uint8_t At(int row, int column) const;
};

struct Tone {
  unsigned hz = 0;
  unsigned ms = 0;
  bool operator==(const Tone&) const = default;
};

struct Run {
  int status = 0;                         // the driver's exit status
  std::vector<Screen> screens;            // each `screen` in order
  std::vector<Attrs> attrs;               // each `attrs` in order
  std::vector<std::vector<Tone>> sounds;  // each `sounds` in order
  bool exited = false;                    // "--- exit N" was printed
  int exitCode = 0;                       // its N
  bool stopped = false;                   // "--- stopped" was printed
  std::string out, err;                   // everything the driver printed
  std::string script;                     // the script it ran (for messages)

  // The last screen printed (a blank one when there was none).
  const Screen& Last() const;
};

struct DriveOptions {
  pc::Adapter adapter = pc::Adapter::kVgaColor;
  pc::DosTime start{12, 0, 0, 0};
  std::vector<std::string> params;
  bool lineProgram = false;
  bool timelessWaits = true;  // see host::headless::HeadlessOptions
};

// Runs entry under script (one command a line).
Run Drive(const pc::ProgramEntry& entry, const std::string& script,
          const DriveOptions& options = {});

// Parses the driver's output (for tests that run the program binaries).
Run ParseOutput(const std::string& out);

// Runs body in a child process and returns what it returned. Run as root,
// the child first gives folder (and all in it) to an unprivileged user and
// becomes that user, so that file permissions bind as they do for users.
// A child that fails to start or to give up root fails the test.
std::string WithoutRoot(const std::string& folder, const std::function<std::string()>& body);
// Drive in such a child, with folder given to the user.
Run DriveWithoutRoot(const std::string& folder, const pc::ProgramEntry& entry,
                     const std::string& script, const DriveOptions& options = {});

// For gtest: a failing assertion shows the script, the output and stderr.
std::ostream& operator<<(std::ostream& os, const Run& run);

// A scratch folder of its own (unique per process and use), the current
// directory while the object lives, removed afterwards. For tests that are
// not ScratchTest fixtures.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& label);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_, previous_;
};

// How a command line ended (its exit status, -1 when it did not exit) and
// what it wrote.
struct CommandResult {
  int status = -1;
  std::string out, err;
};

// A scratch folder of the test's own (unique per process and test), made the
// current directory for the test and removed afterwards.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string folder;  // host path
  // Host file helpers relative to the folder.
  std::string Path(const std::string& name) const;
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Runs a shell command line (the test's own words and files only) with no
  // input; its output is kept in the files TAG.out and TAG.err.
  CommandResult RunCommand(const std::string& command, const std::string& tag = "command") const;

 private:
  std::string previous;
};

}  // namespace qvtest
