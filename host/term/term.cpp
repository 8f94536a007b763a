#include "host/term/term.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <limits>

#include "host/common/cp437.h"
#include "host/common/keys.h"
#include "host/common/typeahead.h"
#include "host/onair/trouble.h"
#include "host/render/look.h"
#include "host/term/input.h"
#include "host/term/lineout.h"
#include "host/term/notices.h"
#include "host/term/rawkeys.h"
#include "host/term/screen.h"
#include "host/term/tty.h"
#include "host/term/vt.h"
#include "pc/board.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/video.h"

namespace host::term {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMicrosPerMilli = 1000;
constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kFrameMicros = kMicrosPerSecond / 60;
// Outside a wait, input is looked for at most this often.
constexpr std::int64_t kLookMicros = 2 * kMicrosPerMilli;
constexpr std::int64_t kEscapeTimeout = 60 * kMicrosPerMilli;
constexpr std::int64_t kConsolePoll = 20 * kMicrosPerMilli;
constexpr std::int64_t kQueryTimeout = 500 * kMicrosPerMilli;
constexpr std::int64_t kBellSpacing = 250 * kMicrosPerMilli;
constexpr std::int64_t kNoticeMicros = 3 * kMicrosPerSecond;  // or until a key
constexpr std::int64_t kGrowMicros = 300 * kMicrosPerMilli;   // for a terminal to grow
constexpr std::int64_t kBlinkSearchStep = kMicrosPerMilli;
constexpr std::int64_t kBlinkSearchLimit = kMicrosPerSecond;
constexpr int kDefaultRows = 25;
constexpr int kKittyFlags =
    kitty::kDisambiguate | kitty::kEventTypes | kitty::kAlternateKeys | kitty::kAllKeysAsEscapes;
constexpr std::size_t kReadChunk = 4096;
constexpr int kInputEndedStatus = 1;
constexpr int kSignalStatusBase = 128;  // the shell's status of a signal death
constexpr char kBell = 7;

constexpr std::string_view kLineEnd = "\r\n";  // output is raw: no newline translation

enum class ShiftSource : unsigned char {
  kNone,
  kKitty,     // kitty key events
  kConsole,   // the Linux console's own shift state, read every few ms
  kKeyCodes,  // the Linux console's key codes, translated here
};

std::int64_t LocalTimeOfDayMicros() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  ::localtime_r(&ts.tv_sec, &tm);
  constexpr std::int64_t kSecondsPerHour = 3600, kSecondsPerMinute = 60;
  std::int64_t seconds = tm.tm_hour * kSecondsPerHour + tm.tm_min * kSecondsPerMinute + tm.tm_sec;
  return seconds * kMicrosPerSecond + ts.tv_nsec / kMicrosPerMilli;
}

ColourMode ColourModeOfEnvironment() {
  const char* c = std::getenv("COLORTERM");
  std::string_view v = c ? c : "";
  return v == "truecolor" || v == "24bit" ? ColourMode::kTrueColour : ColourMode::kAnsi16;
}

struct TermHost final : pc::Host {
  bool line = false;      // a line program: plain text out
  bool inputTty = false;  // standard input is a terminal we set up
  bool outputTty = false;
  pc::Adapter adapter = pc::Adapter::kVgaColor;
  std::int64_t startMicros = LocalTimeOfDayMicros();
  Clock::time_point start = Clock::now();

  InputParser parser;
  std::vector<InputEvent> events;
  std::int64_t escapeDeadline = kNever;
  bool inputEnded = false;
  bool gotInput = false;  // a key or a shift change since WaitUntil began
  std::int64_t lastLook = std::numeric_limits<std::int64_t>::min() / 2;  // input last looked for
  bool swallowKeys = false;  // keys only end the wait for the notice
  bool kittyReplied = false, deviceReplied = false;
  TypeAhead typeAhead;  // keys on their way to the BIOS buffer, and taps
  pc::Byte held = 0;    // the shift state as the terminal reports it (taps aside)

