/*
 * Shows a text file full screen, from start-up to program exit. RunViewer takes the name from the
 * first program parameter, has ReadFile turn the file into lines, and then alternates between
 * DrawPage and Move until Esc. They share viewerState: Top is the first line shown and Left the
 * first column, both counted from 0; Move changes them and the drawing functions only read them.
 * The file must be loaded before any page is drawn, and the frame must be drawn before the
 * position text, which borrows its edge character.
 */
#include "viewer/viewer.h"

#include <algorithm>
#include <string>

#include "pc/program.h"
#include "pc/state.h"
#include "sys/fileops.h"
#include "sys/filevar.h"
#include "sys/ioerror.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace viewer {

ViewerState viewerState;

namespace {

pc::StateRecord<ViewerState> record{"viewer/viewer", viewerState};

constexpr Byte kColorAttr = 0x1F;   // bright white on blue
constexpr Byte kColorFrame = 0x1B;  // light cyan on blue
constexpr Byte kMonoAttr = 0x07;
constexpr Byte kMonoFrame = 0x0F;
constexpr Byte kTextLeft = 2;
constexpr Byte kTextWidth = ui::kScreenColumns - 2;
constexpr std::size_t kSideStep = 1;
constexpr std::size_t kPositionWidth = 24;  // room for the line position
constexpr Word kByteRecords = 1;
constexpr int kUsageExit = 1;
constexpr char kUpArrow = 24, kDownArrow = 25;
constexpr std::string_view kUsage = "TORVELIN shows a text file: TORVELIN QVANE.DOC";
constexpr std::string_view kCutNote = "(The rest of this file is too long to be shown.)";

// The frame takes the first and last screen rows, so 25 lines leave 23 for text.
Byte TextRows() { return static_cast<Byte>(ui::screenState.ScreenLines - 2); }

std::size_t LastTop() {
  return viewerState.Lines.size() > TextRows() ? viewerState.Lines.size() - TextRows() : 0;
}

// Reads the file into Lines. A failed open ends the program after the
// error question; a failed read is reported and gives false.
bool ReadFile(std::string_view name) {
  sys::FileVar f;
  if (Byte code = sys::OpenForRead(f, name, kByteRecords); code != 0) pc::Halt(code);
  std::uint32_t size = 0;
  // With records of one byte the record count is the file size in bytes.
  Word code = sys::RecordCount(f, size);
  std::string text(std::min<std::size_t>(size, kMaxFileBytes), '\0');
  if (code == 0) {
    code = sys::BlockRead(f, std::span(reinterpret_cast<Byte*>(text.data()), text.size()));
  }
  // Closed on success and failure alike, before the error is reported.
  sys::CloseFile(f);
  if (code != 0) {
    // RunViewer also uses this value as the exit code when false comes back.
    sys::ioErrorState.IOError = code;
    sys::ReportIOError();
    return false;
  }
  viewerState.Lines = SplitLines(text);
  viewerState.Cut = size > kMaxFileBytes;
  // The note is added as an ordinary line, so it scrolls with the text and counts in the total
  // shown.
  if (viewerState.Cut) viewerState.Lines.emplace_back(kCutNote);
  return true;
}

// The test avoids substr's exception for a start past the end, and the padding to full width
// overwrites what the previous page left in the row.
std::string Visible(const std::string& line) {
  std::string part =
      viewerState.Left < line.size() ? line.substr(viewerState.Left, kTextWidth) : std::string();
  return ui::PadRight(part, kTextWidth, ' ');
}

void DrawFrameText(Byte frame) {
  ui::consoleState.TextAttr = frame;
  ui::DrawFrame({1, 1, ui::kScreenColumns, ui::screenState.ScreenLines}, ui::Frame::kDouble);
  // The name is cut to fit between the corners.
  std::string title(1, ' ');
  // With a blank on each side, the longest title is kScreenColumns - 2 wide and starts at column
  // 2, leaving both corners intact.
  title += std::string_view(viewerState.FileName).substr(0, kTextWidth - 2);
  title += ' ';
  ui::PokeText(static_cast<Byte>((ui::kScreenColumns - title.size()) / 2 + 1), 1, title);
  std::string keys = std::string(" ") + kUpArrow + kDownArrow + " PgUp PgDn Home End  Esc=Exit ";
  ui::PokeText(3, ui::screenState.ScreenLines, keys);
}

void DrawPosition(Byte frame) {
  ui::consoleState.TextAttr = frame;
  std::size_t last = std::min(viewerState.Lines.size(), viewerState.Top + TextRows());
  std::string where =
      " Line " +
      ui::IntToStr(static_cast<std::int32_t>(viewerState.Lines.empty() ? 0 : viewerState.Top + 1)) +
      "-" + ui::IntToStr(static_cast<std::int32_t>(last)) + " of " +
      ui::IntToStr(static_cast<std::int32_t>(viewerState.Lines.size())) + " ";
  // Edge characters go down first, because a shorter text would otherwise leave the front of a
  // longer one standing. Both strings end at the same column.
  std::string edge(kPositionWidth, static_cast<char>(ui::windowState.FrameChars.Edge));
  ui::PokeText(static_cast<Byte>(ui::kScreenColumns - 1 - edge.size()), ui::screenState.ScreenLines,
               edge);
  ui::PokeText(static_cast<Byte>(ui::kScreenColumns - 1 - where.size()),
               ui::screenState.ScreenLines, where);
}

void DrawPage(Byte text, Byte frame) {
  ui::consoleState.TextAttr = text;
  for (Byte row = 0; row < TextRows(); ++row) {
    std::size_t n = viewerState.Top + row;
    // Rows past the last line are drawn as blanks, which clears them.
    ui::PokeText(kTextLeft, static_cast<Byte>(row + 2),
                 Visible(n < viewerState.Lines.size() ? viewerState.Lines[n] : ""));
  }
  DrawPosition(frame);
}

std::size_t Longest() {
  std::size_t longest = 0;
  for (const auto& line : viewerState.Lines) longest = std::max(longest, line.size());
  return longest;
}

// Moves for one key; false for Esc.
bool Move(Byte key, bool extended) {
  // Other plain keys change nothing, and the same page is drawn again.
  if (!extended) return key != ui::kKeyEsc;
  const std::size_t page = TextRows();
  switch (ui::ScanOf(key)) {
    // Top and Left are compared before subtracting, so that they stop at 0 and cannot wrap.
    case ui::Scan::kUp: viewerState.Top = viewerState.Top > 0 ? viewerState.Top - 1 : 0; break;
    case ui::Scan::kDown: viewerState.Top = std::min(viewerState.Top + 1, LastTop()); break;
    case ui::Scan::kPgUp:
      viewerState.Top = viewerState.Top > page ? viewerState.Top - page : 0;
      break;
    // Stops at the last full page, so paging down never shows blank rows after a text longer than
    // the page.
    case ui::Scan::kPgDn: viewerState.Top = std::min(viewerState.Top + page, LastTop()); break;
    case ui::Scan::kHome:
    case ui::Scan::kCtrlHome:
      viewerState.Top = 0;
      viewerState.Left = 0;
      break;
    case ui::Scan::kEnd:
    case ui::Scan::kCtrlEnd: viewerState.Top = LastTop(); break;
    case ui::Scan::kLeft:
      viewerState.Left = viewerState.Left > kSideStep ? viewerState.Left - kSideStep : 0;
      break;
    case ui::Scan::kRight:
      // Moves only while the longest line reaches past the right edge: with 78 columns and a
      // longest line of 100, Left stops at 22.
      if (viewerState.Left + kTextWidth < Longest()) viewerState.Left += kSideStep;
      break;
    default: break;
  }
  return true;
}

}  // namespace

