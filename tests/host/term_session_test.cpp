// The terminal front end in a child process on a pseudo terminal or pipes,
// with this test playing the terminal.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>

#include <array>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "host/onair/trouble.h"
#include "host/term/term.h"
#include "host/term/vt.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/program.h"

namespace host::term {
namespace {

// The child must not write out what the test binary still holds buffered.
void FlushBeforeFork() {
  std::fflush(stdout);
  std::fflush(stderr);
}

// Shows which Shift keys are held in the top left cell ('L', 'R', 'B' or
// '-') until a key comes; ends with that key's character as exit code.
void ShiftProgram() {
  for (;;) {
    pc::Regs r;
    r.ah = pc::bios::kShiftFlags;
    pc::Int16(r);
    pc::Byte sides = r.al & (pc::kShiftLeft | pc::kShiftRight);
    const char* shown = sides == (pc::kShiftLeft | pc::kShiftRight) ? "B"
                        : sides == pc::kShiftLeft                   ? "L"
                        : sides == pc::kShiftRight                  ? "R"
                                                                    : "-";
    pc::con::PlaceCursor(1, 1);
    pc::con::Write(shown);
    if (pc::con::KeyWaiting()) pc::Halt(pc::con::ReadKeyChar());
  }
}

// Writes A, reads the shift state (the front end shows A then), writes B
// at once and waits for a key: B is shown all the same, no key needed.
void ChangeWithinAFrame() {
  pc::con::PlaceCursor(1, 1);
  pc::con::Write("A");
  pc::Regs r;
  r.ah = pc::bios::kShiftFlags;
  pc::Int16(r);
  pc::con::Write("B");
  pc::Halt(pc::con::ReadKeyChar());
}

// Asks for a name and ends.
void LineProgram() {
  pc::con::WriteLn("Name?");
  std::string name;
  for (char c = pc::con::ReadKeyChar(); c != '\r'; c = pc::con::ReadKeyChar()) name += c;
  pc::con::Write("Hello " + name + " \xB0");  // the line ends with the program
  pc::Halt(0);
}

// Writes on the bottom row of the screen and ends with the next key.
void BottomProgram() {
  pc::con::PlaceCursor(1, 25);
  pc::con::Write("bottom");
  pc::Halt(pc::con::ReadKeyChar());
}

// Reads keys after a pause (so that a burst is all there before the first
// read) up to Enter, writes them in brackets and, after one more key, ends
// with their number.
void SlowReader() {
  constexpr unsigned kPauseMs = 300;
  pc::Delay(kPauseMs);
  std::string typed;
  for (char c = pc::con::ReadKeyChar(); c != '\r'; c = pc::con::ReadKeyChar()) typed += c;
  pc::con::Write("[" + typed + "]");
  pc::con::ReadKeyChar();
  pc::Halt(static_cast<int>(typed.size()));
}

// Waits for keys while another thread reports a listener's trouble; 'c'
// clears it, and the next key ends the program.
void TroubleProgram() {
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    host::onair::ReportTrouble("log", "disk full");
  }).detach();
  pc::con::Write("-");
  while (pc::con::ReadKeyChar() != 'c') {
  }
  host::onair::ClearTrouble("log");
  pc::Halt(pc::con::ReadKeyChar());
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

// The child's wait status; a child still running after 10 s is killed.
int WaitStatus(pid_t pid) {
  int status = 0;
  auto end = Steady::now() + std::chrono::seconds(10);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Steady::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the program did not end";
      break;
    }
    usleep(10000);
  }
  return status;
}

