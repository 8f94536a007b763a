// The BIOS keyboard: type-ahead buffer, shift-state byte, services 00h-02h.
#pragma once
#include "pc/regs.h"
#include "pc/types.h"

namespace pc {

// Shift-state byte bits.
inline constexpr Byte kShiftRight = 0x01;
inline constexpr Byte kShiftLeft = 0x02;
inline constexpr Byte kShiftCtrl = 0x04;
inline constexpr Byte kShiftAlt = 0x08;
inline constexpr Byte kShiftScrollLock = 0x10;
inline constexpr Byte kShiftNumLock = 0x20;
inline constexpr Byte kShiftCapsLock = 0x40;
inline constexpr Byte kShiftInsert = 0x80;

inline constexpr int kKeyBufferSize = 15;

struct KeyStroke {
  Byte ascii = 0;
  Byte scan = 0;
};

// Host side: queue a keystroke (false when the buffer is full: dropped).
bool PushKey(KeyStroke key);
int QueuedKeys();
void SetShiftState(Byte state);
Byte ShiftState();

namespace bios {
inline constexpr Byte kReadKey = 0x00;
inline constexpr Byte kCheckKey = 0x01;
inline constexpr Byte kShiftFlags = 0x02;
}  // namespace bios

// The program says that nothing it does depends on time until the next
// input (a key, a change of the shift state): the next check-key poll that
// finds nothing new waits for input alone, not for the next clock tick.
// Holds for that one poll.
void TimelessUntilInput();

// Keyboard services: AH 00h blocks until a key (AL ascii, AH scan);
// 01h sets zero when none waits, else AL/AH of the next key; 02h AL = shift.
void Int16(Regs& r);

}  // namespace pc
