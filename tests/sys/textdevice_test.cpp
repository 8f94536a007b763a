#include "sys/textdevice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sys::TextDevice;
using sys::Word;

constexpr Word kHandlerFault = 160;

// An in/out handler that reports a fault and leaves the full buffer as it is.
Word FailKeepingBuffer(TextDevice&) { return kHandlerFault; }

Word OpenFailing(TextDevice& d) {
  d.inOutFunc = &FailKeepingBuffer;
  return 0;
}

TEST(TextDeviceTest, AFailedInOutHandlerLeavesRoomForTheNextWrite) {
  TextDevice d;
  d.openFunc = &OpenFailing;
  ASSERT_EQ(sys::OpenDevice(d), 0);
  EXPECT_EQ(sys::WriteDevice(d, std::string(sys::kDeviceBufferSize, 'a')), kHandlerFault);
  EXPECT_EQ(sys::WriteDevice(d, "x"), 0);
  ASSERT_EQ(d.bufferEnd, 1u);
  EXPECT_EQ(d.buffer[0], 'x');
}

}  // namespace