int ExitStatus(pid_t pid) {
  int status = WaitStatus(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program on a terminal of rows x 80 (heldShift: it is the scoreboard),
// and what was read of it so far; the terminal closes with the record.
struct PtyRun {
  int master = -1;
  pid_t pid = -1;
  std::string out;
  explicit PtyRun(pc::ProgramEntry entry, bool heldShift = true, int rows = 26) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = 80;
    FlushBeforeFork();
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      FrontEndOptions options;
      options.heldShift = heldShift;
      _exit(RunTerm(entry, {}, options));
    }
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;
  ~PtyRun() {
    if (master >= 0) close(master);
  }
  bool Read(const std::string& text) { return ReadUntil(master, out, text); }
  void Type(const std::string& bytes) const { Send(master, bytes); }
  int Status() const { return ExitStatus(pid); }
  // Answers the program's queries as a kitty terminal (it reports key
  // presses and releases) or as a terminal that does not.
  bool AnswerAsKitty() {
    if (!Read("\x1b[?u")) return false;
    Type("\x1b[?0u\x1b[?62;22c");
    return true;
  }
  bool AnswerAsOther() {
    if (!Read("\x1b[c")) return false;
    Type("\x1b[?62;22c");
    return true;
  }
};

// The program as a job of a shell on a terminal of 26 x 80: its own process
// group in the foreground, the shell its parent, so that a stop from outside
// stops it (a session leader's is dropped). Returns the shell, which ends
// with the program's exit code; job is the program.
pid_t StartJobOnPty(int& master, pid_t& job, pc::ProgramEntry entry) {
  std::array<int, 2> ids{};
  if (pipe(ids.data()) != 0) return -1;
  winsize ws{};
  ws.ws_row = 26;
  ws.ws_col = 80;
  FlushBeforeFork();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    pid_t program = fork();
    if (program == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);  // taking the terminal from the background
      tcsetpgrp(STDIN_FILENO, getpid());
      signal(SIGTTOU, SIG_DFL);
      FrontEndOptions options;
      options.heldShift = true;
      _exit(RunTerm(entry, {}, options));
    }
    setpgid(program, program);
    [[maybe_unused]] ssize_t n = write(ids[1], &program, sizeof program);
    int status = 0;
    waitpid(program, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  close(ids[1]);
  job = -1;
  if (pid > 0 && read(ids[0], &job, sizeof job) != sizeof job) job = -1;
  close(ids[0]);
  return pid;
}

// Waits until a process is in a state ('T': stopped) for at most 10 s.
bool UntilState(pid_t pid, char state) {
  auto end = Steady::now() + std::chrono::seconds(10);
  while (Steady::now() < end) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::size_t name = line.rfind(')');  // the state follows the name
    if (name != std::string::npos && name + 2 < line.size() && line[name + 2] == state) {
      return true;
    }
    usleep(10000);
  }
  return false;
}

constexpr const char* kRestored =
    "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?2004l\x1b[?1049l\x1b[?1039r\x1b[?1036r";

TEST(TermSession, KittyTerminalReportsHeldShiftKeys) {
  PtyRun t(&ShiftProgram);
  ASSERT_GT(t.pid, 0);
  ASSERT_TRUE(t.AnswerAsKitty()) << "no keyboard protocol query";
  ASSERT_TRUE(t.Read("\x1b[>15u")) << "flags not pushed";
  ASSERT_TRUE(t.Read("-"));
  t.out.clear();
  t.Type("\x1b[57441;2u");  // left Shift down
  EXPECT_TRUE(t.Read("L"));
  t.Type("\x1b[57447;2u");  // and the right one
  EXPECT_TRUE(t.Read("B"));
  t.Type("\x1b[57441;2:3u\x1b[57447;1:3u");  // both up
  t.out.clear();
  EXPECT_TRUE(t.Read("-"));
  t.Type("\x1b[120u");  // x
  t.Read(kRestored);
  EXPECT_NE(t.out.find(std::string("\x1b[<u\x1b[?1004l") + kRestored), std::string::npos);
  EXPECT_EQ(t.out.find("does not report"), std::string::npos);
  EXPECT_EQ(t.Status(), 'x');
}

