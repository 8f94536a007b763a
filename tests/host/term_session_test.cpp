// The terminal front end in a child process on a pseudo terminal or pipes,
// with this test playing the terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "host/term/term.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/program.h"

namespace host::term {
namespace {

// Shows which Shift keys are held in the top left cell ('L', 'R', 'B' or
// '-') until a key comes; ends with that key's character as exit code.
void ShiftProgram() {
  for (;;) {
    pc::Regs r;
    r.ah = pc::bios::kShiftFlags;
    pc::Int16(r);
    pc::Byte sides = r.al & (pc::kShiftLeft | pc::kShiftRight);
    const char* shown = sides == (pc::kShiftLeft | pc::kShiftRight) ? "B"
                        : sides == pc::kShiftLeft                  ? "L"
                        : sides == pc::kShiftRight                 ? "R"
                                                                   : "-";
    pc::con::GotoXY(1, 1);
    pc::con::Write(shown);
    if (pc::con::KeyPressed()) pc::Halt(pc::con::ReadKey());
  }
}

// Asks for a name and ends.
void LineProgram() {
  pc::con::WriteLn("Name?");
  std::string name;
  for (char c = pc::con::ReadKey(); c != '\r'; c = pc::con::ReadKey()) name += c;
  pc::con::Write("Hello " + name + " \xB0");  // the line ends with the program
  pc::Halt(0);
}

using Steady = std::chrono::steady_clock;

// Reads from fd into acc until it holds text (or the child ends or 10 s pass).
bool ReadUntil(int fd, std::string& acc, const std::string& text) {
  auto end = Steady::now() + std::chrono::seconds(10);
  while (acc.find(text) == std::string::npos) {
    if (Steady::now() > end) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return acc.find(text) != std::string::npos;
    acc.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

void Send(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

int ExitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t StartOnPty(int& master, pc::ProgramEntry entry) {
  winsize ws{};
  ws.ws_row = 26;
  ws.ws_col = 80;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    FrontEndOptions options;
    _exit(RunTerm(entry, {}, options));
  }
  return pid;
}

constexpr const char* kRestored = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

TEST(TermSession, KittyTerminalReportsHeldShiftKeys) {
  int master = -1;
  pid_t pid = StartOnPty(master, &ShiftProgram);
  ASSERT_GT(pid, 0);
  std::string out;
  ASSERT_TRUE(ReadUntil(master, out, "\x1b[?u")) << "no keyboard protocol query";
  Send(master, "\x1b[?0u\x1b[?62;22c");
  ASSERT_TRUE(ReadUntil(master, out, "\x1b[>15u")) << "flags not pushed";
  ASSERT_TRUE(ReadUntil(master, out, "-"));
  out.clear();
  Send(master, "\x1b[57441;2u");  // left Shift down
  EXPECT_TRUE(ReadUntil(master, out, "L"));
  Send(master, "\x1b[57447;2u");  // and the right one
  EXPECT_TRUE(ReadUntil(master, out, "B"));
  Send(master, "\x1b[57441;2:3u\x1b[57447;1:3u");  // both up
  out.clear();
  EXPECT_TRUE(ReadUntil(master, out, "-"));
  Send(master, "\x1b[120u");  // x
  ReadUntil(master, out, kRestored);
  EXPECT_NE(out.find(std::string("\x1b[<u\x1b[?1004l") + kRestored), std::string::npos);
  EXPECT_EQ(out.find("does not report"), std::string::npos);
  EXPECT_EQ(ExitStatus(pid), 'x');
  close(master);
}

TEST(TermSession, OtherTerminalsGetTheNoticeAndKeys) {
  int master = -1;
  pid_t pid = StartOnPty(master, &ShiftProgram);
  ASSERT_GT(pid, 0);
  std::string out;
  ASSERT_TRUE(ReadUntil(master, out, "\x1b[c"));
  Send(master, "\x1b[?62;22c");  // device attributes only
  EXPECT_TRUE(ReadUntil(master, out, "does not report held Shift keys"));
  Send(master, "\x1b[57441;2u");  // not asked for: no hold
  Send(master, "\x1bq");          // Alt-Q: character 0
  ReadUntil(master, out, kRestored);
  EXPECT_EQ(out.find("\x1b[>"), std::string::npos);
  EXPECT_EQ(out.find("L"), std::string::npos);
  EXPECT_NE(out.find(kRestored), std::string::npos);
  EXPECT_EQ(ExitStatus(pid), 0);
  close(master);
}

struct LineRun {
  std::string out, err;
  int status = -1;
};

LineRun RunLine(const std::string& input) {
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    FrontEndOptions options;
    options.lineProgram = true;
    options.title = "install";
    _exit(RunTerm(&LineProgram, {}, options));
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  Send(in[1], input);
  close(in[1]);
  LineRun r;
  ReadUntil(out[0], r.out, "\x04");  // to the end
  ReadUntil(err[0], r.err, "\x04");
  close(out[0]);
  close(err[0]);
  r.status = ExitStatus(pid);
  return r;
}

TEST(TermSession, LineProgramsWritePlainLines) {
  LineRun r = RunLine("Ann\n");
  EXPECT_EQ(r.out, "Name?\nHello Ann \u2591\n");
  EXPECT_EQ(r.status, 0);
}

TEST(TermSession, LineProgramEndsWhenInputEnds) {
  LineRun r = RunLine("An");
  EXPECT_EQ(r.out, "Name?\n");
  EXPECT_NE(r.err.find("install: input ended"), std::string::npos) << r.err;
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace host::term
