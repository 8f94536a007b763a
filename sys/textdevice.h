// Text-output devices: a file variable whose input/output is done by
// handlers. Writes fill a 128-character buffer; the in/out handler empties a
// full buffer, the flush handler runs after each write, the close handler at
// close.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "pc/types.h"

namespace sys {

using pc::Byte;
using pc::Word;

inline constexpr std::size_t kDeviceBufferSize = 128;

enum class DeviceState : Byte { kClosed, kOutput };

struct TextDevice;
// Returns 0 or an error code.
using DeviceHandler = Word (*)(TextDevice&);

struct TextDevice {
  DeviceState state = DeviceState::kClosed;
  std::string name;
  std::array<char, kDeviceBufferSize> buffer{};
  std::size_t bufferEnd = 0;  // characters waiting in buffer
  DeviceHandler openFunc = nullptr;
  DeviceHandler inOutFunc = nullptr;
  DeviceHandler flushFunc = nullptr;
  DeviceHandler closeFunc = nullptr;
  bool operator==(const TextDevice&) const = default;
};

// Opens for output through the open handler (a closed device is closed
// first).
Word OpenDevice(TextDevice& d);
// Writes s (and CR LF for WriteDeviceLine), then flushes.
Word WriteDevice(TextDevice& d, std::string_view s);
Word WriteDeviceLine(TextDevice& d, std::string_view s = {});
Word CloseDevice(TextDevice& d);

}  // namespace sys