  ShiftSource shiftSource = ShiftSource::kNone;
  bool consoleSides = false;
  std::int64_t nextConsolePoll = 0;
  RawKeyboard keyboard;
  pc::Byte consoleLocks = 0;  // the lock flags as last given to the console

  Painter painter;
  ColourMode colour = ColourMode::kAnsi16;
  int termRows = kDefaultRows, termColumns = pc::kColumns;
  // Notices outside the screen: the held-Shift notice (empty: none) and
  // whether the terminal is smaller than the screen.
  std::string shiftNotice;
  bool tooSmall = false;
  int neededRows = kDefaultRows;
  std::int64_t lastPresent = std::numeric_limits<std::int64_t>::min() / 2;  // last frame written
  bool presentPending = true;  // a change waits for the frame's end
  bool blinking = false;
  std::int64_t nextBlink = kNever;
  render::ScreenState shownScreen;  // what the last frame was made of
  bool shownBlinkOff = false;
  std::string out;

  unsigned speakerHz = 0;
  std::int64_t lastBell = std::numeric_limits<std::int64_t>::min() / 2;
  LineText lineText;
  int stopSignal = 0;
  std::string title;          // the title on the full screen without trouble ("": the terminal's)
  std::string titleName;      // the program's name, for trouble without a title
  unsigned troubleShown = 0;  // the trouble stamp the title shows

  std::int64_t NowMicros() override {
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    return startMicros + elapsed.count();
  }

  // The program checks the keyboard many times between two waits: the
  // terminal is asked only every few milliseconds.
  void Pump() override {
    CheckStop();
    std::int64_t now = NowMicros();
    if (now - lastLook >= kLookMicros) {
      lastLook = now;
      ReadInput(0);
    }
    Housekeeping(NowMicros(), true);
  }

  void WaitUntil(std::int64_t deadline, bool wakeOnInput) override {
    gotInput = false;
    for (;;) {
      CheckStop();
      std::int64_t now = NowMicros();
      Housekeeping(now, wakeOnInput);
      if (wakeOnInput && gotInput) return;
      if (now >= deadline) return;
      std::int64_t until = std::min(deadline, NextWake(now));
      if (until == kNever && wakeOnInput && inputEnded && pc::QueuedKeys() == 0 &&
          !Pending(typeAhead)) {
        throw pc::StopSignal{};  // waits for a key that can never come
      }
      ReadInput(until == kNever ? -1 : until - now);
    }
  }

  void Speaker(std::int64_t at, unsigned hz) override {
    bool starts = hz > 0 && speakerHz == 0;
    speakerHz = hz;
    if (!starts || !outputTty || at - lastBell < kBellSpacing) return;
    lastBell = at;
    WriteOut(std::string_view(&kBell, 1));
  }

  void LineOutput(std::string_view text) override {
    if (!line) return;
    std::string s;
    AddLineText(lineText, text, s);
    WriteOut(s);
  }

  void EndLine() {
    if (!line) return;
    std::string s;
    EndLineText(lineText, s);
    WriteOut(s);
  }

  // ---- input ----

  void CheckStop() {
    if (int s = StopRequest()) {
      stopSignal = s;
      throw pc::StopSignal{};
    }
  }

