// The help system: the indexed help file's reader and the page viewer.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "help/record.h"
#include "pc/program.h"
#include "sys/filevar.h"

namespace help {

inline constexpr std::size_t kHelpNameMax = 12;

struct HelpState {
  // Page at which the viewer opens; the field help popup also steps it
  // through continuation pages.
  Word HelpContext = 0;
  std::string HelpFileName = "Help.HXQ";  // at most 12 characters
  // The page index, reserved by OpenHelpFile.
  std::optional<pc::HeapBlock> HelpIndex;
  // OpenHelpFile has run (the index is reserved) and CloseHelpFile has not.
  bool HelpIndexLoaded = false;
  // The index holds the file's first 400 bytes (not so after a failed open
  // or a short file: page reads then take the entry from the file).
  bool HelpIndexRead = false;
  // OpenHelpFile left HelpFile open.
  bool HelpFileOpen = false;
  sys::FileVar HelpFile;
  bool operator==(const HelpState& o) const;
};
extern HelpState helpState;

// Loads the index of the help file `name` (cut to 12 characters) and keeps
// the file open for page reads; does nothing while an index is loaded.
// Failures are shown ("Error Opening Help File", "Help File Damaged").
void OpenHelpFile(std::string_view name);
// Fills page with page `number` of the file `name`, opening the file for
// this one read when OpenHelpFile did not. IOError: 0 when read; 2 (no such
// file) or 5 (cannot open) with "Help file not found" / "Error reading help
// file"; 100 with "Help File Damaged" when the page's record lies outside
// the file. A number above 100 shows "Invalid help request" and ends the
// program (exit code 0). Page 0 is an empty page, read from nowhere.
void ReadHelpPage(HelpPage& page, Word number, std::string_view name);
// Releases the index and closes the file.
void CloseHelpFile();

// The help viewer: shows page HelpContext of the file `name` in a window,
// pages along previous/next numbers and follows links until Esc; returns
// with HelpContext as it was.
void ShowHelp(std::string_view name);

}  // namespace help
