/*
 * Drives the emulated keyboard from both ends: PushKey and SetShiftState put input in, and Int16
 * services read it back. Each test calls PowerOn first because the machine is reached through free
 * functions and shares its state.
 */
#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

TEST(KeyboardTest, BufferHoldsFifteenKeysInOrder) {
  pc::PowerOn({});
  for (int i = 0; i < pc::kKeyBufferSize; ++i) {
    EXPECT_TRUE(pc::PushKey({static_cast<pc::Byte>('a' + i), static_cast<pc::Byte>(i)}));
  }
  EXPECT_FALSE(pc::PushKey({'z', 0x2C})) << "the sixteenth key is dropped";
  EXPECT_EQ(pc::QueuedKeys(), pc::kKeyBufferSize);
  for (int i = 0; i < pc::kKeyBufferSize; ++i) {
    pc::Regs r;
    // Checking must leave the key queued: at i = 2 the check and the read after it both give 'c'.
    r.ah = pc::bios::kCheckKey;
    pc::Int16(r);
    ASSERT_FALSE(r.zero);
    EXPECT_EQ(r.al, 'a' + i);
    r.ah = pc::bios::kReadKey;
    pc::Int16(r);
    EXPECT_EQ(r.al, 'a' + i);
    EXPECT_EQ(r.ah, i);
  }
  pc::Regs r;
  r.ah = pc::bios::kCheckKey;
  pc::Int16(r);
  EXPECT_TRUE(r.zero);
  EXPECT_TRUE(pc::PushKey({'x', 0x2D})) << "room again after reading";
}

TEST(KeyboardTest, ShiftFlagsService) {
  pc::PowerOn({});
  pc::SetShiftState(pc::kShiftLeft | pc::kShiftCapsLock);
  pc::Regs r;
  r.ah = pc::bios::kShiftFlags;
  pc::Int16(r);
  EXPECT_EQ(r.al, pc::kShiftLeft | pc::kShiftCapsLock);
}

}  // namespace