TEST(TermSession, KittyFlagsComeBackAfterAStop) {
  PtyRun t(&ShiftProgram);
  ASSERT_GT(t.pid, 0);
  ASSERT_TRUE(t.AnswerAsKitty());
  ASSERT_TRUE(t.Read("-"));
  // Left while stopped; on continuing the full screen, then the flags again.
  std::string leave = std::string("\x1b[<u\x1b[?1004l") + kRestored;
  std::string enter =
      "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h\x1b[?1036s\x1b[?1039s\x1b[?1036h\x1b[?1039h"
      "\x1b[0m\x1b[2J\x1b[>15u\x1b[?1004h";
  kill(t.pid, SIGTSTP);
  EXPECT_TRUE(t.Read(leave));
  kill(t.pid, SIGCONT);
  EXPECT_TRUE(t.Read(leave + enter)) << "flags not pushed again";
  t.out.clear();
  t.Type("\x1b[57441;2u");  // left Shift down, as a kitty event
  EXPECT_TRUE(t.Read("L"));
  t.Type("\x1b[57441;2:3u\x1b[120u");
  EXPECT_EQ(t.Status(), 'x');
}

// A job stopped from outside stops until it is continued, every time, with
// the terminal as it was while stopped and in the program's mode after.
TEST(TermSession, EveryStopLastsUntilContinued) {
  int master = -1;
  pid_t job = -1;
  pid_t pid = StartJobOnPty(master, job, &ShiftProgram);
  ASSERT_GT(pid, 0);
  ASSERT_GT(job, 0);
  std::string out;
  ASSERT_TRUE(ReadUntil(master, out, "\x1b[?u"));
  Send(master, "\x1b[?0u\x1b[?62;22c");
  ASSERT_TRUE(ReadUntil(master, out, "-"));
  const std::string leave = std::string("\x1b[<u\x1b[?1004l") + kRestored;
  for (int stop = 1; stop <= 2; ++stop) {
    out.clear();
    kill(job, SIGTSTP);
    EXPECT_TRUE(ReadUntil(master, out, leave)) << "stop " << stop;
    EXPECT_TRUE(UntilState(job, 'T')) << "stop " << stop << " did not stop the program";
    kill(job, SIGCONT);
    EXPECT_TRUE(ReadUntil(master, out, "\x1b[>15u")) << "stop " << stop << ": not back";
  }
  Send(master, "\x1b[120u");  // x
  int code = ExitStatus(pid);
  if (code != 'x') kill(job, SIGKILL);
  EXPECT_EQ(code, 'x');
  close(master);
}

constexpr const char* kNotice =
    "This terminal does not report held Shift keys: score with Z (home) and N (visitors), with "
    "Ctrl to take a point away; start the clock with Enter or keypad +.";
constexpr const char* kFullScreen = "\x1b[?1049h";

// Where the terminal gives no held Shift keys the notice comes on the full
// screen before the program's, broken between words to the terminal's
// width, and then stays in the window title only: it covers none of the
// program's cells, and the terminal's own screen is left as it was.
constexpr const char* kNoticeLines =
    "This terminal does not report held Shift keys: score with Z (home) and N\r\n"
    "(visitors), with Ctrl to take a point away; start the clock with Enter or keypad\r\n"
    "+.\r\n";

TEST(TermSession, OtherTerminalsGetTheNoticeOnTheScreenThenInTheTitle) {
  PtyRun t(&ShiftProgram);
  ASSERT_GT(t.pid, 0);
  ASSERT_TRUE(t.AnswerAsOther());
  ASSERT_TRUE(t.Read(kNoticeLines));
  const std::size_t screen = t.out.find(kFullScreen);
  const std::size_t notice = t.out.find(kNoticeLines);
  EXPECT_LT(screen, notice) << "on the full screen, not on the terminal's own";
  EXPECT_EQ(t.out.find('-', notice), std::string::npos) << "the program waits for a key";
  t.Type("a");  // goes on, and no further
  const std::string title = std::string("\x1b]2;QVANE: ") + kNotice + "\x07";
  ASSERT_TRUE(t.Read("-"));
  EXPECT_NE(t.out.find(title), std::string::npos) << "the notice is in the title";
  EXPECT_NE(t.out.find("\x1b[2J", notice), std::string::npos) << "the notice is cleared";
  t.Type("\x1b[57441;2u");  // not asked for: no hold
  t.Type("\x1bq");          // Alt-Q: character 0
  t.Read(kRestored);
  EXPECT_EQ(t.out.find("\x1b[>"), std::string::npos);
  EXPECT_EQ(t.out.find("L", screen), std::string::npos);
  EXPECT_NE(t.out.find(std::string("\x1b[23;0t") + kRestored), std::string::npos)
      << "the title comes back";
  EXPECT_EQ(t.out.find(kNoticeLines, t.out.find(kRestored)), std::string::npos)
      << "nothing left on the terminal's own screen";
  EXPECT_EQ(t.Status(), 0) << "the key that ended the notice went on to the program";
}

