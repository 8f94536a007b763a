/*
 * Answers printer requests from a list of status bytes and collects the characters that a ready
 * printer accepts.
 */
#include "pc/printer.h"

#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr Byte kReady = kPrinterNotBusy | kPrinterSelected;
constexpr Byte kPrinterErrorBits = kPrinterTimeOut | kPrinterIoError | kPrinterOutOfPaper;

PrinterSink sink;

Byte NextStatus() {
  if (sink.statuses.empty()) return kReady;
  if (sink.next >= sink.statuses.size()) return sink.statuses.back();
  return sink.statuses[sink.next++];
}

}  // namespace

void PowerOnPrinter() { sink = PrinterSink{}; }

PrinterSink& Printer() { return sink; }

void Int17(Regs& r) {
  NoteActivity();
  // Another printer number times out without using up a status answer.
  if (r.dl != 0) {
    r.ah = kPrinterTimeOut;
    return;
  }
  Byte status = NextStatus();
  // Status 0x90 keeps the character; 0xB0 adds out of paper, so it is dropped.
  if (r.ah == bios::kPrintChar && (status & kPrinterNotBusy) && !(status & kPrinterErrorBits)) {
    sink.printed.push_back(static_cast<char>(r.al));
  }
  r.ah = status;
}

}  // namespace pc
