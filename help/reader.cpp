// The help file reader: the index kept in memory, one page read at a time.
#include <algorithm>
#include <span>

#include "help/help.h"
#include "pc/dos.h"
#include "pc/state.h"
#include "sys/fileops.h"
#include "sys/ioerror.h"
#include "ui/message.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace help {

bool HelpState::operator==(const HelpState& o) const {
  // Two absent indexes count as equal, and the bytes are compared only when both are present, so
  // an empty optional is not read.
  const bool sameIndex = HelpIndex.has_value() == o.HelpIndex.has_value() &&
                         (!HelpIndex || HelpIndex->bytes == o.HelpIndex->bytes);
  return helpState.HelpContext == o.HelpContext && helpState.HelpFileName == o.HelpFileName &&
         sameIndex && helpState.HelpIndexLoaded == o.HelpIndexLoaded &&
         HelpIndexRead == o.HelpIndexRead && helpState.HelpFileOpen == o.HelpFileOpen &&
         HelpFile.name == o.HelpFile.name && HelpFile.state == o.HelpFile.state;
}

HelpState helpState;

namespace {

pc::StateRecord<HelpState> record{"help/reader", helpState};

constexpr pc::Word kByteRecords = 1;

constexpr std::string_view kLoadingNotice = "Loading Help Table...";
constexpr std::string_view kOpenFailed = "Error Opening Help File";
constexpr std::string_view kDamaged = "Help File Damaged";
constexpr std::string_view kInvalidRequest = "Invalid help request";
constexpr std::string_view kReadFailed = "Error reading help file";
constexpr std::string_view kNotFound = "Help file not found";

constexpr int kExitAfterHelpError = 0;

std::string_view CutName(std::string_view name) { return name.substr(0, kHelpNameMax); }

// Reads n bytes at `position` of the file; an I/O error code, or 0.
Word ReadAt(sys::FileVar& file, std::uint32_t position, std::span<Byte> bytes) {
  // The seek's error ends the call, as a read after a failed seek would take bytes from the wrong
  // place.
  if (Word e = sys::SeekRecord(file, position)) return e;
  return sys::BlockRead(file, bytes);
}

// The offset of page `number` from the index in memory, or from the file.
// False when the file holds no such entry.
bool FindOffset(sys::FileVar& file, Word number, std::uint32_t fileSize, std::int32_t& offset,
                Word& error) {
  // Needs a number from 1 to 100, which ReadHelpPage checks beforehand. Page 3, for example, has
  // its entry at (3 - 1) * 4 = 8.
  const std::size_t at = IndexEntryOffset(number);
  std::array<Byte, kIndexEntrySize> entry{};
  // OpenHelpFile sets HelpIndexRead only once the shared file is open, and CloseHelpFile clears
  // both flags, so the index in memory belongs to the file passed in.
  if (helpState.HelpIndexRead && helpState.HelpIndex) {
    std::copy_n(helpState.HelpIndex->bytes.begin() + static_cast<std::ptrdiff_t>(at),
                kIndexEntrySize, entry.begin());
  } else {
    // A file too short for the entry leaves error at 0, by which ReadRecordBytes tells a damaged
    // file from a failed read.
    if (at + kIndexEntrySize > fileSize) return false;
    if ((error = ReadAt(file, static_cast<std::uint32_t>(at), entry)) != 0) return false;
  }
  offset = IndexEntry(entry);
  return true;
}

// The bytes of page `number`'s record (at most 618), as far as the file holds
// them. Sets IOError: 0, an I/O error code, or kDiskReadError when the index
// entry or the record lies outside the file.
std::vector<Byte> ReadRecordBytes(sys::FileVar& file, Word number) {
  std::uint32_t size = 0;
  Word error = sys::RecordCount(file, size);
  std::int32_t offset = 0;
  std::vector<Byte> bytes;
  if (error == 0 && FindOffset(file, number, size, offset, error)) {
    if (auto length = RecordLength(offset, size)) {
      bytes.resize(*length);
      error = ReadAt(file, static_cast<std::uint32_t>(offset), bytes);
    } else {
      error = sys::kDiskReadError;
    }
  } else if (error == 0) {
    error = sys::kDiskReadError;
  }
  // After a failed read the buffer still has its full size, so it is emptied to give the caller no
  // bytes with an error.
  if (error != 0) bytes.clear();
  sys::ioErrorState.IOError = error;
  return bytes;
}

}  // namespace