// Trouble reported while the program waits for a key is in the title at
// once, and the terminal's own title is back when it is cleared.
TEST(TermSession, ListenersTroubleIsInTheTitleWhileItLasts) {
  PtyRun t(&TroubleProgram);
  ASSERT_GT(t.pid, 0);
  ASSERT_TRUE(t.AnswerAsKitty());  // no notice, no title
  ASSERT_TRUE(t.Read("-"));
  EXPECT_EQ(t.out.find("\x1b]2;"), std::string::npos);
  t.out.clear();
  EXPECT_TRUE(t.Read("\x1b[22;0t\x1b]2;QVANE: log: disk full\x07")) << t.out;
  t.out.clear();
  t.Type("c");
  EXPECT_TRUE(t.Read("\x1b[23;0t")) << "the title comes back: " << t.out;
  EXPECT_EQ(t.out.find("\x1b]2;"), std::string::npos);
  t.Type("x");
  EXPECT_EQ(t.Status(), 'x');
}

// Trouble goes first in the title, before the notice a long title's end
// would cut off.
TEST(TermSession, TroubleComesBeforeTheNoticeInTheTitle) {
  PtyRun t(&TroubleProgram);
  ASSERT_GT(t.pid, 0);
  ASSERT_TRUE(t.AnswerAsOther());
  ASSERT_TRUE(t.Read(kNoticeLines));
  t.Type(" ");
  EXPECT_TRUE(t.Read(std::string("\x1b]2;QVANE: log: disk full | ") + kNotice + "\x07")) << t.out;
  t.Type("c");
  t.Type("x");
  EXPECT_EQ(t.Status(), 'x');
}

TEST(TermSession, TheNoticeGoesOnByItselfAfterAFewSeconds) {
  PtyRun t(&ShiftProgram);
  ASSERT_GT(t.pid, 0);
  ASSERT_TRUE(t.AnswerAsOther());
  ASSERT_TRUE(t.Read(kNotice));
  ASSERT_TRUE(t.Read(kFullScreen)) << "no full screen without a key";
  EXPECT_TRUE(t.Read("-"));
  t.Type("x");
  EXPECT_EQ(t.Status(), 'x');
}

// The notice and its wait are the scoreboard's: other programs go on at once.
TEST(TermSession, OnlyTheScoreboardTalksAboutShiftKeys) {
  PtyRun t(&ShiftProgram, false);
  ASSERT_GT(t.pid, 0);
  ASSERT_TRUE(t.AnswerAsOther());
  ASSERT_TRUE(t.Read("-")) << "no screen without a key";
  t.Type("x");
  EXPECT_EQ(t.Status(), 'x');
  EXPECT_EQ(t.out.find("does not report"), std::string::npos);
  EXPECT_EQ(t.out.find("\x1b]2;"), std::string::npos) << "a title";
}

