// The option file: a 256-byte record read once from "Tovik.OPT" in the
// current directory, the settings derived from it, and writing it back.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/option_record.h"
#include "pc/types.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace app {

using pc::Byte;

struct OptionsState {
  // Image of the file; the configuration screen edits it in place.
  OptionBytes OptionRecord{};
  // "Tovik.OPT" once the file was found; empty otherwise.
  std::string OptionFileName;
  // The file has been read into OptionRecord.
  bool OptionsLoaded = false;

  // Settings taken from the record. SoundOn, ColorPalettesInUse and
  // UseExtendedLines live with the sound and screen modules.
  Byte OptionBits = 0;
  Byte PaletteNumber = 0;
  Byte Sensitivity = 0;
  // The game clock counts up (not bit 5); set by ApplyOptions.
  bool CountUp = true;
  // The tenths figure is shown and counted (bit 6).
  bool ShowTenths = false;
  bool operator==(const OptionsState&) const = default;
};
extern OptionsState optionsState;

// "Tovik.OPT": the file's name, in the current directory.
std::string OptionName();

// Reads the file once: "No option file" when it is missing, "Error opening
// option file" when it cannot be opened (it is tried again next time); a
// short file leaves the rest of the record zero.
void ReadOptionFile();
// Byte 3 of the record, reading the file first if needed.
Byte StoredOptionBits();
// Team names from the record, without NUL, tab and blank at either end.
std::string VisitorTeamName();
std::string HomeTeamName();
// Copies the record into the settings above (no range checks).
void LoadOptions();
// Puts OptionBits and PaletteNumber into the record and writes it back.
// The old file is replaced only by a complete new one; on failure it stays
// and the operator is told.
void SaveOptions();

}  // namespace app
