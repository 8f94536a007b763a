// Runs one editor call under the headless driver: a plain full-screen
// setting, the editor, and what it returned.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "forms/editor.h"
#include "pc/video.h"
#include "tests/support/driver.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_palette.h"

namespace edittest {

using pc::Byte;

inline constexpr Byte kFieldX = 10;
inline constexpr Byte kFieldY = 5;
inline constexpr Byte kPanel = 0x70;
inline constexpr Byte kAccent = 0x74;
inline constexpr Byte kCaller = 0x1F;
inline constexpr unsigned kRefusedHz = 1000;
inline constexpr unsigned kFailedHz = 800;

struct Start {
  bool insertMode = false;
  bool changedBefore = false;
};

struct EditRun {
  qvtest::Run run;
  std::string result;
  bool finished = false;  // the editor returned
  bool changed = false;   // SettingsChanged afterwards
  bool insertMode = false;
  Byte keyCode = 0;
  bool keyExtended = false;
  pc::CursorState cursor;  // after the editor returned

  // Frequencies of the tones heard, in order (every `sounds` joined).
  std::vector<unsigned> Tones() const {
    std::vector<unsigned> hz;
    for (const auto& list : run.sounds) {
      for (const auto& t : list) hz.push_back(t.hz);
    }
    return hz;
  }
  // The field's cells on a screen: width characters from the field column.
  std::string Field(const qvtest::Screen& s, std::size_t width) const {
    return s.RowBytes(kFieldY).substr(kFieldX - 1, width);
  }
};

// Runs edit under script; `sounds` and a final `screen` are added.
inline EditRun RunEdit(const std::function<std::string()>& edit, const std::string& script,
                       Start start = {}, const qvtest::DriveOptions& options = {}) {
  EditRun r;
  r.run = qvtest::Drive(
      [&] {
        ui::DetectDisplay();
        ui::paletteState.PanelAttr = kPanel;
        ui::paletteState.PanelAccentAttr = kAccent;
        ui::consoleState.TextAttr = kCaller;
        ui::stringsState.SettingsChanged = start.changedBefore;
        forms::InitEditor();
        if (start.insertMode) forms::editorState.InsertMode = true;
        r.result = edit();
        r.finished = true;
        r.changed = ui::stringsState.SettingsChanged;
        r.insertMode = forms::editorState.InsertMode;
        r.keyCode = ui::keyboardState.KeyCode;
        r.keyExtended = ui::keyboardState.KeyExtended;
        r.cursor = pc::Cursor();
      },
      script + "settle\nscreen\nattrs\nsounds\n", options);
  return r;
}

// EditPicture at the field position with no insert column.
inline std::function<std::string()> Picture(std::string initial, std::string picture,
                                            bool noDelete = false, Byte insertColumn = 0) {
  return [=] {
    return forms::EditPicture(initial, picture, kFieldX, kFieldY, insertColumn, noDelete).Text;
  };
}

}  // namespace edittest
