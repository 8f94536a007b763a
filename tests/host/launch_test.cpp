// --help, --version and bad options of the two programs, through the
// binaries themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/options.h"
#include "tests/host/team_options.h"
#include "tests/support/driver.h"

namespace {

using Answer = qvtest::CommandResult;

class LaunchTest : public qvtest::ScratchTest {
 protected:
  // Runs the binary with the arguments (plain words, no quoting needed).
  Answer Run(const std::string& binary, const std::string& args) const {
    return RunCommand(binary + " " + args);
  }
};

struct Program {
  const char* binary;
  const char* name;
  const char* param;  // a parameter of its own the usage names
};
const Program kPrograms[] = {{QV_QVANE_BINARY, "QVANE", "  A "},
                             {QV_INSTALL_BINARY, "install", "  /T "}};

TEST_F(LaunchTest, HelpListsParametersHostOptionsAdaptersAndScriptCommands) {
  for (const Program& p : kPrograms) {
    Answer a = Run(p.binary, "--help");
    EXPECT_EQ(a.status, 0) << p.name;
    EXPECT_EQ(a.err, "") << p.name;
    EXPECT_EQ(a.out.rfind(std::string("Usage: ") + p.name + " ", 0), 0u) << a.out;
    for (const char* text : {p.param,
                             "--host=sdl|term|headless",
                             "--adapter=KIND",
                             "--script=FILE",
                             "--time=",
                             "--version",
                             "mda cga ega ega-mono vga",
                             "vga-mono mcga mcga-mono",
                             "key K",
                             "type TEXT",
                             "hold M",
                             "release M",
                             "toggle M",
                             "wait S",
                             "settle",
                             "screen",
                             "attrs",
                             "sounds",
                             "png FILE",
                             "lshift",
                             "capslock"}) {
      EXPECT_NE(a.out.find(text), std::string::npos) << p.name << ": " << text;
    }
    EXPECT_EQ(a.out.find("\n--- "), std::string::npos) << "the program does not run";
    std::size_t start = 0;
    for (std::size_t end; (end = a.out.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 79u) << a.out.substr(start, end - start);
    }
  }
}

TEST_F(LaunchTest, OnlyTheScoreboardTakesTheBroadcastOptions) {
  for (const Program& p : kPrograms) {
    bool scoreboard = std::string(p.name) == "QVANE";
    Answer a = Run(p.binary, "--help");
    for (const char* option : {"--feed=DIR", "--overlay=[ADDR:]PORT", "--log=FILE", "--mqtt=URL",
                               "--mqtt-password-file=FILE", "--mqtt-discovery", "--audience[=N]",
                               "--audience-margin=PCT"}) {
      EXPECT_EQ(a.out.find(option) != std::string::npos, scoreboard) << p.name << ": " << option;
    }
    Answer bad = Run(p.binary, "--overlay=99999");
    EXPECT_EQ(bad.status, 64) << p.name;
    EXPECT_NE(bad.err.find(scoreboard ? "bad overlay" : "unknown option"), std::string::npos)
        << p.name << ": " << bad.err;
    for (const char* display : {"--audience=0", "--audience=", "--audience=2x", "--audience=-1"}) {
      Answer refused = Run(p.binary, display);
      EXPECT_EQ(refused.status, 64) << p.name << ": " << display;
      EXPECT_NE(refused.err.find(scoreboard ? "bad audience display" : "unknown option"),
                std::string::npos)
          << p.name << ": " << refused.err;
    }
    for (const char* margin : {"--audience-margin=26", "--audience-margin=", "--audience-margin=5%",
                               "--audience-margin=-1"}) {
      Answer refused = Run(p.binary, margin);
      EXPECT_EQ(refused.status, 64) << p.name << ": " << margin;
      EXPECT_NE(refused.err.find(scoreboard ? "bad audience margin" : "unknown option"),
                std::string::npos)
          << p.name << ": " << refused.err;
    }
  }
}

// Broadcast trouble met while the program ran: a line each, each named.
TEST_F(LaunchTest, EveryBroadcastTroubleIsALineOfItsOwn) {
  app::OptionBytes options{};
  options[app::kSensitivityOffset] = 3;
  options[app::kPaletteOffset] = 1;
  WriteFile("TOVIK.OPT", std::string(options.begin(), options.end()));
  WriteFile("game.script", "wait 7\nkey s\nsettle\n");
  std::filesystem::create_directories(Path("feed/home.txt"));  // no file can take its place
  // A pipe already full: every line is lost.
  ASSERT_EQ(mkfifo(Path("game.log").c_str(), 0600), 0);
  int pipe = open(Path("game.log").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(pipe, 0);
  const std::string block(4096, 'x');
  while (write(pipe, block.data(), block.size()) > 0) {
  }
  Answer a = Run(QV_QVANE_BINARY, "--script=" + Path("game.script") + " --feed=" + Path("feed") +
                                      " --log=" + Path("game.log"));
  close(pipe);
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.err.find("log: the pipe is full (no reader?), "), std::string::npos) << a.err;
  EXPECT_NE(a.err.find("feed: Is a directory, "), std::string::npos) << a.err;
  std::istringstream lines(a.err);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_EQ(line.rfind(std::string(QV_QVANE_BINARY) + ": ", 0), 0u) << line;
  }
  EXPECT_EQ(count, 2) << a.err;
}

TEST_F(LaunchTest, TheBoardWindowAskedOfAnotherFrontEndIsANoteNotAnError) {
  WriteFile("TOVIK.OPT", qvtest::TeamOptionFile());
  WriteFile("game.script", "wait 7\nkey s\nsettle\nscreen\n");
  Answer a = Run(QV_QVANE_BINARY, "--script=" + Path("game.script") + " --audience=2");
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.out.find("LIONS"), std::string::npos) << a.out;
  EXPECT_NE(a.err.find("--audience needs the window front end"), std::string::npos) << a.err;
}

TEST_F(LaunchTest, InstallerNamesItself) {
  // A folder in the way of the first file: the installer asks Abort or
  // Retry, and standard input has ended.
  WriteFile("LUMADO.BAT", "@echo off\r\n");
  std::filesystem::create_directories(Path("t/LUMADO.BAT"));
  Answer a = Run(QV_INSTALL_BINARY, "--host=term t");
  EXPECT_NE(a.out.find("(A)bort, (R)etry?"), std::string::npos) << a.out;
  EXPECT_EQ(a.err, "install: input ended while waiting for a key\n");
}

TEST_F(LaunchTest, VersionNamesTheProgram) {
  for (const Program& p : kPrograms) {
    Answer a = Run(p.binary, "--version --frob");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, std::string(p.name) + " 2.0\n");
    EXPECT_EQ(a.err, "");
  }
}

TEST_F(LaunchTest, BadOptionsGiveOneLineWithAHintAndStatus64) {
  struct Case {
    const char* args;
    const char* named;
  };
  const Case cases[] = {{"--frob", "'--frob'"},
                        {"A --helpme", "'--helpme'"},
                        {"--adapter=hercules", "'hercules'"},
                        {"--host=x11", "'x11'"},
                        {"--time=25:00:00", "'25:00:00'"},
                        {"--", "'--'"}};
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      Answer a = Run(p.binary, c.args);
      EXPECT_EQ(a.status, 64) << p.name << " " << c.args;
      EXPECT_EQ(a.out, "") << p.name << " " << c.args;
      EXPECT_NE(a.err.find(c.named), std::string::npos) << a.err;
      EXPECT_NE(a.err.find(std::string(p.name) + " --help"), std::string::npos) << a.err;
      EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << "one line: " << a.err;
    }
  }
}

}  // namespace