// A terminal a row short is asked to grow; while it does not, lines on the
// screen (until a key) and the title say what it needs, and the bottom row
// takes the place of a blank one; once it is large enough the title is the
// terminal's again and the whole screen is drawn in place.
TEST(TermSession, ATerminalTooSmallIsAskedToGrowAndRedrawnWhenItDoes) {
  PtyRun t(&BottomProgram, false, 24);
  ASSERT_GT(t.pid, 0);
  ASSERT_TRUE(t.AnswerAsOther());
  ASSERT_TRUE(t.Read(kFullScreen));
  const std::string notice =
      "QVANE needs a terminal of 80x25 (this one is 80x24): make its window larger, or start it "
      "at that size (xterm -geometry 80x25).";
  const std::string lines =
      "QVANE needs a terminal of 80x25 (this one is 80x24): make its window larger, or\r\n"
      "start it at that size (xterm -geometry 80x25).\r\n";
  ASSERT_TRUE(t.Read(lines)) << "no notice on the screen";
  std::size_t grow = t.out.find("\x1b[8;25;80t");
  ASSERT_NE(grow, std::string::npos) << "not asked to grow";
  EXPECT_LT(grow, t.out.find(kFullScreen));
  EXPECT_LT(t.out.find(kFullScreen), t.out.find(lines));
  t.Type(" ");
  ASSERT_TRUE(t.Read("\x1b]2;QVANE: " + notice + "\x07"));
  // The bottom row is drawn all the same, in place of a blank row above it.
  ASSERT_TRUE(t.Read("\x1b[24;1Hbottom")) << "the bottom row is not shown";
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ASSERT_EQ(ioctl(t.master, TIOCSWINSZ, &ws), 0);
  std::size_t before = t.out.size();
  ASSERT_TRUE(t.Read("\x1b[23;0t")) << "the title stays";
  EXPECT_TRUE(t.Read("\x1b[25;1Hbottom")) << "not drawn in its place";
  EXPECT_GT(t.out.find("\x1b[25;1Hbottom", before), before);
  t.Type("x");
  EXPECT_EQ(t.Status(), 'x');
}

// A burst of keys and a paste, far more than the BIOS buffer holds, arrive
// whole and in order.
TEST(TermSession, KeysFasterThanTheProgramReadsThemArriveWhole) {
  PtyRun t(&SlowReader, false);
  ASSERT_GT(t.pid, 0);
  ASSERT_TRUE(t.AnswerAsOther());
  ASSERT_TRUE(t.Read(kFullScreen));
  std::string typed = "Springfield Wildcats against Shelbyville";
  std::string pasted;
  for (int i = 0; i < 20; ++i) pasted += "pasted" + std::to_string(i % 10) + " ";
  t.Type(typed + "\x1b[200~" + pasted + "\x1b[201~\r");
  // Blanks are moves of the cursor on the screen: the words come in order.
  ASSERT_TRUE(t.Read("]"));
  std::size_t at = 0;
  for (const char* word : {"[Springfield", "Wildcats", "against", "Shelbyvillepasted0", "pasted1",
                           "pasted9", "pasted0", "pasted4", "]"}) {
    at = t.out.find(word, at);
    EXPECT_NE(at, std::string::npos) << word;
  }
  t.Type("x");
  t.Read(kRestored);
  EXPECT_EQ(t.Status(), static_cast<int>((typed + pasted).size()));
}

TEST(TermSession, AChangeRightAfterAFrameIsShownWithoutInput) {
  PtyRun t(&ChangeWithinAFrame);
  ASSERT_GT(t.pid, 0);
  ASSERT_TRUE(t.AnswerAsKitty());
  ASSERT_TRUE(t.Read("A"));
  EXPECT_TRUE(t.Read("B")) << "the second change waits for a key";
  t.Type("x");
  EXPECT_EQ(t.Status(), 'x');
}

// ---- A Linux console, played by the test behind the console requests ----

// The child's console: its key map makes both Shift keys one (or, with
// fakeSides, tells them apart), its kernel says right Shift is held, its
// keyboard starts in Unicode mode with Num Lock on. Each change it is asked
// for goes to recordFd as "m<mode> ", "v<console> " or "l<lock flags> ".
int recordFd = -1;
bool fakeSides = false;

