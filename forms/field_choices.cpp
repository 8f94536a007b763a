// Choices cycled with Space: the yes/no switch (8), dialling patterns (36)
// and routing (48).
#include <array>
#include <cctype>
#include <string>

#include "forms/editor.h"
#include "forms/field_types.h"
#include "forms/form.h"
#include "ui/message.h"
#include "ui/strings.h"

namespace forms::field {
namespace {

using Choices = std::array<std::string, 5>;

// Shows a few bits of a value byte as one of a fixed set of texts and lets the user cycle through
// them. Each handler turns the bits into an index, gives it to EditChoice, and puts the chosen
// text in the shared FieldText. Storing works back from that text, not from the index, so the
// display lists and the lists searched on storing must agree.
constexpr char kToggleHint[] = "Press <Space> to Toggle";
constexpr Byte kNo = 0, kYes = 1;
const Choices kYesNo{"NO ", "YES", "", "", ""};

const Choices kPatternChoices{"7 Digits   ", "1+7 Digits ", "10 Digits  ", "1+10 Digits", ""};
// Entry by entry these must equal the choices above after lowercasing and trimming: "1+7 Digits "
// becomes "1+7 digits", index 1, which is the byte stored.
constexpr std::array<const char*, 4> kPatterns{"7 digits", "1+7 digits", "10 digits",
                                               "1+10 digits"};
constexpr char kInvalidPattern[] = "Invalid    ";

constexpr Byte kRoutingMask = 0x03;
const Choices kRoutingChoices{"LEC  (0)", "OSP  (1)", "PAOF (2)", "", ""};
// One name more than the editor offers: a stored 3 can be shown and stored back, though it is not
// among the choices.
constexpr std::array<const char*, 4> kRoutings{"LEC  (0)", "OSP  (1)", "PAOF (2)", "PAOF (3)"};
constexpr char kInvalidRouting[] = "Invalid ";

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Index of text in names, or names.size() when it is none of them.
std::size_t IndexOf(std::string_view text, const std::array<const char*, 4>& names) {
  std::size_t i = 0;
  while (i < names.size() && text != names[i]) ++i;
  return i;
}

}  // namespace

void YesNo(Field& f) {
  // For this type size is a bit number, not a length.
  const Byte bit = static_cast<Byte>(f.size);
  if (Loading()) SetFieldText(kYesNo[ui::TestBit(f.Get(0), bit) ? kYes : kNo]);
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint(kToggleHint);
    Byte index = ui::TestBit(f.Get(0), bit) ? kYes : kNo;
    EditChoice(index, kYesNo, formState.FieldColumn, formState.FieldRow, true, true);
    SetFieldText(kYesNo[index == kYes ? kYes : kNo]);
  }
  if (Storing()) {
    Byte b = f.Get(0);
    // Only NO clears the bit; other text sets it. With bit 2, clearing turns 0x07 into 0x03 and
    // leaves the neighbouring bits alone.
    if (ui::Trim(fieldState.FieldText) == "NO") {
      b = static_cast<Byte>(b & ~(1u << bit));
    } else {
      ui::SetBit(b, bit);
    }
    f.Set(0, b);
  }
}

void DialPattern(Field& f) {
  const Byte v = f.Get(0);
  // Values of 4 and up have no pattern and show as invalid.
  if (Loading()) SetFieldText(v < kPatterns.size() ? Lower(kPatternChoices[v]) : kInvalidPattern);
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint(kToggleHint);
    Byte index = v;
    EditChoice(index, kPatternChoices, formState.FieldColumn, formState.FieldRow, true, true);
    SetFieldText(index < kPatternChoices.size() ? Lower(kPatternChoices[index]) : "");
  }
  if (Storing()) {
    const std::size_t pattern = IndexOf(ui::Trim(fieldState.FieldText), kPatterns);
    if (pattern < kPatterns.size()) {
      f.Set(0, static_cast<Byte>(pattern));
    } else {
      // The byte keeps its old value when the text matches no pattern.
      ui::MessageBox("Unknown dialing pattern");
    }
  }
}

void Routing(Field& f) {
  const Byte shift = static_cast<Byte>(f.size);
  // Size is the position of a two-bit group: 0xE4 with size 4 gives 0xE, masked to 2, "PAOF (2)".
  const Byte v = static_cast<Byte>((f.Get(0) >> shift) & kRoutingMask);
  if (Loading()) SetFieldText(kRoutings[v]);
  if (Drawing()) DrawText(fieldState.FieldText);
  if (Editing()) {
    ShowFieldHint("Press <Space> to Select Routing");
    Byte index = v;
    EditChoice(index, kRoutingChoices, formState.FieldColumn, formState.FieldRow, true, true);
    SetFieldText(index < kRoutings.size() ? kRoutings[index] : kInvalidRouting);
  }
  if (Storing()) {
    const std::size_t routing = IndexOf(fieldState.FieldText, kRoutings);
    if (routing < kRoutings.size()) {
      const Byte mask = static_cast<Byte>(kRoutingMask << shift);
      // Replaces just those two bits: storing routing 1 at shift 4 clears 0x30 from 0xE4, giving
      // 0xC4, then adds 0x10 for 0xD4.
      f.Set(0, static_cast<Byte>((f.Get(0) & ~mask) | (routing << shift)));
    } else {
      ui::MessageBox("Unknown Routing");
    }
  }
}

}  // namespace forms::field