void RunViewer() {
  ui::InitStrings();
  ui::InitScreen(ui::LinesParam::kIgnored);  // "A" is a file name here
  ui::InitWindows();
  viewerState.FileName = ui::Trim(pc::ProgramParam(1));
  if (viewerState.FileName.empty()) {
    ui::MessageBox(kUsage);
    pc::Halt(kUsageExit);
  }
  // Loading comes before the panel opens, so a failure ends the program without drawing the
  // viewer.
  if (!ReadFile(viewerState.FileName)) pc::Halt(sys::ioErrorState.IOError);
  const Byte text = ui::screenState.ColorDisplay ? kColorAttr : kMonoAttr;
  const Byte frame = ui::screenState.ColorDisplay ? kColorFrame : kMonoFrame;
  ui::consoleState.TextAttr = text;
  // Saves the whole screen without clearing it; CloseWindow below puts those cells back.
  ui::OpenPanel({1, 1, ui::kScreenColumns, ui::screenState.ScreenLines});
  ui::HideCursor();
  DrawFrameText(frame);
  for (;;) {
    DrawPage(text, frame);
    const ui::Key key = ui::GetKey();
    if (!Move(key.Code, key.Extended)) break;
  }
  ui::CloseWindow();
  ui::NormalCursor();
  pc::Halt(0);
}

}  // namespace viewer