  // Waits up to timeout microseconds (-1: no limit) for input or a signal,
  // and takes what came.
  void ReadInput(std::int64_t timeout) {
    std::array<pollfd, 2> fds{};
    nfds_t n = 0;
    if (!inputEnded) fds[n++] = {kStdin, POLLIN, 0};
    if (WakeFd() >= 0) fds[n++] = {WakeFd(), POLLIN, 0};
    timespec ts{};
    timespec* limit = nullptr;
    if (timeout >= 0) {
      ts.tv_sec = static_cast<time_t>(timeout / kMicrosPerSecond);
      ts.tv_nsec = static_cast<long>((timeout % kMicrosPerSecond) * kMicrosPerMilli);
      limit = &ts;
    }
    if (n == 0) {
      if (limit) ::nanosleep(limit, nullptr);
      return;
    }
    int ready = ::ppoll(fds.data(), n, limit, nullptr);
    if (ready == 0) lastLook = NowMicros();
    if (ready <= 0) return;
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].fd == WakeFd() && fds[i].revents) DrainWake();
      if (fds[i].fd == kStdin && fds[i].revents) TakeStdin();
    }
  }

  void TakeStdin() {
    std::array<char, kReadChunk> buf{};
    ssize_t got = ::read(kStdin, buf.data(), buf.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
      inputEnded = true;
      FlushInput(parser, events);
      Apply();
      if (!line) throw pc::StopSignal{};  // the terminal went away
      return;
    }
    std::string_view bytes(buf.data(), static_cast<std::size_t>(got));
    if (shiftSource == ShiftSource::kKeyCodes) return TakeKeys(bytes);
    ParseInput(parser, bytes, events);
    escapeDeadline = InputPending(parser) ? NowMicros() + kEscapeTimeout : kNever;
    Apply();
  }

  // Key codes from the console. Ctrl-Alt-F1..F12 switch consoles as they
  // do without us; Ctrl-Alt-Backspace is the way out that always works: it
  // ends the program as an interrupt does, with the keyboard and the
  // terminal restored.
  void TakeKeys(std::string_view bytes) {
    TakeKeyCodes(keyboard, bytes, events);
    Apply();
    if (keyboard.quit) {
      stopSignal = SIGINT;
      throw pc::StopSignal{};
    }
    if (keyboard.switchConsole != 0) {
      ActivateConsole(kStdin, keyboard.switchConsole);
      keyboard.switchConsole = 0;
    }
    pc::Byte locks = keyboard.locks;
    if (locks != consoleLocks) {
      SetConsoleLocks(kStdin, locks);  // the lights follow
      consoleLocks = locks;
    }
  }

  void Apply() {
    for (const auto& e : events) {
      switch (e.kind) {
        case EventKind::kKey:
          if (swallowKeys) {
            gotInput = true;
            break;
          }
          QueueKey(typeAhead, e.key, e.pasted);
          break;
        case EventKind::kShift:
          // Only held-key reports we asked for are trusted.
          if (shiftSource == ShiftSource::kKitty || shiftSource == ShiftSource::kKeyCodes) {
            SetShift(e.mask, e.bits);
          }
          break;
        case EventKind::kKittyReply: kittyReplied = true; break;
        case EventKind::kDeviceReply: deviceReplied = true; break;
        case EventKind::kFocusLost:
          SetShift(pc::kShiftLeft | pc::kShiftRight | pc::kShiftCtrl | pc::kShiftAlt, 0);
          break;
      }
    }
    events.clear();
  }

  void SetShift(pc::Byte mask, pc::Byte bits) {
    held = static_cast<pc::Byte>((held & ~mask) | (bits & mask));
    ShowShift();
  }

  // The shift state the program sees: what the terminal reports, and a tap.
  void ShowShift() {
    auto now = static_cast<pc::Byte>(held | typeAhead.tapBits);
    if (now == pc::ShiftState()) return;
    pc::SetShiftState(now);
    gotInput = true;
  }

  // Queued keys into the BIOS buffer as it frees; tap keys wait for the
  // program to poll the keyboard (polling) and become taps while the
  // scoreboard is shown.
  void MoveKeys(std::int64_t now, bool polling) {
    Fed fed = FeedKeys(typeAhead, polling, pc::board::Current().live);
    // The BIOS toggles the Insert state with the Ins key itself.
    if (fed.insertPresses % 2 != 0) held ^= pc::kShiftInsert;
    if (fed.moved) gotInput = true;
    StepTaps(typeAhead, now);
    ShowShift();
  }

  void EscapeTimeout(std::int64_t now) {
    if (InputPending(parser) && now >= escapeDeadline) {
      FlushInput(parser, events);
      escapeDeadline = kNever;
      Apply();
    }
  }

  // Timed work: the escape timeout, the console's shift state, queued keys
  // and taps (tap keys are taken only where the program polls the
  // keyboard), frames.
  void Housekeeping(std::int64_t now, bool polling = false) {
    EscapeTimeout(now);
    if (shiftSource == ShiftSource::kConsole && now >= nextConsolePoll) {
      ConsoleShift s;
      if (ReadConsoleShift(kStdin, consoleSides, s)) SetShift(s.mask, s.bits);
      nextConsolePoll = now + kConsolePoll;
    }
    if (shiftSource == ShiftSource::kKeyCodes && TakeContinued()) {
      ReleaseAllKeys(keyboard, events);  // keys may have changed while stopped
      Apply();
    }
    MoveKeys(now, polling);
    if (line) return;
    ShowTrouble();
    if (TakeResize()) {
      if (!TerminalSize(termRows, termColumns)) termRows = kDefaultRows;
      painter.valid = false;
      presentPending = true;
    }
    // A change is shown at once, at most once a frame: what the program
    // drew in a tick reaches the terminal in that tick.
    if (now - lastPresent >= kFrameMicros) {
      Present(now);
    } else if (!presentPending) {
      presentPending = !ShownStill(now);
    }
  }

  // A listener's trouble goes into the title as it comes.
  void ShowTrouble() {
    unsigned stamp = onair::TroubleStamp();
    if (stamp == troubleShown) return;
    troubleShown = stamp;
    SetTitle(ShownTitle());
  }

  std::string ShownTitle() const {
    if (onair::TroubleTitle().empty()) return title;
    return onair::TitleWithTrouble(title.empty() ? titleName : title);
  }

  std::int64_t NextWake(std::int64_t now) const {
    std::int64_t t = std::min(escapeDeadline, NextTapChange(typeAhead, now));
    if (shiftSource == ShiftSource::kConsole) t = std::min(t, nextConsolePoll);
    if (!line) {
      if (presentPending) t = std::min(t, lastPresent + kFrameMicros);
      if (blinking) t = std::min(t, nextBlink);
    }
    return std::max(t, now);
  }

  // ---- output ----

  bool BlinkOffAt(std::int64_t now) const { return render::PhasesAt(adapter, now).textOff; }

  // Whether the terminal shows the screen as it is now (the common case).
  // The blink phase counts only where a cell blinks.
  bool ShownStill(std::int64_t now) const {
    return painter.valid && render::ScreenStill(shownScreen) &&
           (!blinking || BlinkOffAt(now) == shownBlinkOff);
  }

  // Writes the screen where it differs from what the terminal shows; only
  // frames written count against the frame rate.
  void Present(std::int64_t now) {
    presentPending = false;
    if (ShownStill(now)) {
      if (blinking && now >= nextBlink) nextBlink = NextBlinkChange(now, shownBlinkOff);
      return;
    }
    render::ScreenState screen = render::CaptureScreen();
    CheckSize(screen.rows);
    bool blinkOff = BlinkOffAt(now);
    shownScreen = screen;
    shownBlinkOff = blinkOff;
    Frame f = MakeFrame(screen, blinkOff, termRows, termColumns);
    out.clear();
    Paint(painter, f, colour, out);
    if (!out.empty()) {
      lastPresent = now;
      // Drawn as one update where the terminal can.
      WriteOut("\x1b[?2026h" + out + "\x1b[?2026l");
    }
    blinking = render::HasBlinkingCells(screen);
    nextBlink = blinking ? NextBlinkChange(now, blinkOff) : kNever;
  }

  std::int64_t NextBlinkChange(std::int64_t now, bool blinkOff) const {
    for (std::int64_t t = now + kBlinkSearchStep; t < now + kBlinkSearchLimit;
         t += kBlinkSearchStep) {
      if (render::PhasesAt(adapter, t).textOff != blinkOff) return t;
    }
    return now + kBlinkSearchLimit;
  }

  // ---- start ----

  // Asks the terminal whether it speaks the kitty keyboard protocol; the
  // device-attributes answer that every terminal gives ends the wait.
  void QueryKeyboardProtocol() {
    WriteOut("\x1b[?u\x1b[c");
    std::int64_t until = NowMicros() + kQueryTimeout;
    for (;;) {
      CheckStop();
      std::int64_t now = NowMicros();
      if (deviceReplied || inputEnded || now >= until) break;
      ReadInput(until - now);
    }
    if (kittyReplied) shiftSource = ShiftSource::kKitty;
  }

  // Waits for the notices before the full screen to be read: a key (which
  // goes no further) or a few seconds.
  void WaitForReader() {
    swallowKeys = true;
    gotInput = false;
    std::int64_t until = NowMicros() + kNoticeMicros;
    for (;;) {
      CheckStop();
      std::int64_t now = NowMicros();
      EscapeTimeout(now);
      if (gotInput || inputEnded || now >= until) break;
      ReadInput(std::max<std::int64_t>(0, std::min(until, escapeDeadline) - now));
    }
    swallowKeys = false;
    gotInput = false;
  }

  // A console whose key map tells the Shift keys apart is asked for its
  // shift state; on one that does not, the keyboard sends key codes.
  void SetUpConsoleKeys() {
    consoleSides = ConsoleTellsShiftSides(kStdin);
    if (consoleSides || !EnterKeyCodeMode()) {
      shiftSource = ShiftSource::kConsole;
      return;
    }
    shiftSource = ShiftSource::kKeyCodes;
    keyboard.locks = ConsoleLocks(kStdin);
    consoleLocks = keyboard.locks;
    SetShift(kKeyCodeShiftMask, keyboard.locks);
  }

  // Finds how held Shift keys can be told apart; false when they cannot.
  bool SetUpShiftKeys() {
    if (IsLinuxConsole(kStdin)) {
      SetUpConsoleKeys();
    } else {
      QueryKeyboardProtocol();
    }
    return shiftSource == ShiftSource::kKitty || shiftSource == ShiftSource::kKeyCodes ||
           (shiftSource == ShiftSource::kConsole && consoleSides);
  }

  // ---- the terminal's size ----

  bool TooSmall(int rows) const { return termRows < rows || termColumns < pc::kColumns; }

  std::string SizeText() const {
    return tooSmall ? SizeNotice(titleName, neededRows, pc::kColumns, termRows, termColumns)
                    : std::string();
  }

  // The window title with the notices: the terminal's own without any.
  std::string NoticeTitle() const {
    std::string t = TitleWith(titleName, SizeText(), shiftNotice);
    return t == titleName ? std::string() : t;
  }

  void AskToGrow(int rows) { WriteOut(GrowRequest(rows, pc::kColumns, termRows, termColumns)); }

  // A screen of rows that the terminal cannot hold whole: it is asked to
  // grow when it became too small (or the screen taller), and the title
  // says so until it is large enough.
  void CheckSize(int rows) {
    bool small = TooSmall(rows);
    if (small == tooSmall && rows == neededRows) return;
    if (small) AskToGrow(rows);
    tooSmall = small;
    neededRows = rows;
    title = NoticeTitle();
    SetTitle(ShownTitle());
  }

  // At start: a terminal smaller than the screen is asked to grow and given
  // a moment to do so.
  void GrowAtStart() {
    if (!TooSmall(neededRows)) return;
    AskToGrow(neededRows);
    std::int64_t until = NowMicros() + kGrowMicros;
    for (;;) {
      CheckStop();
      std::int64_t now = NowMicros();
      if (TakeResize()) {
        if (!TerminalSize(termRows, termColumns)) termRows = kDefaultRows;
        if (!TooSmall(neededRows)) break;
      }
      if (inputEnded || now >= until) break;
      ReadInput(until - now);
    }
    tooSmall = TooSmall(neededRows);
  }

  bool Start(const FrontEndOptions& options) {
    line = options.lineProgram;
    adapter = options.adapter;
    parser.lineFeedIsEnter = line;
    outputTty = ::isatty(kStdout) != 0;
    lineText.terminal = outputTty;
    inputTty = EnterTerminal(line ? TtyMode::kLine : TtyMode::kFullScreen);
    if (line) return true;
    if (!inputTty) return false;
    colour = ColourModeOfEnvironment();
    titleName = options.title;
    if (!TerminalSize(termRows, termColumns)) termRows = kDefaultRows;
    neededRows = render::CaptureScreen().rows;
    bool sides = SetUpShiftKeys();
    if (!sides && options.heldShift) shiftNotice = ShiftNotice();
    GrowAtStart();
    // The notices come as lines of their own before the full screen, and
    // stay in the window title while the program runs.
    std::string lines;
    for (const std::string& notice : {SizeText(), shiftNotice}) {
      if (!notice.empty()) lines += notice + std::string(kLineEnd);
    }
    WriteOut(lines);
    if (!shiftNotice.empty()) WaitForReader();
    title = NoticeTitle();
    troubleShown = onair::TroubleStamp();
    StartFullScreen(ShownTitle());
    if (shiftSource == ShiftSource::kKitty) PushKittyFlags(kKittyFlags);
    return true;
  }
};

