// Field definitions and the field types: the 56-byte FieldDef record and
// EditField, which runs the handler of a record's type.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/types.h"

namespace forms {

using pc::Byte;
using pc::Word;

inline constexpr std::size_t kFieldDefSize = 56;
inline constexpr std::size_t kMaxLabel = 40;

// FieldDef Flags bits.
inline constexpr Byte kFieldStarred = 1 << 0;   // marker "*" instead of a space
inline constexpr Byte kFieldReadOnly = 1 << 1;

// ItemNumber values with their own prefix.
inline constexpr Word kItemNoPrefix = 0;
inline constexpr Word kItemNoPrefixToo = 998;
inline constexpr Word kItemIndented = 999;

struct FieldDef {
  Word ItemNumber = 0;
  std::string Label;       // at most 40 characters
  Word ValueOffset = 0;
  std::int16_t FieldType = 0;
  Word Size = 0;
  std::int16_t Page = 0;   // from 1; 0 ends the array
  std::int16_t Row = 0;    // from 1 within the page
  std::int16_t HelpTopic = 0;
  Byte Flags = 0;
  bool operator==(const FieldDef&) const = default;
};

// The record from its 56 bytes, and back (little-endian, byte by byte). A
// label length byte over 40 reads as 40 characters.
FieldDef ReadFieldDef(std::span<const Byte, kFieldDefSize> bytes);
void WriteFieldDef(const FieldDef& def, std::span<Byte, kFieldDefSize> bytes);

enum class FieldMode { kShow, kEdit };

// Runs the handler of fields[index - 1]'s type on the value buffer: show
// loads and draws; edit also edits and stores. Records, sizes and offsets
// that do not fit the buffer are shown as far as sound and never edited.
void EditField(std::span<Byte> values, std::span<const FieldDef> fields, Word index,
               FieldMode mode);

// The hint of the current field on the form's bottom bar.
void ShowFieldHint(std::string_view text);
// False (after the "Read-Only Field" hint and one key) for a read-only
// current record.
bool FieldEditable();

}  // namespace forms
