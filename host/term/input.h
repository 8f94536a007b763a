// Terminal input: byte strings to PC keystrokes and shift-state changes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/common/keys.h"
#include "pc/keyboard.h"

namespace host::term {

enum class EventKind : unsigned char {
  kKey,          // a keystroke for the BIOS buffer
  kShift,        // shift-state bits in mask now equal those of bits
  kKittyReply,   // the terminal answered the keyboard-protocol query
  kDeviceReply,  // the terminal answered the device-attributes query
  kFocusLost,    // the terminal lost the focus: held keys are unknown
};

struct InputEvent {
  EventKind kind = EventKind::kKey;
  pc::KeyStroke key;
  pc::Byte mask = 0;
  pc::Byte bits = 0;
  bool pasted = false;  // a key of pasted text
};

// Protocol numbers of the kitty keyboard protocol.
namespace kitty {
inline constexpr int kDisambiguate = 1;
inline constexpr int kEventTypes = 2;
inline constexpr int kAlternateKeys = 4;
inline constexpr int kAllKeysAsEscapes = 8;
}  // namespace kitty

struct InputParser {
  std::string pending;            // an escape sequence not yet complete
  bool lineFeedIsEnter = false;   // line programs: a piped "\n" ends a line
  AltCode altCode;                // Alt with keypad digits (kitty key events)
  bool inPaste = false;           // inside a bracketed paste
  bool pasteAfterReturn = false;  // the pasted text's last character was CR
  // An 8-bit meta character (a letter with its top bit set, as a terminal
  // may send Alt with a letter) is read as Alt with that letter: where the
  // program expects no text.
  bool metaAsAlt = false;
};

// Parses bytes, appending complete events. An unfinished escape sequence
// stays pending until more bytes come or FlushInput. The text of a
// bracketed paste (ESC [ 200 ~ ... ESC [ 201 ~) comes as keys marked
// pasted: its characters, CR, LF or CR LF as Enter, tabs as Tab; other
// control characters are dropped.
void ParseInput(InputParser& parser, std::string_view bytes, std::vector<InputEvent>& out);
// Ends a pending sequence after the escape timeout: a lone ESC is the Esc
// key, ESC and a letter Alt with it. Inside a paste nothing ends.
void FlushInput(InputParser& parser, std::vector<InputEvent>& out);
inline bool InputPending(const InputParser& parser) { return !parser.pending.empty(); }

}  // namespace host::term