void OpenHelpFile(std::string_view name) {
  if (helpState.HelpIndexLoaded) return;
  ui::ShowNotice(kLoadingNotice, ui::paletteState.StatusAttr);
  helpState.HelpIndex.emplace(kIndexSize);
  // Set before the open is tried, so a file that fails to open or proves damaged gives its message
  // once, not again on the next call.
  helpState.HelpIndexLoaded = true;
  if (sys::OpenForRead(helpState.HelpFile, CutName(name), kByteRecords) != pc::dos::kOk) {
    ui::MessageBox(kOpenFailed);
  } else {
    helpState.HelpFileOpen = true;
    std::uint32_t size = 0;
    const bool sized = sys::RecordCount(helpState.HelpFile, size) == pc::dos::kOk;
    if (sized && size >= kIndexSize &&
        ReadAt(helpState.HelpFile, 0, helpState.HelpIndex->bytes) == pc::dos::kOk) {
      helpState.HelpIndexRead = true;
    } else {
      // The file stays open with HelpIndexRead false, so later pages look up their offsets in the
      // file itself.
      ui::MessageBox(kDamaged);
    }
  }
  ui::CloseWindow();
}

void ReadHelpPage(HelpPage& page, Word number, std::string_view name) {
  name = CutName(name);
  page = HelpPage{};
  // Page 0 stands for no page: the caller gets a blank page and no error.
  if (number < kFirstPage) {
    sys::ioErrorState.IOError = 0;
    return;
  }
  // Used only when the shared file is not open: the named file is then opened for this one page
  // and closed after the read. With the shared file open, the name plays no part.
  sys::FileVar own;
  sys::FileVar* file = &helpState.HelpFile;
  if (!helpState.HelpFileOpen) {
    if (sys::OpenForRead(own, name, kByteRecords) != pc::dos::kOk) {
      const bool exists = sys::FileExists(name);
      ui::MessageBox(exists ? kReadFailed : kNotFound);
      sys::ioErrorState.IOError = exists ? pc::dos::kAccessDenied : pc::dos::kFileNotFound;
      return;
    }
    file = &own;
  }
  // Checked before the lookup, since a number past 100 would reach beyond the 400 index bytes in
  // memory.
  if (number > kLastPage) {
    ui::MessageBox(kInvalidRequest);
    pc::Halt(kExitAfterHelpError);
  }
  const std::vector<Byte> bytes = ReadRecordBytes(*file, number);
  // Kept in a local because the file is closed and a message may be shown before IOError is set
  // for the caller.
  const Word error = sys::ioErrorState.IOError;
  if (!helpState.HelpFileOpen) sys::CloseFile(own);
  if (error != 0) {
    ui::MessageBox(error == sys::kDiskReadError ? kDamaged : kReadFailed);
    sys::ioErrorState.IOError = error;
    return;
  }
  // The parser's result is not used: a record cut short still gives the page as far as it goes,
  // with IOError 0.
  ParseHelpRecord(bytes, page);
  sys::ioErrorState.IOError = 0;
}

// The flags are cleared last because they tell what there is to release; a second call then finds
// nothing to do.
void CloseHelpFile() {
  if (helpState.HelpIndexLoaded) helpState.HelpIndex.reset();
  if (helpState.HelpFileOpen) sys::CloseFile(helpState.HelpFile);
  helpState.HelpIndexLoaded = false;
  helpState.HelpIndexRead = false;
  helpState.HelpFileOpen = false;
}

}  // namespace help
