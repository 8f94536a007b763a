// The printer device: text written to PrinterFile goes to printer 1 one
// character at a time, waiting for the printer; while it is busy or in
// error a "PRINTER ERROR" box asks the operator, and Esc gives up printing.
#pragma once
#include "pc/types.h"
#include "sys/textdevice.h"

namespace sys {

using pc::Byte;

// Polls of a busy printer before the error box shows.
inline constexpr unsigned kBusyPollsBeforeBox = 20000;

struct PrinterState {
  TextDevice PrinterFile;
  // Printing was given up (Esc); characters are dropped until the device is
  // opened again.
  bool PrinterAbort = false;
  bool operator==(const PrinterState&) const = default;
};
extern PrinterState printerState;

// Start-up: sets PrinterFile up and opens it for output.
void InitPrinter();
// Sends one character to printer 1, waiting for it.
void PrintChar(Byte ch);
// Shows the error box and waits for a key; Esc sets PrinterAbort.
void PrinterErrorBox();

}  // namespace sys