void Record(char what, int value) {
  std::array<char, 3> b{what, static_cast<char>('0' + value), ' '};
  [[maybe_unused]] ssize_t n = write(recordFd, b.data(), b.size());
}
int FakeGetMode(int, int* mode) {
  *mode = K_UNICODE;
  return 0;
}
int FakeSetMode(int, int mode) {
  Record('m', mode);
  return 0;
}
int FakeEntry(int, kbentry* e) {
  e->kb_value = !fakeSides ? K_SHIFT : e->kb_index == KEY_LEFTSHIFT ? K_SHIFTL : K_SHIFTR;
  return 0;
}
int FakeShiftState(int, char* state) {
  *state = 1 << KG_SHIFTR;
  return 0;
}
int FakeGetLocks(int, char* flags) {
  *flags = K_NUMLOCK;
  return 0;
}
int FakeSetLocks(int, char flags) {
  Record('l', flags);
  return 0;
}
int FakeActivate(int, int number) {
  Record('v', number);
  return 0;
}

// A program on a pretend console: its terminal, the record of its console
// calls, and what was read of each so far.
struct ConsoleRun {
  int master = -1;
  int record = -1;
  pid_t pid = -1;
  std::string out, log;
  ConsoleRun() = default;
  ConsoleRun(const ConsoleRun&) = delete;
  ConsoleRun& operator=(const ConsoleRun&) = delete;
  ~ConsoleRun() {
    if (record >= 0) close(record);
    if (master >= 0) close(master);
  }
};

// Starts the shift program on a console whose key map tells the Shift sides
// apart when sides is true.
void StartOnConsole(ConsoleRun& run, bool sides) {
  std::array<int, 2> rec{};
  if (pipe(rec.data()) != 0) return;
  winsize ws{};
  ws.ws_row = 26;
  ws.ws_col = 80;
  FlushBeforeFork();
  run.pid = forkpty(&run.master, nullptr, nullptr, &ws);
  if (run.pid == 0) {
    close(rec[0]);
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    recordFd = rec[1];
    fakeSides = sides;
    SetConsoleCalls({&FakeGetMode, &FakeSetMode, &FakeEntry, &FakeShiftState, &FakeGetLocks,
                     &FakeSetLocks, &FakeActivate});
    _exit(RunTerm(&ShiftProgram, {}, FrontEndOptions{}));
  }
  close(rec[1]);
  run.record = rec[0];
}

