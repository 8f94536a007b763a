#include "host/headless/headless.h"

#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/common/keys.h"
#include "host/headless/output.h"
#include "host/headless/png_writer.h"
#include "host/headless/script.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"

namespace host::headless {
namespace {

constexpr std::int64_t kSettleMaxMicros = 600LL * 1000000;

enum class Run { kNone, kWait, kSettle };

// The script interpreter doubles as the program's host: the program runs only
// inside a wait or settle, and each of its waits moves the script along.
struct Driver final : pc::Host {
  std::vector<ScriptLine> lines;
  std::size_t next = 0;
  std::int64_t now = 0;
  Run run = Run::kNone;
  std::int64_t limit = 0;  // end of the current wait or settle
  bool ended = false;      // the program has ended
  std::vector<SpeakerChange> speaker;
  unsigned speakerHz = 0;
  // Keys the script queued that the full BIOS buffer could not take yet.
  std::deque<pc::KeyStroke> typed;
  // A held or toggled key changed the shift state during the current wait.
  bool shiftChanged = false;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;

  std::int64_t NowMicros() override { return now; }
  void Pump() override { Deliver(); }

  // Moves queued keys into the BIOS buffer while it has room. The BIOS
  // toggles the Insert state with the Ins key itself.
  void Deliver() {
    while (!typed.empty() && pc::PushKey(typed.front())) {
      const pc::KeyStroke& k = typed.front();
      if (k.ascii == 0 && k.scan == kScanIns) {
        pc::SetShiftState(pc::ShiftState() ^ pc::kShiftInsert);
      }
      typed.pop_front();
    }
  }
  void Speaker(std::int64_t at, unsigned hz) override {
    if (hz == speakerHz) return;
    speakerHz = hz;
    speaker.push_back({at, hz});
  }

  // Keys and shift-state changes are input events: they end a wait that
  // input may end.
  void WaitUntil(std::int64_t deadline, bool wakeOnInput) override {
    shiftChanged = false;
    for (;;) {
      Deliver();
      if (wakeOnInput && (pc::QueuedKeys() > 0 || shiftChanged)) return;
      if (run == Run::kSettle && wakeOnInput) {
        Advance();  // the program waits for input: settled
        continue;
      }
      if (deadline <= limit) {
        if (deadline > now) now = deadline;
        return;
      }
      now = limit;
      Advance();
    }
  }

  // Carries out script lines up to the next wait or settle (after the
  // program ended, to the end of the script).
  void RunLines() {
    run = Run::kNone;
    while (next < lines.size() && run == Run::kNone) Execute(lines[next++]);
  }

  // Moves the script on while the program waits. At the end of the script
  // a running program is stopped.
  void Advance() {
    RunLines();
    if (run == Run::kNone && !ended) throw pc::StopSignal{};
  }

  void SetShift(int state) {
    auto now = static_cast<pc::Byte>(state);
    if (now == pc::ShiftState()) return;
    pc::SetShiftState(now);
    shiftChanged = true;
  }

  void Execute(const ScriptLine& line) {
    switch (line.command) {
      case Command::kKeys:
        if (!ended) {
          typed.insert(typed.end(), line.keys.begin(), line.keys.end());
          Deliver();
        }
        break;
      case Command::kHold: SetShift(pc::ShiftState() | line.bits); break;
      case Command::kRelease: SetShift(pc::ShiftState() & ~line.bits); break;
      case Command::kToggle: SetShift(pc::ShiftState() ^ line.bits); break;
      case Command::kWait:
        if (!ended) {
          run = Run::kWait;
          limit = now + line.micros;
        }
        break;
      case Command::kSettle:
        if (!ended) {
          run = Run::kSettle;
          limit = now + kSettleMaxMicros;
        }
        break;
      case Command::kScreen: PrintScreen(*out); break;
      case Command::kAttrs: PrintAttrs(*out); break;
      case Command::kSounds: PrintSounds(*out, speaker); break;
      case Command::kPng: {
        std::string error;
        if (!WriteScreenPng(line.file, now, error)) {
          *err << "line " << line.number << ": png: " << error << '\n';
        }
        break;
      }
    }
  }
};

bool ReadScript(const std::string& name, std::string& text, std::string& error) {
  std::ostringstream buf;
  if (name == "-") {
    buf << std::cin.rdbuf();
  } else {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      error = "cannot read script '" + name + "'";
      return false;
    }
    buf << in.rdbuf();
    if (in.bad()) {
      error = "cannot read script '" + name + "'";
      return false;
    }
  }
  text = buf.str();
  return true;
}

struct HostInstall {
  explicit HostInstall(pc::Host* h) { pc::SetHost(h); }
  ~HostInstall() { pc::SetHost(nullptr); }
  HostInstall(const HostInstall&) = delete;
  HostInstall& operator=(const HostInstall&) = delete;
};

bool TwoDigits(std::string_view text, std::size_t at, unsigned max, pc::Word& value) {
  auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  if (!digit(at) || !digit(at + 1)) return false;
  constexpr int kTen = 10;
  value = static_cast<pc::Word>((text[at] - '0') * kTen + (text[at + 1] - '0'));
  return value <= max;
}

}  // namespace

bool ParseStartTime(std::string_view text, pc::DosTime& t) {
  // HH:MM:SS.hh: fields at 0, 3, 6 and 9, separators between them.
  constexpr std::string_view kShape = "00:00:00.00";
  constexpr std::size_t kWithoutHundredths = 8;
  constexpr std::size_t kHour = 0, kMinute = 3, kSecond = 6, kHundredths = 9;
  constexpr unsigned kLastHour = 23, kLastMinute = 59, kLastSecond = 59, kLastHundredth = 99;
  if (text.size() != kShape.size() && text.size() != kWithoutHundredths) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool separator = kShape[i] != '0';
    if (separator && text[i] != kShape[i]) return false;
  }
  pc::DosTime parsed;
  if (!TwoDigits(text, kHour, kLastHour, parsed.hour) ||
      !TwoDigits(text, kMinute, kLastMinute, parsed.minute) ||
      !TwoDigits(text, kSecond, kLastSecond, parsed.second)) {
    return false;
  }
  if (text.size() == kShape.size() &&
      !TwoDigits(text, kHundredths, kLastHundredth, parsed.hundredths)) {
    return false;
  }
  t = parsed;
  return true;
}

int RunHeadless(const pc::ProgramEntry& entry, const std::vector<std::string>& params,
                const FrontEndOptions& options, const HeadlessOptions& headless, std::ostream& out,
                std::ostream& err) {
  Driver d;
  d.out = &out;
  d.err = &err;
  std::string text, error;
  bool read = headless.scriptText ? (text = *headless.scriptText, true)
                                  : ReadScript(headless.script, text, error);
  if (!read || !ParseScript(text, d.lines, error)) {
    err << "headless: " << error << '\n';
    return kBadUsage;
  }
  d.now = pc::TickStartMicros(pc::FirstTickAtOrAfter(headless.start));
  HostInstall installed(&d);
  pc::PowerOn(pc::MachineConfig{options.adapter, headless.timelessWaits});
  int code = pc::kProgramStopped;
  // Lines before the first wait run before the program starts.
  d.RunLines();
  if (d.run != Run::kNone) code = pc::RunProgram(entry, params);
  if (code == pc::kProgramStopped) {
    out << "--- stopped\n";
    out.flush();
    return 0;
  }
  out << "--- exit " << code << '\n';
  d.ended = true;
  d.RunLines();
  out.flush();
  return pc::ExitStatus(code);
}

}  // namespace host::headless
