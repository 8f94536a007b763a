// Reading the option file into its record and the settings derived from it.
#include "app/options.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "pc/state.h"
#include "sys/fileops.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/strings.h"

namespace app {

// Loads the option file into a fixed record and derives the settings and team names from it.
// TeamName and StoredOptionBits start the read themselves while OptionsLoaded is off, so the first
// request brings the file in and later ones use the record in memory. After a failure the record
// is all zeros and the next request tries again, message included.
OptionsState optionsState;

namespace {
pc::StateRecord<OptionsState> record{"app/options", optionsState};

constexpr std::string_view kNoOptionFile = "No option file";
constexpr std::string_view kOpenFailed = "Error opening option file";
// Records of one byte make the record count a byte count, as ReadRecord needs.
constexpr pc::Word kByteRecords = 1;

// Reads as much of the record as the file holds; false on a read failure.
bool ReadRecord(sys::FileVar& file) {
  std::uint32_t size = 0;
  if (sys::RecordCount(file, size) != pc::dos::kOk) return false;
  // A longer file is cut at 256 bytes; a file of 100 fills the first 100 and leaves the zeros set
  // before the read.
  const std::size_t count = std::min<std::size_t>(size, kOptionRecordSize);
  return sys::BlockRead(file, std::span<Byte>(optionsState.OptionRecord).first(count)) ==
         pc::dos::kOk;
}

std::string TeamName(std::size_t offset) {
  if (!optionsState.OptionsLoaded) ReadOptionFile();
  // The length byte comes from the file, so it is capped: 200 is taken as 12, which keeps the text
  // inside its field.
  const std::size_t length = std::min<std::size_t>(optionsState.OptionRecord[offset], kTeamNameMax);
  const auto* text = optionsState.OptionRecord.data() + offset + 1;
  return ui::Trim(std::string(text, text + length));
}

}  // namespace

std::string OptionName() { return std::string(kOptionBaseName) + std::string(kOptionExtension); }

void ReadOptionFile() {
  if (optionsState.OptionsLoaded) return;
  optionsState.OptionFileName.clear();
  optionsState.OptionRecord.fill(0);
  const std::string name = OptionName();
  if (!sys::FileExists(name)) {
    ui::MessageBox(kNoOptionFile);
    return;
  }
  optionsState.OptionFileName = name;
  sys::FileVar file;
  if (sys::OpenForRead(file, optionsState.OptionFileName, kByteRecords) != pc::dos::kOk) {
    ui::MessageBox(kOpenFailed);
    return;
  }
  const bool read = ReadRecord(file);
  // Closed before the result is looked at, so a failed read does not leave the file open.
  sys::CloseFile(file);
  if (!read) {
    // A record read in part is not the file's: run on with zeros.
    optionsState.OptionRecord.fill(0);
    ui::MessageBox(kOpenFailed);
    return;
  }
  // Set only after a complete read; while it is off, SaveOptions does not replace the file.
  optionsState.OptionsLoaded = true;
}

Byte StoredOptionBits() {
  if (!optionsState.OptionsLoaded) ReadOptionFile();
  return optionsState.OptionRecord[kOptionBitsOffset];
}

std::string VisitorTeamName() { return TeamName(kVisitorNameOffset); }
std::string HomeTeamName() { return TeamName(kHomeNameOffset); }

void LoadOptions() {
  // Must come first: it reads the file if needed, and the lines below take their bytes straight
  // from the record.
  optionsState.OptionBits = StoredOptionBits();
  optionsState.PaletteNumber = optionsState.OptionRecord[kPaletteOffset];
  optionsState.Sensitivity = optionsState.OptionRecord[kSensitivityOffset];
  ui::soundState.SoundOn = ui::TestBit(optionsState.OptionBits, kOptSound);
  // The bit means monochrome, so it is inverted: option bits of 80 (bits 4 and 6) give sound,
  // tenths and color palettes.
  ui::screenState.ColorPalettesInUse = !ui::TestBit(optionsState.OptionBits, kOptMonochrome);
  ui::screenState.UseExtendedLines = ui::TestBit(optionsState.OptionBits, kOptExtendedLines);
  optionsState.ShowTenths = ui::TestBit(optionsState.OptionBits, kOptTenths);
}

}  // namespace app
