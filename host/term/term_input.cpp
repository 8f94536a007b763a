#include "host/term/term_input.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "host/term/tty.h"
#include "host/term/vt.h"
#include "pc/board.h"
#include "pc/every_tick.h"
#include "pc/keyboard.h"
#include "pc/program.h"

namespace host::term {
namespace {

constexpr std::int64_t kEscapeTimeout = 60 * kMicrosPerMilli;
constexpr std::int64_t kConsolePoll = 20 * kMicrosPerMilli;
constexpr std::int64_t kQueryTimeout = 500 * kMicrosPerMilli;
constexpr std::size_t kReadChunk = 4096;

}  // namespace

std::int64_t TermClock::LocalTimeOfDayMicros() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  ::localtime_r(&ts.tv_sec, &tm);
  constexpr std::int64_t kSecondsPerHour = 3600, kSecondsPerMinute = 60;
  std::int64_t seconds = tm.tm_hour * kSecondsPerHour + tm.tm_min * kSecondsPerMinute + tm.tm_sec;
  return seconds * kMicrosPerSecond + ts.tv_nsec / kMicrosPerMilli;
}

QV_EVERY_TICK std::int64_t TermClock::NowMicros() const {
  auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  return startMicros + elapsed.count();
}

QV_EVERY_TICK void TermInput::CheckStop() {
  if (int s = StopRequest()) {
    stopSignal = s;
    throw pc::StopSignal{};
  }
}

// Waits up to timeout microseconds (-1: no limit) for input or a signal,
// and takes what came.
QV_EVERY_TICK void TermInput::ReadInput(std::int64_t timeout) {
  Watch(waits, kStdin, !inputEnded);
  Watch(waits, WakeFd());
  if (waits.fds.empty()) {
    if (timeout >= 0) {
      timespec ts{static_cast<time_t>(timeout / kMicrosPerSecond),
                  static_cast<long>((timeout % kMicrosPerSecond) * kMicrosPerMilli)};
      ::nanosleep(&ts, nullptr);
    }
    return;
  }
  FdReady ready = WaitReadable(waits, timeout);
  if (ready.count == 0) lastLook = clock.NowMicros();
  if (ready.count <= 0) return;
  if (ready.Has(WakeFd())) DrainWake();
  if (ready.Has(kStdin)) TakeStdin();
}

void TermInput::TakeStdin() {
  std::array<char, kReadChunk> buf{};
  ssize_t got = ::read(kStdin, buf.data(), buf.size());
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got <= 0) {
    inputEnded = true;
    FlushInput(parser, events);
    Apply();
    if (endStops) throw pc::StopSignal{};
    return;
  }
  std::string_view bytes(buf.data(), static_cast<std::size_t>(got));
  if (shiftSource == ShiftSource::kKeyCodes) return TakeKeys(bytes);
  parser.metaAsAlt = pc::board::Current().live;
  ParseInput(parser, bytes, events);
  escapeDeadline = InputPending(parser) ? clock.NowMicros() + kEscapeTimeout : kNever;
  Apply();
}

// Key codes from the console. Ctrl-Alt-F1..F12 switch consoles as they
// do without us; Ctrl-Alt-Backspace is the way out that always works: it
// ends the program as an interrupt does, with the keyboard and the
// terminal restored.
void TermInput::TakeKeys(std::string_view bytes) {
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

void TermInput::Apply() {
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

void TermInput::SetShift(pc::Byte mask, pc::Byte bits) {
  held = static_cast<pc::Byte>((held & ~mask) | (bits & mask));
  ShowShift();
}

// The shift state the program sees: what the terminal reports, a tap and
// remote holds.
QV_EVERY_TICK void TermInput::ShowShift() {
  auto now = static_cast<pc::Byte>(held | typeAhead.tapBits | remote.held);
  if (now == pc::ShiftState()) return;
  pc::SetShiftState(now);
  gotInput = true;
}

// Queued keys into the BIOS buffer as it frees; tap keys wait for the
// program to poll the keyboard (polling) and become taps while the
// scoreboard is shown.
QV_EVERY_TICK void TermInput::MoveKeys(std::int64_t now, bool polling) {
  if (remote::Take(remote, typeAhead, now)) gotInput = true;
  Fed fed = FeedKeys(typeAhead, polling, pc::board::Current().live);
  // The BIOS toggles the Insert state with the Ins key itself.
  if (fed.insertPresses % 2 != 0) held ^= pc::kShiftInsert;
  if (fed.moved) gotInput = true;
  StepTaps(typeAhead, now);
  ShowShift();
}

QV_EVERY_TICK void TermInput::EscapeTimeout(std::int64_t now) {
  if (InputPending(parser) && now >= escapeDeadline) {
    FlushInput(parser, events);
    escapeDeadline = kNever;
    Apply();
  }
}

// Timed work of the input: the escape timeout, the console's shift state,
// queued keys and taps (tap keys are taken only where the program polls
// the keyboard).
QV_EVERY_TICK void TermInput::Housekeeping(std::int64_t now, bool polling) {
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
}

QV_EVERY_TICK std::int64_t TermInput::NextWake(std::int64_t now) const {
  std::int64_t t = std::min({escapeDeadline, NextTapChange(typeAhead, now), remote.due});
  if (shiftSource == ShiftSource::kConsole) t = std::min(t, nextConsolePoll);
  return t;
}

// Asks the terminal whether it speaks the kitty keyboard protocol; the
// device-attributes answer that every terminal gives ends the wait.
void TermInput::QueryKeyboardProtocol() {
  WriteOut("\x1b[?u\x1b[c");
  std::int64_t until = clock.NowMicros() + kQueryTimeout;
  for (;;) {
    CheckStop();
    std::int64_t now = clock.NowMicros();
    if (deviceReplied || inputEnded || now >= until) break;
    ReadInput(until - now);
  }
  if (kittyReplied) shiftSource = ShiftSource::kKitty;
}

// Waits for the notices before the full screen to be read: a key (which
// goes no further) or micros.
void TermInput::WaitForReader(std::int64_t micros) {
  swallowKeys = true;
  gotInput = false;
  std::int64_t until = clock.NowMicros() + micros;
  for (;;) {
    CheckStop();
    std::int64_t now = clock.NowMicros();
    EscapeTimeout(now);
    if (gotInput || inputEnded || now >= until) break;
    ReadInput(std::max<std::int64_t>(0, std::min(until, escapeDeadline) - now));
  }
  swallowKeys = false;
  gotInput = false;
}

// A console whose key map tells the Shift keys apart is asked for its
// shift state; on one that does not, the keyboard sends key codes.
void TermInput::SetUpConsoleKeys() {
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
bool TermInput::SetUpShiftKeys() {
  if (IsLinuxConsole(kStdin)) {
    SetUpConsoleKeys();
  } else {
    QueryKeyboardProtocol();
  }
  return shiftSource == ShiftSource::kKitty || shiftSource == ShiftSource::kKeyCodes ||
         (shiftSource == ShiftSource::kConsole && consoleSides);
}

}  // namespace host::term
