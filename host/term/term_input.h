// The terminal front end's input: keys and the shift state from the
// terminal (kitty key events, the Linux console's shift state or its key
// codes), on their way to the BIOS, and the stop signals.
#pragma once
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "host/common/fd_wait.h"
#include "host/common/remote.h"
#include "host/common/typeahead.h"
#include "host/term/input.h"
#include "host/term/rawkeys.h"
#include "host/term/term_clock.h"
#include "pc/types.h"

namespace host::term {

enum class ShiftSource : unsigned char {
  kNone,
  kKitty,     // kitty key events
  kConsole,   // the Linux console's own shift state, read every few ms
  kKeyCodes,  // the Linux console's key codes, translated here
};

struct TermInput {
  explicit TermInput(const TermClock& c) : clock(c) {}
  const TermClock& clock;

  bool endStops = true;  // the end of input stops the program (the terminal went away)
  InputParser parser;
  std::vector<InputEvent> events;
  std::int64_t escapeDeadline = kNever;
  bool inputEnded = false;
  FdWait waits;           // the terminal and the wake-up descriptor
  bool gotInput = false;  // a key or a shift change since WaitUntil began
  std::int64_t lastLook = std::numeric_limits<std::int64_t>::min() / 2;  // input last looked for
  bool swallowKeys = false;  // keys only end the wait for the notice
  bool kittyReplied = false, deviceReplied = false;
  TypeAhead typeAhead;   // keys on their way to the BIOS buffer, and taps
  remote::Taken remote;  // keys and holds from elsewhere
  pc::Byte held = 0;     // the shift state as the terminal reports it (taps aside)
  int stopSignal = 0;    // the signal that stopped the program (0: none)

  ShiftSource shiftSource = ShiftSource::kNone;
  bool consoleSides = false;
  std::int64_t nextConsolePoll = 0;
  RawKeyboard keyboard;
  pc::Byte consoleLocks = 0;  // the lock flags as last given to the console

  void CheckStop();
  void ReadInput(std::int64_t timeout);
  void TakeStdin();
  void TakeKeys(std::string_view bytes);
  void Apply();
  void SetShift(pc::Byte mask, pc::Byte bits);
  void ShowShift();
  void MoveKeys(std::int64_t now, bool polling);
  void EscapeTimeout(std::int64_t now);
  void Housekeeping(std::int64_t now, bool polling);
  std::int64_t NextWake(std::int64_t now) const;
  void QueryKeyboardProtocol();
  void WaitForReader(std::int64_t micros);
  void SetUpConsoleKeys();
  bool SetUpShiftKeys();
};

}  // namespace host::term
