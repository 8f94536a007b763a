// EditDirectory: a path field that, when asked, accepts only an existing
// directory.
#include <algorithm>
#include <string>

#include "forms/editor_internal.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/strings.h"

namespace forms {
namespace {

constexpr char kSeparator = '\\';
constexpr char kDriveMark = ':';

bool EndsWith(std::string_view s, char c) { return !s.empty() && s.back() == c; }

// The name to change to: one trailing separator dropped, except where it
// names a root ("\" or "C:\").
std::string ChangeTarget(std::string_view text) {
  if (!EndsWith(text, kSeparator)) return std::string(text);
  std::string_view rest = text.substr(0, text.size() - 1);
  if (rest.empty() || EndsWith(rest, kDriveMark)) return std::string(text);
  return std::string(rest);
}

// Tries to change there and changes straight back.
bool DirectoryExists(std::string_view text) {
  std::string current;
  if (pc::dos::GetCurDir(current) != pc::dos::kOk) return false;
  bool failed = pc::dos::ChDir(ChangeTarget(text)) != pc::dos::kOk;
  pc::dos::ChDir(current);
  return !failed;
}

// The field shows what Esc gives back, not what was typed before it.
void ShowAgain(std::string_view text, Byte width, Byte x, Byte y) {
  detail::WriteField(x, y, ui::PadRight(text, width, ' '));
  pc::con::PlaceCursor(x, y);
}

}  // namespace

std::string EditDirectory(std::string_view initial, Byte width, Byte x, Byte y, Byte insertColumn,
                          bool checkDirectory) {
  const std::string start(initial.substr(0, detail::kMaxValidText));
  const Byte fieldWidth = static_cast<Byte>(std::min<std::size_t>(width, detail::kMaxValidText));
  const std::string picture(fieldWidth, '*');
  const bool changedBefore = ui::stringsState.SettingsChanged;
  std::string text = start;
  for (;;) {
    const Edited edited = EditPicture(text, picture, x, y, insertColumn, false);
    text = edited.Text;
    if (edited.End == ui::Key{ui::kKeyEsc, false}) {
      ShowAgain(start, fieldWidth, x, y);
      ui::stringsState.SettingsChanged = changedBefore;
      return start;
    }
    if (checkDirectory && !text.empty() && text.size() < fieldWidth &&
        !EndsWith(text, kSeparator)) {
      text += kSeparator;
    }
    if (!checkDirectory || DirectoryExists(text)) return text;
    ui::Beep(detail::kFailedCheckHz);
  }
}

}  // namespace forms
