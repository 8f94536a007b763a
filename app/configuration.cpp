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

// Lets the user edit the options on a copy of the option record and then puts the result into
// force. EditConfiguration copies the record into a buffer, RunOptionForm edits it there, and the
// bytes are copied back before the apply steps read them. ApplyEditedBits must run first, because
// the monochrome and line-count steps depend on the values it unpacks. Saving comes last and
// depends on SettingsChanged.
constexpr std::int16_t kTypeRange1 = forms::CodeOf(forms::FieldKind::kWholeFrom1);
constexpr std::int16_t kTypeSwitch = forms::CodeOf(forms::FieldKind::kYesNo);
constexpr std::int16_t kTypeText = forms::CodeOf(forms::FieldKind::kText);
constexpr Word kSensitivityMax = kMaxSensitivity;
constexpr std::size_t kFieldArrayRecords = 28;
constexpr std::size_t kValueBufferSize = 8192;
constexpr Byte kValueColumn = 38;
constexpr Word kHeadingWord = 999;

// The meaning of size depends on the type: the largest value for the sensitivity, the option bit
// for a switch, the greatest length for a name. The item number doubles as the screen row.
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
  // Unpacked first, since the tests below read OptionBits and not the record. The team names are
  // not unpacked here; they stay in the record.
  optionsState.OptionBits = optionsState.OptionRecord[kOptionBitsOffset];
  optionsState.Sensitivity = optionsState.OptionRecord[kSensitivityOffset];
  ui::soundState.SoundOn = ui::TestBit(optionsState.OptionBits, kOptSound);
  // The option bit means counting down, so the flag is its inverse.
  optionsState.CountUp = !ui::TestBit(optionsState.OptionBits, kOptCountDown);
  ui::screenState.UseExtendedLines = ui::TestBit(optionsState.OptionBits, kOptExtendedLines);
  optionsState.ShowTenths = ui::TestBit(optionsState.OptionBits, kOptTenths);
}

// A monochrome adapter keeps the monochrome set whatever the option says.
void ApplyMonochrome() {
  // Remembered so that a palette is loaded only when the setting really changes, not each time the
  // form closes.
  bool wasColor = ui::screenState.ColorPalettesInUse;
  if (ui::TestBit(optionsState.OptionBits, kOptMonochrome)) {
    if (wasColor) SetMonoPalette();
    ui::screenState.ColorPalettesInUse = false;
    return;
  }
  if (!wasColor) {
    if (ui::screenState.ColorDisplay) {
      SetPalette(optionsState.PaletteNumber);
    } else {
      SetMonoPalette();
    }
  }
  ui::screenState.ColorPalettesInUse = true;
}

void ApplyLineCount() {
  // Leaving the extended display needs a plain 80-column mode set before the line count is taken
  // again.
  if (!ui::screenState.UseExtendedLines) {
    pc::con::SetTextMode(ui::screenState.ColorDisplay ? pc::kModeText80Color : pc::kModeText80Gray);
  }
  ui::SetScreenLines();
  ui::CloseWindow();
  DrawMainScreen();
}

void RunOptionForm(std::span<Byte> values) {
  // Only the first seven entries come from OptionTable; the rest keep their defaults, and
  // FieldCount gives the number in use.
  std::vector<forms::FieldDef> fields(kFieldArrayRecords);
  std::copy(OptionTable.begin(), OptionTable.end(), fields.begin());
  std::array<forms::PageDef, forms::kMaxPages + 1> pages{};
  // Pages count from 1, hence the array's extra element and the unused entry 0.
  pages[1] = {"CONFIGURATION OPTIONS", 1, 1, kHeadingWord, 0};
  forms::formState.FieldCount = kOptionFieldCount;
  forms::formState.PageTitles[1] = "Configuration Options";
  forms::formState.PageCount = 1;
  forms::formState.CurrentPage = 1;
  forms::formState.ScreenTotal = 1;
  forms::formState.TopRecord = 1;
  forms::formState.FieldOffset = 0;
  forms::formState.ValueColumn = kValueColumn;
  forms::EditForm(values, fields, pages);
}

}  // namespace

// The four switches share one byte offset and differ only in their bit, so a new switch needs a
// bit of its own.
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
  // Cleared before the form runs, so that the test at the end does not see a change from an
  // earlier visit.
  ui::stringsState.SettingsChanged = false;
  pc::HeapBlock values(kValueBufferSize);
  std::copy(optionsState.OptionRecord.begin(), optionsState.OptionRecord.end(),
            values.bytes.begin());
  // Taken before the form runs, as ApplyEditedBits overwrites OptionBits and the old line setting
  // would be lost.
  bool wasExtended = ui::TestBit(optionsState.OptionBits, kOptExtendedLines);
  RunOptionForm(values.bytes);
  // The buffer is larger than the record, so just the record's own bytes go back.
  std::copy_n(values.bytes.begin(), kOptionRecordSize, optionsState.OptionRecord.begin());
  ApplyEditedBits();
  ApplyMonochrome();
  if (ui::screenState.UseExtendedLines != wasExtended) ApplyLineCount();
  if (ui::stringsState.SettingsChanged) SaveOptions();
}

}  // namespace app
