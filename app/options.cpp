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

OptionsState optionsState;

namespace {
pc::StateRecord<OptionsState> record{"app/options", optionsState};

constexpr std::string_view kNoOptionFile = "No option file";
constexpr std::string_view kOpenFailed = "Error opening option file";
constexpr pc::Word kByteRecords = 1;

// Reads as much of the record as the file holds; false on a read failure.
bool ReadRecord(sys::FileVar& file) {
  std::uint32_t size = 0;
  if (sys::RecordCount(file, size) != pc::dos::kOk) return false;
  const std::size_t count = std::min<std::size_t>(size, kOptionRecordSize);
  return sys::BlockRead(file, std::span<Byte>(OptionRecord).first(count)) == pc::dos::kOk;
}

std::string TeamName(std::size_t offset) {
  if (!OptionsLoaded) ReadOptionFile();
  const std::size_t length = std::min<std::size_t>(OptionRecord[offset], kTeamNameMax);
  const auto* text = OptionRecord.data() + offset + 1;
  return ui::Trim(std::string(text, text + length));
}

}  // namespace

std::string OptionName() {
  return std::string(kOptionBaseName) + std::string(OptionExtension);
}

void ReadOptionFile() {
  if (OptionsLoaded) return;
  OptionFileName.clear();
  OptionRecord.fill(0);
  const std::string name = OptionName();
  if (!sys::FileExists(name)) {
    ui::MessageBox(kNoOptionFile);
    return;
  }
  OptionFileName = name;
  sys::FileVar file;
  if (sys::OpenForRead(file, OptionFileName, kByteRecords) != pc::dos::kOk) {
    ui::MessageBox(kOpenFailed);
    return;
  }
  const bool read = ReadRecord(file);
  sys::CloseFile(file);
  if (!read) {
    // A record read in part is not the file's: run on with zeros.
    OptionRecord.fill(0);
    ui::MessageBox(kOpenFailed);
    return;
  }
  OptionsLoaded = true;
}

Byte StoredOptionBits() {
  if (!OptionsLoaded) ReadOptionFile();
  return OptionRecord[kOptionBitsOffset];
}

std::string VisitorTeamName() { return TeamName(kVisitorNameOffset); }
std::string HomeTeamName() { return TeamName(kHomeNameOffset); }

void LoadOptions() {
  OptionBits = StoredOptionBits();
  PaletteNumber = OptionRecord[kPaletteOffset];
  Sensitivity = OptionRecord[kSensitivityOffset];
  ui::SoundOn = ui::TestBit(OptionBits, kOptSound);
  ui::ColorPalettesInUse = !ui::TestBit(OptionBits, kOptMonochrome);
  ui::UseExtendedLines = ui::TestBit(OptionBits, kOptExtendedLines);
  ShowTenths = ui::TestBit(OptionBits, kOptTenths);
}

}  // namespace app