int EndCode(pid_t pid) {
  int status = WaitStatus(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Key codes of the console in key-code mode (bit 7: released).
constexpr const char* kLeftShiftDown = "*";
constexpr const char* kLeftShiftUp = "ª";
constexpr const char* kRightShiftDown = "6";
constexpr const char* kRightShiftUp = "¶";
constexpr const char* kXDown = "-";
constexpr const char* kCtrlAltF2 = "8<";
constexpr const char* kCtrlAltF2Up = "¼¸";
constexpr const char* kNumLockDownUp = "EÅ";
constexpr const char* kCtrlAltBackspace = "8";

constexpr const char* kKeyCodesOn = "m2 ";  // K_MEDIUMRAW
constexpr const char* kUnicodeBack = "m3 ";

TEST(TermSession, ConsoleKeyCodesTellTheShiftKeysApart) {
  ConsoleRun run;
  StartOnConsole(run, false);
  ASSERT_GT(run.pid, 0);
  auto& [master, record, pid, out, log] = run;
  ASSERT_TRUE(ReadUntil(master, out, "-"));
  ASSERT_TRUE(ReadUntil(record, log, kKeyCodesOn));
  EXPECT_EQ(out.find("does not report"), std::string::npos);
  const std::array<std::pair<const char*, const char*>, 4> steps = {
      {{kLeftShiftDown, "L"}, {kRightShiftDown, "B"}, {kLeftShiftUp, "R"}, {kRightShiftUp, "-"}}};
  for (const auto& [bytes, shown] : steps) {
    out.clear();
    Send(master, bytes);
    EXPECT_TRUE(ReadUntil(master, out, shown)) << "after a key code, want " << shown;
  }
  Send(master, kCtrlAltF2);
  EXPECT_TRUE(ReadUntil(record, log, "v2 "));
  Send(master, std::string(kCtrlAltF2Up) + kNumLockDownUp);
  EXPECT_TRUE(ReadUntil(record, log, "l0 ")) << "Num Lock off, its light too";
  Send(master, kXDown);
  EXPECT_EQ(EndCode(pid), 'x');
  ReadUntil(record, log, "\x04");  // to the end
  EXPECT_EQ(log, std::string(kKeyCodesOn) + "v2 l0 " + kUnicodeBack);
}

struct EndCase {
  const char* name;
  int signal;         // sent to the program (0: none)
  const char* bytes;  // typed
  int endsBy;         // the signal the program ends with
};

TEST(TermSession, ConsoleKeyboardModeComesBackOnEveryEnd) {
  const std::array<EndCase, 6> cases = {{
      {"SIGTERM", SIGTERM, "", SIGTERM},
      {"SIGHUP", SIGHUP, "", SIGHUP},
      {"SIGQUIT", SIGQUIT, "", SIGQUIT},
      {"SIGSEGV", SIGSEGV, "", SIGSEGV},
      {"SIGABRT", SIGABRT, "", SIGABRT},
      {"Ctrl-Alt-Backspace", 0, kCtrlAltBackspace, SIGINT},
  }};
  for (const auto& c : cases) {
    ConsoleRun run;
    StartOnConsole(run, false);
    ASSERT_GT(run.pid, 0);
    auto& [master, record, pid, out, log] = run;
    ASSERT_TRUE(ReadUntil(master, out, "-")) << c.name;
    ASSERT_TRUE(ReadUntil(record, log, kKeyCodesOn)) << c.name;
    if (c.signal) kill(pid, c.signal);
    Send(master, c.bytes);
    int status = WaitStatus(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endsBy) << c.name;
    ReadUntil(record, log, "\x04");
    EXPECT_EQ(log, std::string(kKeyCodesOn) + kUnicodeBack) << c.name;
    ReadUntil(master, out, "\x04");
    EXPECT_NE(out.find(kRestored), std::string::npos) << c.name;
  }
}

TEST(TermSession, ConsoleKeyboardModeIsRestoredWhileStopped) {
  ConsoleRun run;
  StartOnConsole(run, false);
  ASSERT_GT(run.pid, 0);
  auto& [master, record, pid, out, log] = run;
  ASSERT_TRUE(ReadUntil(master, out, "-"));
  ASSERT_TRUE(ReadUntil(record, log, kKeyCodesOn));
  out.clear();
  Send(master, kLeftShiftDown);
  ASSERT_TRUE(ReadUntil(master, out, "L"));
  kill(pid, SIGTSTP);
  EXPECT_TRUE(ReadUntil(record, log, std::string(kKeyCodesOn) + kUnicodeBack));
  out.clear();
  kill(pid, SIGCONT);
  EXPECT_TRUE(ReadUntil(record, log, std::string(kKeyCodesOn) + kUnicodeBack + kKeyCodesOn));
  EXPECT_TRUE(ReadUntil(master, out, "-")) << "held keys are unknown after a stop";
  Send(master, kXDown);
  EXPECT_EQ(EndCode(pid), 'x');
  ReadUntil(record, log, "\x04");
  EXPECT_EQ(log, std::string(kKeyCodesOn) + kUnicodeBack + kKeyCodesOn + kUnicodeBack);
}

TEST(TermSession, ConsoleWithShiftSidesInItsKeyMapKeepsItsKeyboard) {
  ConsoleRun run;
  StartOnConsole(run, true);
  ASSERT_GT(run.pid, 0);
  auto& [master, record, pid, out, log] = run;
  EXPECT_TRUE(ReadUntil(master, out, "R")) << "the kernel's right Shift";
  Send(master, "x");
  EXPECT_EQ(EndCode(pid), 'x');
  ReadUntil(record, log, "\x04");
  EXPECT_EQ(log, "");
  EXPECT_EQ(out.find("does not report"), std::string::npos);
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
  FlushBeforeFork();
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
