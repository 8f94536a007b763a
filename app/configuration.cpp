// The configuration screen: builds the form, edits a copy of the option
// record through the form engine, then applies and saves the result.
#include "app/configuration.h"

#include <algorithm>
#include <vector>

#include "app/options.h"
#include "app/palette.h"
#include "app/program.h"
#include "forms/form.h"
#include "pc/console.h"
#include "pc/program.h"
#include "pc/video.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace app {
namespace {

using pc::Word;

constexpr std::int16_t kTypeRange1 = 34;   // a number 1 to Size in one byte
constexpr std::int16_t kTypeSwitch = 8;    // bit Size of a byte, YES or NO
constexpr std::int16_t kTypeText = 22;     // a length byte and Size characters
constexpr Word kSensitivityMax = kMaxSensitivity;
constexpr std::size_t kFieldArrayRecords = 28;
constexpr std::size_t kValueBufferSize = 8192;
constexpr Byte kValueColumn = 38;
constexpr Word kHeadingWord = 999;

forms::FieldDef OptionRow(Word item, const char* label, std::size_t offset, std::int16_t type,
                    Word size, std::int16_t help) {
  forms::FieldDef f;
  f.ItemNumber = item;
  f.Label = label;
  f.ValueOffset = static_cast<Word>(offset);
  f.FieldType = type;
  f.Size = size;
  f.Page = 1;
  f.Row = static_cast<std::int16_t>(item);
  f.HelpTopic = help;
  return f;
}

// The form edits a copy of the record; these come back into force after it.
void ApplyEditedBits() {
  OptionBits = OptionRecord[kOptionBitsOffset];
  Sensitivity = OptionRecord[kSensitivityOffset];
  SoundOn = ui::TestBit(OptionBits, kOptSound);
  CountUp = !ui::TestBit(OptionBits, kOptCountDown);
  UseExtendedLines = ui::TestBit(OptionBits, kOptExtendedLines);
  ShowTenths = ui::TestBit(OptionBits, kOptTenths);
}

// A monochrome adapter keeps the monochrome set whatever the option says.
void ApplyMonochrome() {
  bool wasColor = ColorPalettesInUse;
  if (ui::TestBit(OptionBits, kOptMonochrome)) {
    if (wasColor) SetMonoPalette();
    ColorPalettesInUse = false;
    return;
  }
  if (!wasColor) {
    if (ui::ColorDisplay) {
      SetPalette(PaletteNumber);
    } else {
      SetMonoPalette();
    }
  }
  ColorPalettesInUse = true;
}

void ApplyLineCount() {
  if (!UseExtendedLines) {
    pc::con::SetTextMode(ui::ColorDisplay ? pc::kModeText80Color : pc::kModeText80Gray);
  }
  ui::SetScreenLines();
  ui::CloseWindow();
  DrawMainScreen();
}

void RunOptionForm(std::span<Byte> values) {
  std::vector<forms::FieldDef> fields(kFieldArrayRecords);
  std::copy(OptionTable.begin(), OptionTable.end(), fields.begin());
  std::array<forms::PageDef, forms::kMaxPages + 1> pages{};
  pages[1] = {"CONFIGURATION OPTIONS", 1, 1, kHeadingWord, 0};
  forms::FieldCount = kOptionFieldCount;
  forms::PageTable = pages;
  forms::PageTitles[1] = "Configuration Options";
  forms::PageCount = 1;
  forms::CurrentPage = 1;
  forms::ScreenTotal = 1;
  forms::TopRecord = 1;
  forms::FieldOffset = 0;
  forms::ValueColumn = kValueColumn;
  forms::EditForm(values, fields);
  // The page table goes with this screen.
  forms::PageTable = {};
}

}  // namespace

const std::array<forms::FieldDef, kOptionFieldCount> OptionTable = {
    OptionRow(1, "Scoring Sensitivity", kSensitivityOffset, kTypeRange1, kSensitivityMax, 43),
    OptionRow(2, "Decrement Clock", kOptionBitsOffset, kTypeSwitch, kOptCountDown, 44),
    OptionRow(3, "Use Monochrome Display", kOptionBitsOffset, kTypeSwitch, kOptMonochrome, 45),
    OptionRow(4, "Use 43/50 Line Display", kOptionBitsOffset, kTypeSwitch, kOptExtendedLines, 47),
    OptionRow(5, "Use Millisecond", kOptionBitsOffset, kTypeSwitch, kOptTenths, 42),
    OptionRow(6, "Visitor Team Name", kVisitorNameOffset, kTypeText, kTeamNameMax, 46),
    OptionRow(7, "Home Team Name", kHomeNameOffset, kTypeText, kTeamNameMax, 48),
};

void EditConfiguration() {
  ui::SettingsChanged = false;
  pc::HeapBlock values(kValueBufferSize);
  std::copy(OptionRecord.begin(), OptionRecord.end(), values.bytes.begin());
  bool wasExtended = ui::TestBit(OptionBits, kOptExtendedLines);
  RunOptionForm(values.bytes);
  std::copy_n(values.bytes.begin(), kOptionRecordSize, OptionRecord.begin());
  ApplyEditedBits();
  ApplyMonochrome();
  if (UseExtendedLines != wasExtended) ApplyLineCount();
  if (ui::SettingsChanged) SaveOptions();
}

}  // namespace app
