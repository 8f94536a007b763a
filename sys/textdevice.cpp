// Buffering and handler calls of text-output devices.
#include "sys/textdevice.h"

#include "sys/ioerror.h"

namespace sys {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

Word Call(DeviceHandler h, TextDevice& d) { return h ? h(d) : 0; }

Word Put(TextDevice& d, std::string_view s) {
  for (char c : s) {
    d.buffer[d.bufferEnd++] = c;
    if (d.bufferEnd < d.buffer.size()) continue;
    Word e = Call(d.inOutFunc, d);
    // A handler that left the buffer full, failed or not, loses what it
    // kept: the next character must have room.
    if (d.bufferEnd >= d.buffer.size()) d.bufferEnd = 0;
    if (e) return e;
  }
  return 0;
}

Word Write(TextDevice& d, std::string_view s, bool line) {
  if (d.state != DeviceState::kOutput) {
    return d.state == DeviceState::kClosed ? kFileNotOpen : kFileNotOpenForOutput;
  }
  if (Word e = Put(d, s)) return e;
  if (line) {
    if (Word e = Put(d, kLineEnd)) return e;
  }
  return Call(d.flushFunc, d);
}

}  // namespace

Word OpenDevice(TextDevice& d) {
  if (d.state != DeviceState::kClosed) CloseDevice(d);
  d.state = DeviceState::kOutput;
  d.bufferEnd = 0;
  Word e = Call(d.openFunc, d);
  if (e) d.state = DeviceState::kClosed;
  return e;
}

Word WriteDevice(TextDevice& d, std::string_view s) { return Write(d, s, false); }

Word WriteDeviceLine(TextDevice& d, std::string_view s) { return Write(d, s, true); }

Word CloseDevice(TextDevice& d) {
  if (d.state == DeviceState::kClosed) return kFileNotOpen;
  Word e = Call(d.closeFunc, d);
  d.state = DeviceState::kClosed;
  return e;
}

}  // namespace sys
