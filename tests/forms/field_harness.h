// Runs one field record through EditField under the headless driver: the
// value sits at a fixed offset in a buffer of marker bytes, the field on row
// 5 from column 38, the hint on the bottom row.
#pragma once
#include <string>
#include <vector>

#include "forms/editor.h"
#include "forms/field.h"
#include "forms/form.h"
#include "pc/console.h"
#include "tests/forms/field_screen.h"
#include "tests/support/driver.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace fieldtest {

using forms::FieldDef;
using forms::FieldMode;
using pc::Byte;
using pc::Word;
using qvtest::Screen;

inline constexpr Byte kMarker = 0xAA;  // bytes no field owns
inline constexpr Word kOffset = 4;
inline constexpr std::size_t kBufferSize = 64;
inline constexpr int kRow = 5;
inline constexpr int kColumn = 38;

inline FieldDef Def(std::int16_t type, Word size, Word offset = kOffset, Byte flags = 0) {
  FieldDef d;
  d.ItemNumber = 1;
  d.Label = "Field";
  d.ValueOffset = offset;
  d.FieldType = type;
  d.Size = size;
  d.Page = 1;
  d.Row = 1;
  d.Flags = flags;
  return d;
}

// The buffer: markers with bytes at kOffset.
inline std::vector<Byte> Buffer(const std::vector<Byte>& bytes, std::size_t size = kBufferSize) {
  std::vector<Byte> b(size, kMarker);
  for (std::size_t i = 0; i < bytes.size() && kOffset + i < size; ++i) b[kOffset + i] = bytes[i];
  return b;
}

struct Outcome {
  qvtest::Run run;
  std::vector<Byte> values;
  bool changed = false;  // SettingsChanged afterwards
  Byte keyCode = 0;      // the key that ended the field
  bool keyExtended = false;
  bool returned = false;  // EditField came back
  Byte attrAfter = 0;     // TextAttr afterwards
  Byte mainAttr = 0;

  // Row 5 from column 37 (the "$" of amounts), trailing blanks removed.
  std::string Shown() const {
    std::string s = run.Last().RowBytes(kRow).substr(kColumn - 2);
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  std::string Hint() const {
    const Screen& screen = run.Last();
    std::string s = screen.RowBytes(static_cast<int>(screen.rows.size())).substr(kHintColumn - 1);
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  // The bytes at kOffset.
  std::vector<Byte> Value(std::size_t n) const {
    return {values.begin() + kOffset, values.begin() + kOffset + static_cast<long>(n)};
  }
};

struct Placement {
  Byte column = kColumn;
  Byte row = kRow;
};

// Runs EditField on fields[index - 1] (index 1: def) with keys (script
// lines) queued before the screen is printed.
inline Outcome RunFields(const std::vector<FieldDef>& fields, std::vector<Byte> values,
                         FieldMode mode, const std::string& keys = "", Word index = 1,
                         Placement at = {}) {
  Outcome out;
  auto entry = [&] {
    fieldtest::StartFieldScreen(at.column, at.row);
    forms::EditField(values, fields, index, mode);
    out.returned = true;
    out.attrAfter = ui::consoleState.TextAttr;
    out.mainAttr = ui::paletteState.MainAttr;
    out.values = values;
    out.changed = ui::stringsState.SettingsChanged;
    out.keyCode = ui::keyboardState.KeyCode;
    out.keyExtended = ui::keyboardState.KeyExtended;
  };
  const std::string script = keys.empty() ? "" : keys + "\n";
  out.run = qvtest::Drive(entry, script + "settle\nscreen\nattrs\nsounds\n");
  return out;
}

inline Outcome RunField(const FieldDef& def, const std::vector<Byte>& bytes, FieldMode mode,
                        const std::string& keys = "") {
  return RunFields({def, FieldDef{}}, Buffer(bytes), mode, keys);
}

// Every byte outside [kOffset, kOffset + n) still holds the marker.
inline bool OthersUntouched(const std::vector<Byte>& values, std::size_t n) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if ((i < kOffset || i >= kOffset + n) && values[i] != kMarker) return false;
  }
  return true;
}

}  // namespace fieldtest
