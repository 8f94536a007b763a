#include "host/term/term.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "host/common/cp437.h"
#include "host/common/remote.h"
#include "host/common/trouble.h"
#include "host/common/typeahead.h"
#include "host/term/input.h"
#include "host/term/lineout.h"
#include "host/term/notices.h"
#include "host/term/present.h"
#include "host/term/term_input.h"
#include "host/term/tty.h"
#include "pc/environment.h"
#include "pc/every_tick.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/video.h"

namespace host::term {
namespace {

// Outside a wait, input is looked for at most this often.
constexpr std::int64_t kLookMicros = 2 * kMicrosPerMilli;
constexpr std::int64_t kBellSpacing = 250 * kMicrosPerMilli;
constexpr std::int64_t kGrowMicros = 300 * kMicrosPerMilli;     // for a terminal to grow
constexpr std::int64_t kNoticeMicros = 3 * kMicrosPerSecond;    // or until a key
constexpr std::int64_t kPairingMicros = 60 * kMicrosPerSecond;  // time to scan the code
constexpr int kKittyFlags =
    kitty::kDisambiguate | kitty::kEventTypes | kitty::kAlternateKeys | kitty::kAllKeysAsEscapes;
constexpr int kInputEndedStatus = 1;
constexpr int kSignalStatusBase = 128;  // the shell's status of a signal death
constexpr char kBell = 7;

constexpr std::string_view kLineEnd = "\r\n";  // output is raw: no newline translation
constexpr std::string_view kHome = "\x1b[H";
constexpr std::string_view kClear = "\x1b[2J";

// Lines for the raw terminal: each '\n' a line end.
std::string RawLines(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += kLineEnd;
    } else {
      out += c;
    }
  }
  return out;
}

ColorMode ColorModeOfEnvironment() {
  const std::string* c = pc::environment::Variable("COLORTERM");
  const std::string_view v = c ? std::string_view(*c) : std::string_view();
  return v == "truecolor" || v == "24bit" ? ColorMode::kTrueColor : ColorMode::kAnsi16;
}

// The host glue: the program's clock, waits and lines, over the input and
// the picture.
struct TermHost final : pc::Host {
  bool line = false;      // a line program: plain text out
  bool inputTty = false;  // standard input is a terminal we set up
  bool outputTty = false;
  TermClock clock;
  TermInput input{clock};
  Presentation screen;

  unsigned speakerHz = 0;
  std::int64_t lastBell = std::numeric_limits<std::int64_t>::min() / 2;
  LineText lineText;

  QV_EVERY_TICK std::int64_t NowMicros() override { return clock.NowMicros(); }

  // The program checks the keyboard many times between two waits: the
  // terminal is asked only every few milliseconds.
  QV_EVERY_TICK void Pump() override {
    input.CheckStop();
    std::int64_t now = NowMicros();
    if (now - input.lastLook >= kLookMicros) {
      input.lastLook = now;
      input.ReadInput(0);
    }
    Housekeeping(NowMicros(), true);
  }