// What the program left on the screen, as lines: a program's last screen
// (the closing screen) stays when it ends, and so it does here once the
// terminal's own screen is back. Blanks at the ends of rows and empty rows
// at the bottom are left out.
std::string LastScreenText() {
  render::ScreenState screen = render::CaptureScreen();
  std::string text, pending;
  for (int row = 0; row < screen.rows; ++row) {
    std::string chars;
    for (int column = 0; column < pc::kColumns; ++column) {
      chars += static_cast<char>(screen.cells[pc::CellAt(column, row)]);
    }
    std::string line = Cp437ToUtf8(chars);
    line.erase(line.find_last_not_of(' ') + 1);
    pending += line;
    pending += '\n';
    if (!line.empty()) {
      text += pending;
      pending.clear();
    }
  }
  return text;
}

struct Session {
  TermHost& host;
  explicit Session(TermHost& h) : host(h) { pc::SetHost(&h); }
  ~Session() {
    pc::SetHost(nullptr);
    LeaveTerminal();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// Trouble reported on another thread ends the wait for input.
struct TroubleWaker {
  TroubleWaker() { onair::SetTroubleWaker(&WakeUp); }
  ~TroubleWaker() { onair::SetTroubleWaker(nullptr); }
  TroubleWaker(const TroubleWaker&) = delete;
  TroubleWaker& operator=(const TroubleWaker&) = delete;
};

}  // namespace

int RunTerm(pc::ProgramEntry entry, const std::vector<std::string>& params,
            const FrontEndOptions& options) {
  if (!options.lineProgram && !(::isatty(kStdin) && ::isatty(kStdout))) {
    return kFrontEndUnavailable;
  }
  TermHost host;
  pc::PowerOn(pc::MachineConfig{options.adapter});
  int code = pc::kProgramStopped;
  int stopSignal = 0;
  bool inputEnded = false;
  std::string lastScreen;
  {
    Session session(host);
    TroubleWaker waker;
    try {
      if (!host.Start(options)) return kFrontEndUnavailable;
      code = pc::RunProgram(entry, params);
      host.EndLine();
      if (!options.lineProgram && code != pc::kProgramStopped) lastScreen = LastScreenText();
    } catch (const pc::StopSignal&) {
      code = pc::kProgramStopped;  // stopped while starting up
    }
    stopSignal = host.stopSignal;
    inputEnded = host.inputEnded;
  }
  if (stopSignal != 0) {
    // Ended from outside: the terminal is back; end as that signal does.
    std::signal(stopSignal, SIG_DFL);
    std::raise(stopSignal);
    return kSignalStatusBase + stopSignal;
  }
  std::cout << lastScreen << std::flush;
  if (code == pc::kProgramStopped) {
    if (inputEnded && options.lineProgram) {
      std::cerr << options.title << ": input ended while waiting for a key\n";
    }
    return kInputEndedStatus;
  }
  return pc::ExitStatus(code);
}

}  // namespace host::term
