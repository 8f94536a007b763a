/*
 * Checks the error texts and the Abort/Retry question that a failed open puts on the screen. Small
 * programs such as OpenMissingInWindow run under Drive, where the script supplies the keys, and
 * they pass their result out as an exit code through pc::Halt. One test runs its program on a
 * TestHost instead, whose onBlock hook creates the missing file between two questions.
 */
#include "sys/ioerror.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "sys/fileops.h"
#include "sys_fixture.h"
#include "tests/support/test_host.h"
#include "ui/window.h"

namespace {

using systest::Ended;

// The codes DOS, the run time and the critical-error handler report.
constexpr pc::Word kKnownCodes[] = {2,   3,   5,   6,   8,   10,  11,  18,  100, 101,
                                    102, 103, 104, 105, 106, 150, 151, 152, 153, 154,
                                    155, 156, 157, 158, 159, 160, 161, 162};
constexpr std::string_view kFallback = "Disk error";

TEST(IOErrorTextTest, EveryKnownCodeHasATextOfItsOwnAndAnyOtherTheFallback) {
  std::set<std::string_view> texts;
  for (pc::Word code : kKnownCodes) {
    const std::string_view text = sys::IOErrorText(code);
    EXPECT_NE(text, kFallback) << code;
    EXPECT_FALSE(text.empty()) << code;
    // insert reports false in second when an earlier code already gave the same text.
    EXPECT_TRUE(texts.insert(text).second) << code << " shares its text: " << text;
  }
  // Mostly neighbours of the known codes, such as 99 and 107 around 100-106, and 149 and 163
  // around 150-162.
  for (pc::Word code : {0, 1, 4, 7, 99, 107, 149, 163, 255, 256, 0xFFFF}) {
    EXPECT_EQ(sys::IOErrorText(static_cast<pc::Word>(code)), kFallback) << code;
  }
  EXPECT_EQ(sys::IOErrorText(2), "File not found");
  EXPECT_EQ(sys::IOErrorText(150), "Disk is write-protected");
  EXPECT_EQ(sys::IOErrorText(162), "Hardware failure");
}

TEST(IOErrorTextTest, QuestionNamesCodeAndText) {
  EXPECT_EQ(sys::IOErrorQuestion(2), "Error 2, File not found:  (A)bort, (R)etry? ");
  EXPECT_EQ(sys::IOErrorQuestion(4), "Error 4, Disk error:  (A)bort, (R)etry? ");
  EXPECT_EQ(sys::IOErrorQuestion(155).size(), 66u) << "the longest question";
}

// A window is current: the question is boxed around the middle of row 11.
void OpenMissingInWindow() {
  ui::InitWindows();
  ui::OpenWindow({1, 1, 10, 4}, ui::Frame::kSingle);
  sys::FileVar f;
  // A chosen retry adds 100, so exit code 2 stands for error 2 without a retry, and 102 would show
  // that one was recorded.
  pc::Halt(sys::OpenForRead(f, "T:\\MISSING.DAT", 1) + 100 * sys::ioErrorState.RetryChosen);
}

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

class AbortRetryTest : public systest::ScratchFolder {};

TEST_F(AbortRetryTest, BoxIgnoresOtherKeysAndAbortReturnsTheCode) {
  // The key queued before the question is thrown away by it. (Waits, not
  // settles: emptying the keyboard polls it, and an empty poll settles.)
  auto r = Drive(&OpenMissingInWindow,
                 "key a\nwait 1\nscreen\nattrs\nkey F1 x Alt-A Enter Esc\nwait 1\nscreen\n"
                 "key a\nsettle\nscreen\n");
  ASSERT_TRUE(Ended(r, 2)) << r;
  ASSERT_EQ(r.screens.size(), 3u);
  const std::string question = "Error 2, File not found:  (A)bort, (R)etry? ";  // 44
  // Columns 14-66 (36 - 22 to 44 + 22), rows 10-12; the text at window column 4.
  const std::string top = Blanks(13) + "┌" + [] {
    // The line character takes three bytes in UTF-8, so it is appended as a string and cannot be
    // repeated as a single char. The row adds up to 13 + 1 + 51 + 1 + 14 = 80 columns.
    std::string s;
    for (int i = 0; i < 51; ++i) s += "─";
    return s;
  }() + "┐" + Blanks(14);
  // Inside the frame, 2 + 44 + 5 makes the same 51 columns as the line above.
  const std::string middle = Blanks(13) + "│" + Blanks(2) + question + Blanks(5) + "│" + Blanks(14);
  // The box looks the same before and after F1, x, Alt-A, Enter and Esc, so none of them was taken
  // as an answer.
  for (int shown : {0, 1}) {
    EXPECT_EQ(r.screens[shown].rows[9], top) << shown;
    EXPECT_EQ(r.screens[shown].rows[10], middle) << shown;
  }
  ASSERT_EQ(r.attrs.size(), 1u);
  // Column 14 is the frame and two blanks follow, so column 17 holds the first letter of the
  // question.
  EXPECT_EQ(r.attrs[0].At(11, 17), 0x70) << "black on light grey";
  EXPECT_EQ(r.screens[2].rows[10], Blanks(80)) << "the box is gone";
}

// No window: the question goes on a new line of the plain screen.
void OpenMissingOnPlainScreen() {
  pc::con::Write("ready");
  sys::FileVar f;
  pc::Halt(sys::OpenForRead(f, "T:\\MISSING.DAT", 1));
}

TEST_F(AbortRetryTest, PlainScreenEchoesTheAnswerAfterEachQuestion) {
  auto r = Drive(&OpenMissingOnPlainScreen,
                 "wait 1\nkey r\nwait 1\nkey R\nwait 1\nkey A\nsettle\nscreen\n");
  ASSERT_TRUE(Ended(r, 2)) << r;
  ASSERT_EQ(r.screens.size(), 1u);
  const std::string question = "Error 2, File not found:  (A)bort, (R)etry? ";
  const auto& s = r.screens[0].rows;
  EXPECT_EQ(s[0], "ready" + Blanks(75));
  // Each retry asks again on a new line, and a small r is echoed as a capital. The 44 characters
  // of the question, the answer and 35 blanks fill the 80 columns.
  EXPECT_EQ(s[1], question + "R" + Blanks(35));
  EXPECT_EQ(s[2], question + "R" + Blanks(35));
  EXPECT_EQ(s[3], question + "A" + Blanks(35));
  EXPECT_EQ(s[4], Blanks(80));
}

std::string ScreenRow(int y) {
  auto mem = pc::VideoMemory(pc::DisplayedSegment());
  std::string s;
  // A cell is two bytes with the character first, hence the factor 2: with 80 columns, row 1
  // starts at byte 160.
  for (int x = 0; x < pc::kColumns; ++x) s += static_cast<char>(mem[(y * pc::kColumns + x) * 2]);
  return s;
}

void OpenThenRead() {
  sys::FileVar f;
  // The exit code tells which check failed: 1 for the open, 2 for the read or its contents, 3 for
  // a leftover error or a retry that was not recorded.
  if (sys::OpenForRead(f, "T:\\LATE.DAT", 1) != 0) pc::Halt(1);
  std::array<pc::Byte, 4> bytes{};
  if (sys::BlockRead(f, bytes) != 0 || std::string(bytes.begin(), bytes.end()) != "late") {
    pc::Halt(2);
  }
  pc::Halt(sys::ioErrorState.IOError == 0 && sys::ioErrorState.RetryChosen ? 0 : 3);
}

TEST_F(AbortRetryTest, LowerCaseRRetriesAndTheOpenSucceedsOnceTheFileIsThere) {
  // Each time the program waits for a key with none queued, the next step
  // runs (it may change files and queue keys); after the last the program
  // is stopped.
  qvtest::HostScope scope;
  const std::string question = "Error 2, File not found:  (A)bort, (R)etry? ";
  const std::vector<std::function<void()>> steps = {
      [&] {
        EXPECT_EQ(ScreenRow(1).substr(0, 44), question);
        pc::PushKey({'r', 0x13});
      },
      [&] {
        EXPECT_EQ(ScreenRow(2).substr(0, 44), question) << "asked again: still missing";
        // The file is written before the key is queued, so the retry which that key sets off
        // already finds it.
        WriteHostFile("late.dat", "late");
        pc::PushKey({'r', 0x13});
      },
  };
  std::size_t next = 0;
  // If the hook queues no key, TestHost::WaitUntil throws pc::StopSignal, so a third question
  // would end the run instead of hanging the test. The lambda holds steps and next by reference,
  // so both must live until RunProgram returns.
  scope.host.onBlock = [&] {
    if (next < steps.size()) steps[next++]();
  };
  pc::PowerOn({});
  int code = pc::RunProgram(OnTestDrive(&OpenThenRead), {});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(next, 2u);
}

// With ReportErrors off nothing is asked: the code comes back at once.
void FailSilently() {
  sys::ioErrorState.ReportErrors = false;
  sys::FileVar f;
  int open = sys::OpenForRead(f, "T:\\NONE.DAT", 1);
  int del = sys::DeleteFile("T:\\NONE.DAT");
  int copy = sys::CopyFile("T:\\NONE.DAT", "T:\\COPY.DAT");
  // Only three results of 2 give exit code 7; a single different one gives 1.
  pc::Halt(open == 2 && del == 2 && copy == 2 ? 7 : 1);
}

TEST_F(AbortRetryTest, ReportErrorsOffReturnsWithoutAQuestion) {
  // The script queues no key, so a question would be left without an answer and the program would
  // not end with 7.
  auto r = Drive(&FailSilently, "settle\nscreen\n");
  EXPECT_TRUE(Ended(r, 7)) << r;
  ASSERT_EQ(r.screens.size(), 1u);
  EXPECT_EQ(r.screens[0].rows[0], Blanks(80));
  EXPECT_FALSE(Exists("COPY.DAT"));
}

}  // namespace