  QV_EVERY_TICK void WaitUntil(std::int64_t deadline, bool wakeOnInput) override {
    input.gotInput = false;
    for (;;) {
      input.CheckStop();
      std::int64_t now = NowMicros();
      Housekeeping(now, wakeOnInput);
      if (wakeOnInput && input.gotInput) return;
      if (now >= deadline) return;
      std::int64_t until = std::min(deadline, NextWake(now));
      if (until == kNever && wakeOnInput && input.inputEnded && pc::QueuedKeys() == 0 &&
          !Pending(input.typeAhead)) {
        throw pc::StopSignal{};  // waits for a key that can never come
      }
      input.ReadInput(until == kNever ? -1 : until - now);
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

  // Timed work: the input's, then (on the full screen) the picture's.
  QV_EVERY_TICK void Housekeeping(std::int64_t now, bool polling = false) {
    input.Housekeeping(now, polling);
    if (line) return;
    screen.Update(now);
  }

  QV_EVERY_TICK std::int64_t NextWake(std::int64_t now) const {
    std::int64_t t = input.NextWake(now);
    if (!line) t = std::min(t, screen.NextWake());
    return std::max(t, now);
  }

  // ---- start ----

  // At start: a terminal smaller than the screen is asked to grow and given
  // a moment to do so.
  void GrowAtStart() {
    if (!screen.TooSmall(screen.neededRows)) return;
    screen.AskToGrow(screen.neededRows);
    std::int64_t until = NowMicros() + kGrowMicros;
    for (;;) {
      input.CheckStop();
      std::int64_t now = NowMicros();
      if (TakeResize()) {
        screen.ReadSize();
        if (!screen.TooSmall(screen.neededRows)) break;
      }
      if (input.inputEnded || now >= until) break;
      input.ReadInput(until - now);
    }
    screen.tooSmall = screen.TooSmall(screen.neededRows);
  }

  // The notices, on the full screen itself before the program's, broken
  // between words; a key or a few seconds go on. They stay in the window
  // title while the program runs, and the terminal's own screen is left as
  // it was.
  // The scoring pad's pairing (its address and QR code) comes last, as it
  // is, and waits longer: time to scan the code.
  void ShowNotices(const std::string& pairing) {
    std::string text = std::string(kHome);
    for (const std::string& notice : {screen.SizeText(), screen.shiftNotice}) {
      if (notice.empty()) continue;
      for (const std::string& line : WrapWords(notice, screen.termColumns)) {
        text += line + std::string(kLineEnd);
      }
      text += kLineEnd;
    }
    if (!pairing.empty()) text += RawLines(pairing) + "Press a key to go on.";
    if (text.size() == kHome.size()) return;
    WriteOut(text);
    input.WaitForReader(pairing.empty() ? kNoticeMicros : kPairingMicros);
    WriteOut(kClear);
  }

  bool Start(const FrontEndOptions& options) {
    line = options.lineProgram;
    screen.adapter = options.adapter;
    input.parser.lineFeedIsEnter = line;
    input.endStops = !line;
    outputTty = ::isatty(kStdout) != 0;
    lineText.terminal = outputTty;
    inputTty = EnterTerminal(line ? TtyMode::kLine : TtyMode::kFullScreen);
    if (line) return true;
    if (!inputTty) return false;
    screen.color = ColorModeOfEnvironment();
    screen.titleName = options.title;
    screen.ReadSize();
    screen.neededRows = render::CaptureScreen().rows;
    bool sides = input.SetUpShiftKeys();
    if (!sides && options.heldShift) screen.shiftNotice = ShiftNotice();
    GrowAtStart();
    screen.title = screen.NoticeTitle();
    screen.troubleShown = TroubleStamp();
    StartFullScreen(screen.ShownTitle());
    ShowNotices(options.pairing);
    if (input.shiftSource == ShiftSource::kKitty) PushKittyFlags(kKittyFlags);
    return true;
  }
};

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
// Remote keys end it alike.
struct TroubleWaker {
  TroubleWaker() {
    SetTroubleWaker(&WakeUp);
    remote::SetWaker(&WakeUp);
  }
  ~TroubleWaker() {
    SetTroubleWaker(nullptr);
    remote::SetWaker(nullptr);
    remote::Clear();
  }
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
  {
    Session session(host);
    TroubleWaker waker;
    try {
      if (!host.Start(options)) return kFrontEndUnavailable;
      code = pc::RunProgram(entry, params);
      host.EndLine();
    } catch (const pc::StopSignal&) {
      code = pc::kProgramStopped;  // stopped while starting up
    }
    stopSignal = host.input.stopSignal;
    inputEnded = host.input.inputEnded;
  }
  if (stopSignal != 0) {
    // Ended from outside: the terminal is back; end as that signal does.
    std::signal(stopSignal, SIG_DFL);
    std::raise(stopSignal);
    return kSignalStatusBase + stopSignal;
  }
  if (code == pc::kProgramStopped) {
    if (inputEnded && options.lineProgram) {
      std::cerr << options.title << ": input ended while waiting for a key\n";
    }
    return kInputEndedStatus;
  }
  return pc::ExitStatus(code);
}

}  // namespace host::term
