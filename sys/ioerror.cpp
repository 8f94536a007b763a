// The Abort/Retry question for a failed file operation.
#include "sys/ioerror.h"

#include <array>
#include <utility>

#include "pc/console.h"
#include "pc/state.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace sys {

// Turns an error number into a question for the operator and waits for A or R. The code comes in
// through ioErrorState.IOError, which must be set before ReportIOError is called, and the answer
// goes out through RetryChosen; repeating the operation is left to the caller. The question
// appears in a box of its own when a window is open, and on a new line otherwise.
IOErrorState ioErrorState;

namespace {
pc::StateRecord<IOErrorState> record{"sys/ioerror", ioErrorState};

constexpr std::array<std::pair<Word, std::string_view>, 28> kErrorTexts{{
    {2, "File not found"},
    {3, "Path not found"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {8, "Not enough memory"},
    {10, "Invalid environment"},
    {11, "Invalid format"},
    {18, "No more files"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
}};
// Also the answer for code 0, which has no entry in the table.
constexpr std::string_view kOtherError = "Disk error";

constexpr std::size_t kQuestionMax = 80;
constexpr Byte kQuestionAttr = 0x70;  // black on light grey
// The box spans columns kBoxLeft - H to kBoxRight + H, H half the question.
constexpr Byte kBoxLeft = 36;
constexpr Byte kBoxRight = 44;
constexpr Byte kBoxTop = 10;
constexpr Byte kBoxBottom = 12;
constexpr Byte kQuestionColumn = 4;
constexpr Byte kQuestionRow = 2;
constexpr char kAbort = 'A';
constexpr char kRetry = 'R';

char UpCase(Byte c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
}

// Discards keys typed ahead, so that an A or R pressed before the question appeared cannot answer
// it.
void EmptyKeyboard() {
  while (pc::con::KeyWaiting()) ui::GetKey();
}

// Waits for A or R (either case); extended keys and other keys are ignored.
char ReadAnswer() {
  for (;;) {
    ui::GetKey();
    // Tested before the letter, because extended key codes overlap the letters: Ins has scan code
    // 82, the same number as R.
    if (ui::keyboardState.KeyExtended) continue;
    char c = UpCase(ui::keyboardState.KeyCode);
    if (c == kAbort || c == kRetry) return c;
  }
}

void AskInWindow(const std::string& question) {
  pc::con::consoleState.TextAttr = kQuestionAttr;
  // Rounded up so an odd length still fits. "Error 2, File not found" with its prompt is 44
  // characters, half is 22, and the box spans columns 14 to 66. The longest table text, code 155,
  // makes 66 characters and columns 3 to 77; a much longer text would take the left edge below
  // column 1.
  auto half = static_cast<Byte>((question.size() + 1) / 2);
  ui::OpenWindow({static_cast<Byte>(kBoxLeft - half), kBoxTop, static_cast<Byte>(kBoxRight + half),
                  kBoxBottom},
                 ui::Frame::kSingle);
  ui::WriteAt(kQuestionColumn, kQuestionRow, question);
  ioErrorState.RetryChosen = ReadAnswer() == kRetry;
  ui::CloseWindow();
}

void AskOnPlainScreen(const std::string& question) {
  pc::con::Write("\r\n" + question);
  char answer = ReadAnswer();
  pc::con::Write(std::string(1, answer));
  ioErrorState.RetryChosen = answer == kRetry;
}

}  // namespace

std::string_view IOErrorText(Word code) {
  for (const auto& [number, text] : kErrorTexts) {
    if (number == code) return text;
  }
  return kOtherError;
}

std::string IOErrorQuestion(Word code) {
  std::string q = "Error " + ui::IntToStr(code) + ", " + std::string(IOErrorText(code)) +
                  ":  (A)bort, (R)etry? ";
  // The cut takes characters off the end, so an overlong text would lose the prompt first.
  return q.substr(0, kQuestionMax);
}

void ReportIOError() {
  EmptyKeyboard();
  std::string question = IOErrorQuestion(ioErrorState.IOError);
  // The base window stands for the plain screen, where no box is drawn.
  if (ui::windowState.CurrentWindow != ui::kBaseWindow) {
    AskInWindow(question);
  } else {
    AskOnPlainScreen(question);
  }
}

}  // namespace sys
