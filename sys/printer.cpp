// Printer 1 through the BIOS printer service, with the operator's help.
#include "sys/printer.h"

#include <string>

#include "pc/console.h"
#include "pc/printer.h"
#include "pc/state.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/window.h"

namespace sys {

// Sends device text to the printer one character at a time, polling the BIOS status before each.
// The text device calls the handlers here, which drain its buffer through PrintChar. PrinterAbort
// ties the parts together: Esc sets it in the polling loop, after a character or in the error box,
// and from then on characters are dropped until PrinterOpen clears it.
PrinterState printerState;

namespace {
pc::StateRecord<PrinterState> record{"sys/printer", printerState};

constexpr Byte kPrinterNumber = 0;  // printer 1
constexpr Byte kPrinterErrors = pc::kPrinterTimeOut | pc::kPrinterIoError | pc::kPrinterOutOfPaper;
constexpr Byte kLineFeed = 10;
constexpr Byte kReturn = 13;

constexpr Byte kBoxAttr = 0x47;  // light grey on red
constexpr Byte kBoxX1 = 20, kBoxY1 = 9, kBoxX2 = 60, kBoxY2 = 17;
constexpr Byte kTitleRow = 2;
constexpr Byte kMessageRow = 5;
constexpr Byte kPromptRow = 8;
constexpr char kEnterArrow = 17;                       // the Enter key drawn as arrow ...
constexpr char kEnterCorner = static_cast<char>(188);  // ... and corner

// The status request passes no character and leaves ch at 0. Either service hands back the printer
// status in AH.
Byte PrinterService(Byte service, Byte ch = 0) {
  pc::Regs r;
  r.ah = service;
  r.al = ch;
  r.dl = kPrinterNumber;
  pc::Int17(r);
  return r.ah;
}

bool NotBusy(Byte status) { return (status & pc::kPrinterNotBusy) != 0; }

// A waiting key is read; Esc gives up printing.
bool EscWaiting() {
  if (!pc::con::KeyWaiting()) return false;
  ui::GetKey();
  // Keys other than Esc are read and lost here.
  if (ui::keyboardState.EscPressed) printerState.PrinterAbort = true;
  return printerState.PrinterAbort;
}

// Waits until the printer is not busy; false when printing was given up.
bool WaitNotBusy() {
  unsigned polls = 0;
  while (!NotBusy(PrinterService(pc::bios::kPrinterStatus))) {
    if (++polls == kBusyPollsBeforeBox) {
      PrinterErrorBox();
      if (printerState.PrinterAbort) return false;
      // The count starts again, so a printer that stays busy brings the box back after another
      // 20000 polls.
      polls = 0;
    }
    if (EscWaiting()) return false;
  }
  return true;
}

void SendBuffer(TextDevice& d) {
  for (std::size_t i = 0; i < d.bufferEnd; ++i) PrintChar(static_cast<Byte>(d.buffer[i]));
  // Emptied even after an abort, when PrintChar returns at once; otherwise the next flush would
  // send the same characters again.
  d.bufferEnd = 0;
}

Word PrinterOutput(TextDevice& d) {
  SendBuffer(d);
  return 0;
}

Word PrinterClose(TextDevice& d) {
  SendBuffer(d);
  PrintChar(kLineFeed);
  PrintChar(kReturn);
  return 0;
}

Word PrinterOpen(TextDevice& d) {
  d.state = DeviceState::kOutput;
  d.inOutFunc = &PrinterOutput;
  // The same handler serves as flush, so text leaves at the end of each write and does not wait
  // for a full buffer.
  d.flushFunc = &PrinterOutput;
  d.closeFunc = &PrinterClose;
  d.bufferEnd = 0;
  printerState.PrinterAbort = false;
  return 0;
}

}  // namespace

void InitPrinter() {
  // Resetting to a closed device first keeps OpenDevice from running the close handler, which
  // would print a line feed and return. PrinterOpen fills in the remaining handlers.
  printerState.PrinterFile = TextDevice{};
  printerState.PrinterFile.openFunc = &PrinterOpen;
  OpenDevice(printerState.PrinterFile);
}

void PrintChar(Byte ch) {
  if (printerState.PrinterAbort) return;
  for (;;) {
    if (!WaitNotBusy()) return;
    bool printed = (PrinterService(pc::bios::kPrintChar, ch) & kPrinterErrors) == 0;
    if (!printed) PrinterErrorBox();
    // Esc is polled after a good character too, so a long printout can be stopped. A character
    // that failed goes round again once the box is answered.
    if (printerState.PrinterAbort || EscWaiting() || printed) return;
  }
}

void PrinterErrorBox() {
  pc::con::consoleState.TextAttr = kBoxAttr;
  ui::OpenTitledWindow({kBoxX1, kBoxY1, kBoxX2, kBoxY2}, ui::Frame::kDoubleSingle);
  ui::WriteCentered(kTitleRow, "PRINTER ERROR");
  ui::WriteCentered(kMessageRow, "Please Check Printer!");
  ui::WriteCentered(kPromptRow, std::string("Press ") + kEnterArrow + kEnterCorner +
                                    " when corrected   Esc-EXIT");
  ui::PlayChime();
  ui::GetKey();
  ui::CloseWindow();
  // Any key but Esc counts as corrected and lets the caller try again.
  if (ui::keyboardState.EscPressed) printerState.PrinterAbort = true;
}

}  // namespace sys
