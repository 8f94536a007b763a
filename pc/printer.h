// Printer port 1 through the BIOS printer service.
#pragma once
#include <string>
#include <vector>

#include "pc/regs.h"
#include "pc/types.h"

namespace pc {

inline constexpr Byte kPrinterTimeOut = 0x01;
inline constexpr Byte kPrinterIoError = 0x08;
inline constexpr Byte kPrinterSelected = 0x10;
inline constexpr Byte kPrinterOutOfPaper = 0x20;
inline constexpr Byte kPrinterNotBusy = 0x80;

// What stands behind the port. By default a ready printer that drops output.
struct PrinterSink {
  // Status answers, one per status or print request, in turn; when used up
  // the last one stays. Empty: always ready (not busy, selected).
  std::vector<Byte> statuses;
  std::size_t next = 0;  // index of the next status answer
  std::string printed;   // characters accepted
};
PrinterSink& Printer();

namespace bios {
inline constexpr Byte kPrintChar = 0x00;
inline constexpr Byte kPrinterStatus = 0x02;
}  // namespace bios

// Printer services for printer DL (only 0 exists): AH 00h print AL, 02h
// status; AH returns the status byte.
void Int17(Regs& r);

}  // namespace pc
