/*
 * Exercises sys::CopyFile on drive T:, whose files the tests also write and read from the host
 * side. Some tests call it directly after Boot, with questions switched off; others hand a small
 * program to Drive, which answers the questions by script and takes the result as an exit code
 * from pc::Halt. MakeSource and ExpectCopied belong together: both rebuild the same Pattern from
 * the size alone and rely on the same stamp.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <string>

#include "pc/dos.h"
#include "pc/program.h"
#include "sys/fileops.h"
#include "sys/filevar.h"
#include "sys/ioerror.h"
#include "sys_fixture.h"

namespace {

using pc::Byte;

// 1995-06-15 13:45:30 as a DOS stamp.
constexpr pc::dos::PackedTime kStamp =
    (((1995u - 1980u) << 9 | 6u << 5 | 15u) << 16) | (13u << 11 | 45u << 5 | 30u / 2u);

std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  // i * 7 alone would repeat every 256 bytes, and a block copied to the wrong place could go
  // unnoticed. The i / 251 term shifts the sequence: byte 0 is 0, but byte 256 is 1.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

class CopyFileTest : public systest::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    Boot();
    sys::ioErrorState.ReportErrors = false;
  }
  void MakeSource(std::size_t size) {
    WriteHostFile("SRC.BIN", Pattern(size));
    pc::dos::Handle h = 0;
    ASSERT_EQ(pc::dos::Open("T:\\SRC.BIN", pc::dos::kOpenReadWrite, h), 0);
    // Set after the contents are written, since a later write would change the file time again.
    ASSERT_EQ(pc::dos::SetFTime(h, kStamp), 0);
    ASSERT_EQ(pc::dos::Close(h), 0);
  }
  void ExpectCopied(std::size_t size) {
    EXPECT_EQ(ReadHostFile("DST.BIN"), Pattern(size)) << size;
    pc::dos::SearchRec rec;
    ASSERT_EQ(pc::dos::FindFirst("T:\\DST.BIN", pc::dos::kAttrAnyFile, rec), 0);
    EXPECT_EQ(rec.time, kStamp) << size;
    EXPECT_EQ(rec.size, size);
  }
};

TEST_F(CopyFileTest, CopiesEverySizeAroundTheBufferAndKeepsTheStamp) {
  // An empty file, one byte below, at and above a full buffer, and two full buffers with 5 bytes
  // over. The rounds share one DST.BIN, so each after the first also replaces an earlier copy.
  for (std::size_t size : {std::size_t{0}, sys::kCopyBufferMax - 1, sys::kCopyBufferMax,
                           sys::kCopyBufferMax + 1, 2 * sys::kCopyBufferMax + 5}) {
    MakeSource(size);
    std::size_t free = pc::LargestFreeBlock();
    ASSERT_EQ(sys::CopyFile("T:\\SRC.BIN", "T:\\DST.BIN"), 0) << size;
    ExpectCopied(size);
    EXPECT_EQ(pc::LargestFreeBlock(), free) << "the buffer is given back";
  }
}

TEST_F(CopyFileTest, BufferShrinksToTheLargestFreeBlock) {
  constexpr std::size_t kFree = 100;
  // Holds all but 100 bytes of the largest free block until the test ends; the sizes 99, 100, 101
  // and 301 lie around a buffer of that length.
  pc::HeapBlock hold(pc::LargestFreeBlock() - kFree);
  for (std::size_t size : {kFree - 1, kFree, kFree + 1, 3 * kFree + 1}) {
    MakeSource(size);
    ASSERT_EQ(sys::CopyFile("T:\\SRC.BIN", "T:\\DST.BIN"), 0) << size;
    ExpectCopied(size);
  }
}

TEST_F(CopyFileTest, ReplacesALongerDestination) {
  // A copy that did not truncate would leave 4990 old bytes behind the 10 new ones.
  WriteHostFile("DST.BIN", Pattern(5000));
  MakeSource(10);
  ASSERT_EQ(sys::CopyFile("T:\\SRC.BIN", "T:\\DST.BIN"), 0);
  ExpectCopied(10);
}

// Open failures: each answer of A to the open's question is followed by the
// copy's own question; R there starts the open over.
void CopyMissing() { pc::Halt(sys::CopyFile("T:\\NONE.BIN", "T:\\DST.BIN")); }

TEST_F(CopyFileTest, FailedOpenAsksTwiceAndRetryStartsOver) {
  const std::string question = "Error 2, File not found:  (A)bort, (R)etry? ";
  // Each question takes one answer. In "raa" the r repeats only the open, then one a gives up the
  // open and the other the copy. In "arAa" the r answers the copy's question, so both questions
  // come again.
  struct Case {
    std::string answers;
    int questions;
  } cases[] = {{"aa", 2}, {"arAa", 4}, {"raa", 3}};
  for (const auto& c : cases) {
    std::string script;
    // Waits, not settles: the question's first keyboard poll may find nothing.
    for (char a : c.answers) script += std::string("wait 1\nkey ") + a + "\n";
    auto r = Drive(&CopyMissing, script + "settle\nscreen\n");
    ASSERT_TRUE(systest::Ended(r, 2)) << c.answers << r;
    const auto& rows = r.screens.at(0).rows;
    for (int i = 0; i < c.questions; ++i) {
      char echo = static_cast<char>(std::toupper(c.answers[static_cast<std::size_t>(i)]));
      // Questions start on the second row, so question i is at index i + 1. It is 44 characters
      // long, and the 45th is the answer, echoed in upper case.
      EXPECT_EQ(rows[static_cast<std::size_t>(i) + 1].substr(0, 45), question + echo) << c.answers;
    }
    EXPECT_EQ(rows[static_cast<std::size_t>(c.questions) + 1].substr(0, 5), "     ") << c.answers;
  }
  EXPECT_FALSE(Exists("DST.BIN"));
}

void CopyMissingDestFolder() { pc::Halt(sys::CopyFile("T:\\SRC.BIN", "T:\\NODIR\\DST.BIN")); }

TEST_F(CopyFileTest, FailedCreateAsksTwiceAndAbortReturnsItsCode) {
  MakeSource(3);
  auto r = Drive(&CopyMissingDestFolder, "wait 1\nkey a\nwait 1\nkey a\nsettle\nscreen\n");
  ASSERT_TRUE(systest::Ended(r, 3)) << r;
  EXPECT_EQ(r.screens.at(0).rows[2].substr(0, 45), "Error 3, Path not found:  (A)bort, (R)etry? A");
  EXPECT_EQ(ReadHostFile("SRC.BIN"), Pattern(3));
}

// Host files may not grow beyond kLimit bytes during the copy: the write of
// the second block fails. Only the soft limit changes, so it can be restored.
constexpr rlim_t kLimit = 40000;

void CopyIntoLimit(rlim_t hardLimit) {
  rlimit limit{kLimit, hardLimit};
  setrlimit(RLIMIT_FSIZE, &limit);
  sys::CopyFile("T:\\SRC.BIN", "T:\\DST.BIN");
  pc::Halt(0);
}

TEST_F(CopyFileTest, FailedWriteRemovesThePartialCopyAndEndsWithTheCode) {
  MakeSource(3 * sys::kCopyBufferMax);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  ASSERT_GT(saved.rlim_max, kLimit);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write fails with an error that the copy can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  auto r = Drive([&] { CopyIntoLimit(saved.rlim_max); }, "settle\nscreen\n");
  // Restored before the first assertion on the run, because a failing ASSERT leaves the test at
  // once and the limit would stay on for later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_TRUE(systest::Ended(r, sys::kDiskWriteError)) << r;
  EXPECT_EQ(r.screens.at(0).rows[0], "Error 101" + std::string(71, ' '));
  EXPECT_FALSE(Exists("DST.BIN")) << "no partial copy is left";
  EXPECT_EQ(ReadHostFile("SRC.BIN"), Pattern(3 * sys::kCopyBufferMax));
}

}  // namespace
