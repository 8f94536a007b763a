// Message boxes and timed notices.
#include "ui/message.h"

#include <algorithm>
#include <string>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/state.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/window.h"

namespace ui {

// Shows short texts in framed windows sized around column 40. MessageBox runs the whole cycle: it
// opens a window, beeps, waits for a key and closes the window. NoticeBox and ShowNotice leave
// theirs open, so each such call needs a later CloseWindow. Colors pass through the shared
// TextAttr, which is set before the window opens and is not put back here.
MessageState messageState;

namespace {
pc::StateRecord<MessageState> record{"ui/message", messageState};

namespace con = pc::con;

// Longest texts whose boxes still fit on the screen.
constexpr std::size_t kMessageBoxFit = 70;
constexpr std::size_t kNoticeFit = 72;

constexpr std::size_t kLongMessage = 28;
constexpr int kCentre = 40;
constexpr Byte kLongTop = 6, kLongBottom = 10;
constexpr Byte kShortLeft = 22, kShortTop = 5, kShortRight = 57, kShortBottom = 9;
constexpr Byte kTextColumn = 4, kTextRow = 2, kPromptRow = 4;
constexpr std::string_view kPrompt = "Press any key to continue...";
constexpr std::uint16_t kMessageBeepHz = 800;

constexpr Byte kNoticeRow = 13;
constexpr int kNoticeRightBase = 44;
constexpr int kNoticePadOdd = 4, kNoticePadEven = 3;
constexpr unsigned kNoticeMs = 500;

}  // namespace

void MessageBox(std::string_view s) {
  s = s.substr(0, kMessageBoxFit);
  consoleState.TextAttr = messageState.MessageBoxAttr;
  // Shorter texts use the fixed 36-column box, because the prompt alone needs 28 characters.
  if (s.size() >= kLongMessage) {
    // Rounding up keeps room for an odd last character: 29 characters give half 15 and columns 21
    // to 58.
    int half = static_cast<int>((s.size() + 1) / 2);
    OpenWindow({static_cast<Byte>(kCentre - half - 4), kLongTop,
                static_cast<Byte>(kCentre + half + 3), kLongBottom},
               Frame::kSingle);
  } else {
    OpenWindow({kShortLeft, kShortTop, kShortRight, kShortBottom}, Frame::kSingle);
  }
  HideCursor();
  WriteAt(kTextColumn, kTextRow, s);
  WriteAt(kTextColumn, kPromptRow, kPrompt);
  Beep(kMessageBeepHz);
  GetKey();
  CloseWindow();
}

void NoticeBox(Byte row, std::string_view s, Frame style) {
  s = s.substr(0, kNoticeFit);
  int half = static_cast<int>(s.size() / 2);
  // The larger pad makes up for the half lost in the division, so the box is the text plus 8
  // columns: 3 characters give 35 to 45, 4 give 35 to 46.
  int pad = s.size() % 2 == 1 ? kNoticePadOdd : kNoticePadEven;
  OpenWindow({static_cast<Byte>(kCentre - half - pad), static_cast<Byte>(row - 1),
              static_cast<Byte>(half + kNoticeRightBase), static_cast<Byte>(row + 1)},
             style);
  con::Write(s);
}

void ShowNotice(std::string_view s, Byte attr) {
  consoleState.TextAttr = attr;
  NoticeBox(kNoticeRow, s, Frame::kSingle);
  HideCursor();
  pc::Delay(kNoticeMs);
}

}  // namespace ui
