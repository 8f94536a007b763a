// Keys of a US keyboard as the BIOS delivers them (ASCII byte, scan code).
#pragma once
#include <optional>
#include <string_view>

#include "pc/keyboard.h"

namespace host {

// Scan codes of the keys that have no ASCII form of their own.
inline constexpr pc::Byte kScanEsc = 0x01;
inline constexpr pc::Byte kScanBackspace = 0x0E;
inline constexpr pc::Byte kScanTab = 0x0F;
inline constexpr pc::Byte kScanEnter = 0x1C;
inline constexpr pc::Byte kScanSpace = 0x39;
inline constexpr pc::Byte kScanF1 = 0x3B;  // F1-F10 follow in order
inline constexpr pc::Byte kScanF11 = 0x85;
inline constexpr pc::Byte kScanF12 = 0x86;
inline constexpr pc::Byte kScanHome = 0x47;
inline constexpr pc::Byte kScanUp = 0x48;
inline constexpr pc::Byte kScanPgUp = 0x49;
inline constexpr pc::Byte kScanLeft = 0x4B;
inline constexpr pc::Byte kScanRight = 0x4D;
inline constexpr pc::Byte kScanEnd = 0x4F;
inline constexpr pc::Byte kScanDown = 0x50;
inline constexpr pc::Byte kScanPgDn = 0x51;
inline constexpr pc::Byte kScanIns = 0x52;
inline constexpr pc::Byte kScanDel = 0x53;

// First scan codes of the F1-F10 blocks with Shift, Ctrl and Alt.
inline constexpr pc::Byte kScanShiftF1 = 0x54;
inline constexpr pc::Byte kScanCtrlF1 = 0x5E;
inline constexpr pc::Byte kScanAltF1 = 0x68;
// Alt with the top row: Alt-1 .. Alt-0, Alt--, Alt-= follow in order.
inline constexpr pc::Byte kScanAlt1 = 0x78;

// Keypad keys.
inline constexpr pc::Byte kScanKeypadSlash = 0x35;
inline constexpr pc::Byte kScanKeypadStar = 0x37;
inline constexpr pc::Byte kScanKeypadMinus = 0x4A;
inline constexpr pc::Byte kScanKeypad5 = 0x4C;
inline constexpr pc::Byte kScanKeypadPlus = 0x4E;

// ASCII bytes of the control keys.
inline constexpr pc::Byte kAsciiBackspace = 8;
inline constexpr pc::Byte kAsciiTab = 9;
inline constexpr pc::Byte kAsciiLineFeed = 10;
inline constexpr pc::Byte kAsciiEnter = 13;
inline constexpr pc::Byte kAsciiEsc = 27;
inline constexpr pc::Byte kAsciiDel = 0x7F;

// A printable ASCII character (0x20-0x7E) typed on a US keyboard.
std::optional<pc::KeyStroke> KeyForChar(char ch);
// Ctrl or Alt with a letter (either case).
std::optional<pc::KeyStroke> CtrlLetter(char letter);
std::optional<pc::KeyStroke> AltLetter(char letter);
// A key by name: one printable character, or Enter Esc Tab ShiftTab
// Backspace Space Ins Del Home End PgUp PgDn Up Down Left Right F1..F10
// Ctrl-A..Ctrl-Z Alt-A..Alt-Z.
std::optional<pc::KeyStroke> KeyByName(std::string_view name);
// The extended key F1..F10 (n = 1..10).
pc::KeyStroke FunctionKey(int n);

}  // namespace host
