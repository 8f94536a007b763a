#include "host/term/tty.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "host/term/vt.h"
#include "pc/every_tick.h"

namespace host::term {
namespace {

constexpr std::string_view kEnterFull =
    "\x1b[?1049h"  // alternate screen
    "\x1b[?7l"     // no automatic wrap at the right edge
    "\x1b[?25l"    // cursor hidden until the first frame
    "\x1b[?2004h"  // pastes marked as such
    // Alt with a key as ESC and the key (xterm sends 8-bit characters
    // otherwise), its own settings kept to be put back.
    "\x1b[?1036s\x1b[?1039s\x1b[?1036h\x1b[?1039h"
    "\x1b[0m\x1b[2J";
constexpr std::string_view kLeaveFull =
    "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?2004l\x1b[?1049l\x1b[?1039r\x1b[?1036r";
constexpr std::string_view kLeaveKitty =
    "\x1b[<u"                                          // pop our keyboard flags
    "\x1b[?1004l";                                     // no focus reports
constexpr std::string_view kPushTitle = "\x1b[22;0t";  // the terminal keeps its title
constexpr std::string_view kPopTitle = "\x1b[23;0t";
constexpr std::string_view kSetTitle = "\x1b]2;";
constexpr std::string_view kEndTitle = "\x07";

constexpr std::array<int, 4> kStopSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kHandled = kStopSignals.size() + kCrashSignals.size() + 2;
constexpr int kSuspendFlags = SA_RESTART | SA_NODEFER;

using ModeText = std::array<char, 512>;  // terminal codes a handler writes

// Everything the handlers touch is plain static data: restoring uses only
// write(), tcsetattr() and the keyboard-mode ioctl, all async-signal-safe.
struct Session {
  // Set while our settings are in force; RestoreNow does nothing without it.
  volatile std::sig_atomic_t entered = 0;
  volatile std::sig_atomic_t keyCodes = 0;  // the console keyboard sends key codes
  int savedKeyboardMode = K_XLATE;
  termios saved{};
  // Kept so that OnSuspend can set it again without working it out in a handler.
  termios raw{};
  ModeText enter{};  // written again on continuing after a stop
  std::size_t enterSize = 0;
  ModeText leave{};
  std::size_t leaveSize = 0;
  // The read end and the write end of the wake pipe; -1 means there is none.
  std::array<int, 2> wake{-1, -1};
  std::array<int, kHandled> signals{};
  std::array<struct sigaction, kHandled> previous{};
  std::size_t handled = 0;
};
Session session;
volatile std::sig_atomic_t stopRequest = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;

// Runs in handlers, so unlike WriteOut it does not wait for a full output to drain: any error but
// EINTR ends it.
void RawWrite(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(kStdout, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Called from handlers and from LeaveTerminal. The entered flag is cleared last, so a signal that
// cuts in halfway runs the whole restore again instead of skipping the rest. errno is put back
// because the interrupted code may be about to read it.
void RestoreNow() {
  if (!session.entered) return;
  int saved = errno;
  RawWrite(session.leave.data(), session.leaveSize);
  // keyCodes stays set here, which tells OnSuspend to switch to key codes again on continuing.
  if (session.keyCodes) Console().setKeyboardMode(kStdin, session.savedKeyboardMode);
  ::tcsetattr(kStdin, TCSAFLUSH, &session.saved);  // drops key codes not yet read
  session.entered = 0;
  errno = saved;
}

// The pipe does not block. When it is full the byte is lost, but the pipe is readable already, so
// the waiting side wakes all the same.
void Wake() {
  int saved = errno;
  if (session.wake[1] >= 0) {
    char c = 0;
    [[maybe_unused]] ssize_t n = ::write(session.wake[1], &c, 1);
  }
  errno = saved;
}

void Reraise(int sig) {
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// The first stop signal is only noted, leaving the main program to end in order. stopRequest is
// reset only by EnterTerminal, so a second one, even of another kind, restores the terminal and
// ends the process by the default action.
void OnStop(int sig) {
  if (stopRequest != 0) {  // the program did not stop in time
    RestoreNow();
    Reraise(sig);
    return;
  }
  stopRequest = sig;
  Wake();
}

void OnCrash(int sig) {
  RestoreNow();
  Reraise(sig);
}

void OnResize(int) {
  resized = 1;
  Wake();
}

void Install(int sig, void (*handler)(int), int flags);

// Stops with sig's default action. The signal is unblocked first: a mask
// that holds it back (a handler's own) would turn the stop into a return.
void StopNow(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);  // this thread's mask: the one raise meets
  ::raise(sig);
}

// Stopped from outside: the terminal goes back to normal while stopped and
// into our mode again on continuing.
void OnSuspend(int sig) {
  bool was = session.entered != 0;
  RestoreNow();
  StopNow(sig);  // stops here until continued
  Install(sig, &OnSuspend, kSuspendFlags);
  if (was) {
    ::tcsetattr(kStdin, TCSAFLUSH, &session.raw);
    if (session.keyCodes) Console().setKeyboardMode(kStdin, K_MEDIUMRAW);
    RawWrite(session.enter.data(), session.enterSize);
    session.entered = 1;
  }
  continued = 1;
  resized = 1;
  Wake();
}

// Does not record the handler it replaces, so the entry made by InstallSaving still names the one
// from before EnterTerminal.
void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  ::sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

// signals[i] and previous[i] belong together; LeaveTerminal walks the first handled pairs to put
// the old handlers back.
void InstallSaving(int sig, void (*handler)(int), int flags) {
  if (session.handled >= kHandled) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  ::sigemptyset(&sa.sa_mask);
  session.signals[session.handled] = sig;
  ::sigaction(sig, &sa, &session.previous[session.handled]);
  ++session.handled;
}

// Copies into a fixed array so that handlers need no allocation; text beyond 512 bytes is cut.
void SetText(ModeText& buffer, std::size_t& size, std::string_view a, std::string_view b) {
  std::string text = std::string(a) + std::string(b);
  std::size_t n = std::min(text.size(), buffer.size());
  std::memcpy(buffer.data(), text.data(), n);
  size = n;
}
void SetEnter(std::string_view a, std::string_view b) {
  SetText(session.enter, session.enterSize, a, b);
}
void SetLeave(std::string_view a, std::string_view b) {
  SetText(session.leave, session.leaveSize, a, b);
}

// The full screen's codes: the window title (when given) and the kitty
// flags (when pushed) are part of it, set again after a stop.
struct FullScreenParts {
  std::string title;
  std::string kittyPush;
};
FullScreenParts fullScreen;

void SetFullScreenTexts() {
  std::string enter(kEnterFull), leave;
  if (!fullScreen.title.empty()) {
    enter += std::string(kPushTitle) + std::string(kSetTitle) + fullScreen.title +
             std::string(kEndTitle);
    leave += kPopTitle;
  }
  if (!fullScreen.kittyPush.empty()) {
    enter += fullScreen.kittyPush;
    // The kitty codes go in front because they must reach the terminal before kLeaveFull switches
    // away from the alternate screen.
    leave = std::string(kLeaveKitty) + leave;
  }
  SetEnter(enter, {});
  SetLeave(leave, kLeaveFull);
}

// A title holds printable text only.
std::string CleanTitle(std::string_view title) {
  std::string clean;
  // A BEL or ESC inside the title would end its sequence early, so control characters become
  // spaces: "a\x07b" gives "a b". The cast keeps UTF-8 bytes, which may be negative as char, from
  // counting as control characters.
  for (char c : title) clean += static_cast<unsigned char>(c) < ' ' || c == '\x7f' ? ' ' : c;
  return clean;
}

// Both modes drop echo and line editing. Only the full screen clears ISIG, so there Ctrl-C arrives
// as byte 3, while in line mode it still raises SIGINT.
termios RawOf(const termios& t, TtyMode mode) {
  termios r = t;
  r.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  if (mode == TtyMode::kFullScreen) {
    r.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    r.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    r.c_cflag |= CS8;
    r.c_lflag &= ~static_cast<tcflag_t>(ISIG | IEXTEN);
  }
  // A blocking read returns as soon as one byte is there, with no timer.
  r.c_cc[VMIN] = 1;
  r.c_cc[VTIME] = 0;
  return r;
}

}  // namespace

bool EnterTerminal(TtyMode mode) {
  if (session.entered || !::isatty(kStdin)) return false;
  if (::tcgetattr(kStdin, &session.saved) != 0) return false;
  session.raw = RawOf(session.saved, mode);
  SetEnter({}, {});  // the full screen comes with StartFullScreen
  SetLeave({}, {});
  fullScreen = {};
  stopRequest = 0;
  resized = 0;
  continued = 0;
  if (session.wake[0] < 0 && ::pipe2(session.wake.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    session.wake = {-1, -1};
  }
  session.handled = 0;
  for (int sig : kStopSignals) InstallSaving(sig, &OnStop, SA_RESTART);
  for (int sig : kCrashSignals) InstallSaving(sig, &OnCrash, SA_RESETHAND | SA_NODEFER);
  InstallSaving(SIGWINCH, &OnResize, SA_RESTART);
  InstallSaving(SIGTSTP, &OnSuspend, kSuspendFlags);
  if (::tcsetattr(kStdin, TCSAFLUSH, &session.raw) != 0) {
    LeaveTerminal();
    return false;
  }
  session.entered = 1;
  return true;
}

void StartFullScreen(std::string_view title) {
  if (!session.entered) return;
  fullScreen.title = CleanTitle(title);
  // Stored before the codes are written, so a signal during the write already finds the matching
  // leave text.
  SetFullScreenTexts();
  WriteOut(std::string_view(session.enter.data(), session.enterSize));
}

void SetTitle(std::string_view title) {
  if (!session.entered) return;
  std::string clean = CleanTitle(title);
  if (clean == fullScreen.title) return;
  std::string codes;
  if (clean.empty()) {
    codes = kPopTitle;
  } else {
    // The terminal's own title is pushed only on going from no title to one; later changes just
    // set the new text. That keeps one push for the one pop.
    if (fullScreen.title.empty()) codes = kPushTitle;
    codes += std::string(kSetTitle) + clean + std::string(kEndTitle);
  }
  fullScreen.title = clean;
  SetFullScreenTexts();
  WriteOut(codes);
}

void PushKittyFlags(int flags) {
  if (!session.entered) return;
  std::string push = "\x1b[>" + std::to_string(flags) + "u\x1b[?1004h";
  WriteOut(push);
  fullScreen.kittyPush = push;  // the flags belong to the alternate screen
  SetFullScreenTexts();
}

bool EnterKeyCodeMode() {
  // With key codes already on, a second call would save K_MEDIUMRAW as the mode to return to.
  if (!session.entered || session.keyCodes) return false;
  int mode = 0;
  if (Console().getKeyboardMode(kStdin, &mode) != 0) return false;
  // Marked first: a signal from here on puts the saved mode back.
  session.savedKeyboardMode = mode;
  session.keyCodes = 1;
  if (Console().setKeyboardMode(kStdin, K_MEDIUMRAW) != 0) {
    session.keyCodes = 0;
    return false;
  }
  ::tcflush(kStdin, TCIFLUSH);  // what came before was no key codes
  return true;
}

void LeaveTerminal() {
  RestoreNow();
  // Cleared only after RestoreNow, which needs it to decide whether to put the keyboard mode back.
  session.keyCodes = 0;
  for (std::size_t i = 0; i < session.handled; ++i) {
    ::sigaction(session.signals[i], &session.previous[i], nullptr);
  }
  session.handled = 0;
}

QV_EVERY_TICK int StopRequest() { return stopRequest; }

QV_EVERY_TICK bool TakeContinued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

QV_EVERY_TICK bool TakeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

QV_EVERY_TICK int WakeFd() { return session.wake[0]; }

void WakeUp() { Wake(); }

// Each signal may have added a byte, so it reads until the non-blocking pipe is empty and read
// fails.
void DrainWake() {
  std::array<char, 64> buf{};
  while (session.wake[0] >= 0 && ::read(session.wake[0], buf.data(), buf.size()) > 0) {
  }
}

bool TerminalSize(int& rows, int& columns) {
  winsize ws{};
  // A terminal may report 0 by 0 when its size was never set; that counts as unknown, and the
  // caller's values stay untouched.
  if (::ioctl(kStdout, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  columns = ws.ws_col;
  return true;
}

bool WriteOut(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(kStdout, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Standard output may be non-blocking; this waits without a time limit until it takes more,
      // then goes on with the remaining text.
      pollfd p{kStdout, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace host::term
