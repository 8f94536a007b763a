/*
 * Feeds the bytes a terminal would send to ParseInput and compares the events it appends with the
 * expected BIOS keys, replies and shift flags. An InputParser carries unfinished input from one
 * call to the next, so tests of split input keep one parser and one event list through their
 * calls, while table cases start with fresh ones. FlushInput plays the timeout that settles a lone
 * Esc. KeysOf reduces events to keys for the key tables; the shift test folds its events into a
 * flag byte itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/term/input.h"

namespace host::term {
namespace {

using pc::Byte;

// An ascii of 0 goes with a key that has no character, such as Up {0, 0x48}; a scan of 0 goes with
// a character given without a key, such as é {0x82, 0}. An empty list asks that the bytes give no
// key at all.
struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<std::pair<Byte, Byte>> keys;  // ascii, scan
};

// Events of other kinds are dropped here without complaint; Replies and KittyEventsHoldShiftKeys
// check those.
std::vector<std::pair<Byte, Byte>> KeysOf(const std::string& bytes, bool lineFeedIsEnter = false,
                                          bool metaAsAlt = false) {
  InputParser p;
  p.lineFeedIsEnter = lineFeedIsEnter;
  p.metaAsAlt = metaAsAlt;
  std::vector<InputEvent> events;
  ParseInput(p, bytes, events);
  std::vector<std::pair<Byte, Byte>> keys;
  for (const auto& e : events) {
    if (e.kind == EventKind::kKey) keys.emplace_back(e.key.ascii, e.key.scan);
  }
  // Without this check a case expecting no keys would also pass while the parser still held its
  // bytes as an unfinished sequence.
  EXPECT_FALSE(InputPending(p)) << "left pending";
  return keys;
}

TEST(TermInput, SequencesGiveBiosKeys) {
  // The modifier field is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Caps Lock 64. So "15;5~"
  // is F5 with 5 - 1 = 4, Ctrl, and 65 on 'b' is Caps Lock, hence 'B'. After a colon comes the
  // event type: 2 is a repeat, which types again, and 3 a release, which must give no key. "\x1b"
  // stands apart from "A" and "1" because a hex escape takes in the hex digits that follow it.
  const std::vector<KeyCase> cases = {
      {"up", "\x1b[A", {{0, 0x48}}},
      {"down ss3", "\x1bOB", {{0, 0x50}}},
      {"right", "\x1b[C", {{0, 0x4D}}},
      {"left", "\x1b[D", {{0, 0x4B}}},
      {"home", "\x1b[H", {{0, 0x47}}},
      {"end tilde", "\x1b[4~", {{0, 0x4F}}},
      {"home tilde", "\x1b[1~", {{0, 0x47}}},
      {"pgup", "\x1b[5~", {{0, 0x49}}},
      {"pgdn", "\x1b[6~", {{0, 0x51}}},
      {"ins", "\x1b[2~", {{0, 0x52}}},
      {"del", "\x1b[3~", {{0, 0x53}}},
      {"f1 ss3", "\x1bOP", {{0, 0x3B}}},
      {"f4 ss3", "\x1bOS", {{0, 0x3E}}},
      {"f5", "\x1b[15~", {{0, 0x3F}}},
      {"f6", "\x1b[17~", {{0, 0x40}}},
      {"f10", "\x1b[21~", {{0, 0x44}}},
      {"f11", "\x1b[23~", {{0, 0x85}}},
      {"f12", "\x1b[24~", {{0, 0x86}}},
      {"f1 linux console", "\x1b[[A", {{0, 0x3B}}},
      {"f5 linux console", "\x1b[[E", {{0, 0x3F}}},
      {"shift f1", "\x1b[1;2P", {{0, 0x54}}},
      {"ctrl f5", "\x1b[15;5~", {{0, 0x62}}},
      {"alt f10", "\x1b[21;3~", {{0, 0x71}}},
      {"shift f12", "\x1b[24;2~", {{0, 0x88}}},
      {"alt f12", "\x1b[24;3~", {{0, 0x8C}}},
      {"ctrl left", "\x1b[1;5D", {{0, 0x73}}},
      {"ctrl pgup", "\x1b[5;5~", {{0, 0x84}}},
      {"shift up stays up", "\x1b[1;2A", {{0, 0x48}}},
      {"shift tab", "\x1b[Z", {{0, 0x0F}}},
      {"alt x", "\x1bx", {{0, 0x2D}}},
      {"alt shifted a",
       "\x1b"
       "A",
       {{0, 0x1E}}},
      {"alt 1",
       "\x1b"
       "1",
       {{0, 0x78}}},
      {"ctrl c", "\x03", {{3, 0x2E}}},
      {"ctrl h", "\x08", {{8, 0x23}}},
      {"ctrl r", "\x12", {{0x12, 0x13}}},
      {"backspace", "\x7f", {{8, 0x0E}}},
      {"enter", "\r", {{13, 0x1C}}},
      {"line feed is ctrl j", "\n", {{10, 0x24}}},
      {"tab", "\t", {{9, 0x0F}}},
      {"letters", "aA", {{'a', 0x1E}, {'A', 0x1E}}},
      {"punctuation", "-+", {{'-', 0x0C}, {'+', 0x0D}}},
      {"utf-8 to code page", "\xc3\xa9", {{0x82, 0}}},
      {"esc esc", "\x1b\x1b[A", {{27, 0x01}, {0, 0x48}}},
      {"several", "p\x1b[B-", {{'p', 0x19}, {0, 0x50}, {'-', 0x0C}}},
      {"answers are no keys", "\x1b[?15u\x1b[?62;22c", {}},
      {"focus reports are no keys", "\x1b[O\x1b[I", {}},
      // The kitty protocol.
      {"kitty letter", "\x1b[97u", {{'a', 0x1E}}},
      {"kitty modifier field 0 means none", "\x1b[97;0u", {{'a', 0x1E}}},
      {"kitty shifted with alternate", "\x1b[97:65;2u", {{'A', 0x1E}}},
      {"kitty shifted without alternate", "\x1b[49;2u", {{'!', 0x02}}},
      {"kitty caps lock", "\x1b[98;65u", {{'B', 0x30}}},
      {"kitty alt x", "\x1b[120;3u", {{0, 0x2D}}},
      {"kitty ctrl c", "\x1b[99;5u", {{3, 0x2E}}},
      {"kitty enter", "\x1b[13u", {{13, 0x1C}}},
      {"kitty esc", "\x1b[27u", {{27, 0x01}}},
      {"kitty backspace", "\x1b[127u", {{8, 0x0E}}},
      {"kitty shift tab", "\x1b[9;2u", {{0, 0x0F}}},
      {"kitty repeat", "\x1b[97;1:2u", {{'a', 0x1E}}},
      {"kitty release", "\x1b[97;1:3u", {}},
      {"kitty up release", "\x1b[1;1:3A", {}},
      {"kitty f3", "\x1b[13~", {{0, 0x3D}}},
      {"kitty keypad 7", "\x1b[57406u", {{'7', 0x47}}},
      {"kitty keypad enter", "\x1b[57414u", {{13, 0x1C}}},
      {"kitty keypad left", "\x1b[57417u", {{0, 0x4B}}},
      {"kitty shift key is no key", "\x1b[57441;2u", {}},
      {"kitty other special key", "\x1b[57363u", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeysOf(c.bytes), c.keys) << c.name;
  }
}

// The same byte is Ctrl-J, {10, 0x24}, in the table above, where the flag is off.
TEST(TermInput, LineFeedIsEnterForLinePrograms) {
  std::vector<std::pair<Byte, Byte>> enter = {{13, 0x1C}};
  EXPECT_EQ(KeysOf("\n", true), enter);
}

// Stock xterm sends Alt-x as the character 0x80 | 'x' ("ø"): where no text
// is expected that is Alt-X, elsewhere the character it is (é is typed).
TEST(TermInput, EightBitMetaLettersAreAltWhereNoTextIsExpected) {
  // Taking 0x80 from the character leaves the letter: ø U+00F8 gives 0x78 'x', Ø U+00D8 gives 0x58
  // 'X' and é U+00E9 gives 0x69 'i'. Upper and lower case are the same Alt key, which has a scan
  // code and no character. ° U+00B0 would give '0', no letter, so it stays a character.
  const std::pair<Byte, Byte> altX = {0, 0x2D}, altI = {0, 0x17}, eAcute = {0x82, 0};
  EXPECT_EQ(KeysOf("\xc3\xb8", false, true), (std::vector<std::pair<Byte, Byte>>{altX}));
  EXPECT_EQ(KeysOf("\xc3\x98", false, true), (std::vector<std::pair<Byte, Byte>>{altX}));
  EXPECT_EQ(KeysOf("\xc3\xa9", false, true), (std::vector<std::pair<Byte, Byte>>{altI}));
  EXPECT_EQ(KeysOf("\xc3\xa9", false, false), (std::vector<std::pair<Byte, Byte>>{eAcute}));
  EXPECT_TRUE(KeysOf("\xc3\xb8", false, false).empty()) << "no such character in the PC's set";
  // Not letters: as they are.
  EXPECT_EQ(KeysOf("\xc2\xb0", false, true), (std::vector<std::pair<Byte, Byte>>{{0xF8, 0}}));
  EXPECT_EQ(KeysOf("\xe2\x96\x91", false, true).size(), 1u);
}

// Esc may be the key itself or the start of a sequence, so the parser holds it without an event
// until more bytes or FlushInput decide.
TEST(TermInput, LoneEscWaitsForTheTimeout) {
  InputParser p;
  std::vector<InputEvent> events;
  ParseInput(p, "\x1b", events);
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(InputPending(p));
  FlushInput(p, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key.ascii, 27);
  EXPECT_EQ(events[0].key.scan, 0x01);
  EXPECT_FALSE(InputPending(p));
}

TEST(TermInput, SequenceSplitAcrossReads) {
  InputParser p;
  std::vector<InputEvent> events;
  ParseInput(p, "\x1b[2", events);
  ParseInput(p, "4~", events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key.scan, 0x86);
  // The first byte of a UTF-8 pair must wait for the second, just as a cut escape sequence does.
  ParseInput(p, "\xc3", events);
  ParseInput(p, "\xa9", events);
  // F12 from the first half is still in the list, since ParseInput appends; é is the second event.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].key.ascii, 0x82);
}

// The sequence has no final byte. 202 bytes go in, and fewer than 100 held shows that the parser
// gives up instead of growing with its input.
TEST(TermInput, EndlessSequenceIsDropped) {
  InputParser p;
  std::vector<InputEvent> events;
  ParseInput(p, "\x1b[" + std::string(200, '1'), events);
  EXPECT_LT(p.pending.size(), 100u);
}

// Pasted text: each character a key marked pasted, whatever it would
// mean typed; the paste is taken in any split of its bytes.
TEST(TermInput, BracketedPasteTypesItsText) {
  // The event's pasted flag decides between typed and after. A key without a character adds a NUL
  // to after, which is why the case with Up and 'y' builds its string with a length of 2.
  struct PasteCase {
    const char* name;
    std::string bytes;
    std::string typed;  // the keys' ASCII bytes; Enter is \r, Tab \t
    std::string after;  // keys after the paste (not pasted)
  };
  // "\r\n" makes one Enter, not two. In the controls case the Esc goes but "[A" stays, because a
  // sequence inside a paste is not decoded as a key: what follows the Esc is plain text.
  const std::vector<PasteCase> cases = {
      {"plain", "\x1b[200~Springfield Wildcats\x1b[201~", "Springfield Wildcats", ""},
      {"line ends", "\x1b[200~a\r\nb\nc\rd\x1b[201~", "a\rb\rc\rd", ""},
      {"tab kept, controls and escapes dropped", "\x1b[200~a\tb\x01\x1b[Ac\x7f\x1b[201~", "a\tb[Ac",
       ""},
      {"code page 437", "\x1b[200~\xc3\xa9\x1b[201~", "\x82", ""},
      {"keys after it", "\x1b[200~x\x1b[201~\x1b[Ay", "x", std::string("\0y", 2)},
      {"empty", "\x1b[200~\x1b[201~q", "", "q"},
  };
  for (const auto& c : cases) {
    // Both ends are included, so there one call gets an empty string. Between them cuts fall
    // inside the paste marks, inside é and between \r and \n, where the two must still make one
    // Enter.
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      InputParser p;
      std::vector<InputEvent> events;
      ParseInput(p, c.bytes.substr(0, split), events);
      ParseInput(p, c.bytes.substr(split), events);
      std::string typed, after;
      for (const auto& e : events) {
        if (e.kind == EventKind::kKey) (e.pasted ? typed : after) += static_cast<char>(e.key.ascii);
      }
      EXPECT_EQ(typed, c.typed) << c.name << " split at " << split;
      EXPECT_EQ(after, c.after) << c.name << " split at " << split;
      EXPECT_FALSE(InputPending(p)) << c.name << " split at " << split;
    }
  }
}

TEST(TermInput, APasteWaitsForItsEndAcrossTheEscapeTimeout) {
  InputParser p;
  std::vector<InputEvent> events;
  ParseInput(p, "\x1b[200~ab\x1b[20", events);
  FlushInput(p, events);  // no Esc, no Alt: the end mark is on its way
  ParseInput(p, "1~", events);
  // Just 'a' and 'b': had the flush turned the held "\x1b[20" into keys or text, there would be
  // more events here.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[1].pasted);
  EXPECT_EQ(events[1].key.ascii, 'b');
  EXPECT_FALSE(InputPending(p));
}

// The key table asks only that these answers give no keys; here they must come out as events of
// their own kinds, in the order of the bytes.
TEST(TermInput, Replies) {
  InputParser p;
  std::vector<InputEvent> events;
  ParseInput(p, "\x1b[?15u\x1b[?62;22c\x1b[O", events);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, EventKind::kKittyReply);
  EXPECT_EQ(events[1].kind, EventKind::kDeviceReply);
  EXPECT_EQ(events[2].kind, EventKind::kFocusLost);
}

struct ShiftCase {
  const char* name;
  Byte before;
  std::string bytes;
  Byte after;
};

TEST(TermInput, KittyEventsHoldShiftKeys) {
  // Flags come from a modifier key's own event and from the modifier field of other keys. The
  // key's own event wins: releasing Ctrl with field 6, which is 1 + Shift + Ctrl, still clears
  // Ctrl. A field of 193 is 1 + 64 + 128, Caps Lock and Num Lock. "\x1b[1;2A" gives no hold, since
  // a terminal sending old-style sequences reports no release to end it.
  const std::vector<ShiftCase> cases = {
      {"left press", 0, "\x1b[57441;2u", pc::kShiftLeft},
      {"right press", 0, "\x1b[57447;2u", pc::kShiftRight},
      {"left release", pc::kShiftLeft, "\x1b[57441;1:3u", 0},
      {"right release keeps left", pc::kShiftLeft | pc::kShiftRight, "\x1b[57447;2:3u",
       pc::kShiftLeft},
      {"both", 0, "\x1b[57441;2u\x1b[57447;2u", pc::kShiftLeft | pc::kShiftRight},
      {"left repeat stays held", pc::kShiftLeft, "\x1b[57441;2:2u", pc::kShiftLeft},
      {"ctrl then left", 0, "\x1b[57442;5u\x1b[57441;6u", pc::kShiftCtrl | pc::kShiftLeft},
      {"ctrl release", pc::kShiftCtrl | pc::kShiftLeft, "\x1b[57448;6:3u", pc::kShiftLeft},
      {"alt press", 0, "\x1b[57443;3u", pc::kShiftAlt},
      {"key without shift clears a lost hold", pc::kShiftLeft, "\x1b[97u", 0},
      {"key with shift keeps it", pc::kShiftRight, "\x1b[97:65;2u", pc::kShiftRight},
      {"key with ctrl", 0, "\x1b[97;5u", pc::kShiftCtrl},
      {"lock states from modifiers", 0, "\x1b[97;193u", pc::kShiftCapsLock | pc::kShiftNumLock},
      {"legacy modifiers are no hold", 0, "\x1b[1;2A\x1b[1;5C", 0},
      {"insert state untouched", pc::kShiftInsert, "\x1b[57441;2u",
       pc::kShiftInsert | pc::kShiftLeft},
  };
  for (const auto& c : cases) {
    InputParser p;
    std::vector<InputEvent> events;
    ParseInput(p, c.bytes, events);
    Byte state = c.before;
    for (const auto& e : events) {
      if (e.kind != EventKind::kShift) continue;
      // The mask names the flags an event speaks for and bits gives their new state; the rest stay
      // as they were. That is how the Insert state outlives a left Shift press.
      state = static_cast<Byte>((state & ~e.mask) | (e.bits & e.mask));
    }
    EXPECT_EQ(state, c.after) << c.name;
  }
}

}  // namespace
}  // namespace host::term
