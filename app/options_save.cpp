// Writing the option record back without ever leaving a broken file: the
// new record goes to a temporary file beside it, which replaces the old
// file only once it was written whole.
#include <string>

#include "app/options.h"
#include "app/palette.h"
#include "pc/dos.h"
#include "sys/filevar.h"
#include "ui/message.h"
#include "ui/window.h"

namespace app {

namespace {

constexpr std::string_view kSaving = "Saving Configuration...";
constexpr std::string_view kNotSaved = "Options not saved; the option file is unchanged";
constexpr std::string_view kTemporaryName = "Tovik.$$$";
constexpr pc::Word kByteRecords = 1;

bool WriteTemporary() {
  sys::FileVar file;
  sys::AssignFile(file, kTemporaryName);
  if (sys::CreateFile(file, kByteRecords) != pc::dos::kOk) return false;
  const bool written = sys::BlockWrite(file, optionsState.OptionRecord) == pc::dos::kOk;
  const bool closed = sys::CloseFile(file) == pc::dos::kOk;
  return written && closed;
}

// A record that was never read from the file is not written over it.
bool ReplaceOptionFile() {
  if (!optionsState.OptionsLoaded) return false;
  if (WriteTemporary() && pc::dos::Rename(kTemporaryName, OptionName()) == pc::dos::kOk) {
    return true;
  }
  pc::dos::Erase(kTemporaryName);
  return false;
}

}  // namespace

void SaveOptions() {
  ui::ShowNotice(kSaving, ui::paletteState.StatusAttr);
  optionsState.OptionRecord[kOptionBitsOffset] = optionsState.OptionBits;
  optionsState.OptionRecord[kPaletteOffset] = optionsState.PaletteNumber;
  const bool saved = ReplaceOptionFile();
  ui::CloseWindow();
  if (!saved) ui::MessageBox(kNotSaved);
}

}  // namespace app
