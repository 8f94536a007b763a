/*
 * Checks the file routines of sys against files on the host: a test writes a file from one side,
 * host or T: path, and looks at it from the other. SetUp boots the machine and switches questions
 * off, so failures come back as codes. A routine's outcome can show both in its return value and
 * in the shared sys::ioErrorState.IOError, and some tests compare the two.
 */
#include "sys/fileops.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "pc/dos.h"
#include "sys/filevar.h"
#include "sys/ioerror.h"
#include "sys_fixture.h"

namespace {

using pc::Byte;

class FileOpsTest : public systest::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    Boot();
    sys::ioErrorState.ReportErrors = false;  // nothing here may wait for an answer
  }
};

// The span only views the characters, so the text must outlive it, as a string literal does.
std::span<const Byte> Bytes(std::string_view s) {
  return {reinterpret_cast<const Byte*>(s.data()), s.size()};
}

TEST_F(FileOpsTest, FileExistsFindsFilesAndDirectoriesButNotDotNames) {
  // Mixed case on the host, while the names below are all upper or all lower case: both must find
  // it.
  WriteHostFile("Data.TXT", "x");
  std::filesystem::create_directory(Host("sub"));
  struct Case {
    const char* name;
    bool exists;
  } cases[] = {
      {"T:\\DATA.TXT", true},  {"t:\\data.txt", true}, {"T:\\SUB", true},
      {"T:\\NONE.TXT", false}, {".", false},           {"..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::FileExists(c.name), c.exists) << c.name;
}

TEST_F(FileOpsTest, GetFileSizeGivesTheSizeOrZeroWithTheSearchError) {
  WriteHostFile("FIVE.BIN", "12345");
  // A leftover value, so that the 0 expected below shows that a successful call clears it.
  sys::ioErrorState.IOError = 99;
  EXPECT_EQ(sys::GetFileSize("T:\\FIVE.BIN"), 5u);
  EXPECT_EQ(sys::ioErrorState.IOError, 0);

  pc::dos::SearchRec rec;
  // The expected code is taken from the search itself, so the test does not depend on which number
  // a missing file gives.
  pc::Word searchError = pc::dos::FindFirst("T:\\NONE.BIN", pc::dos::kAttrAnyFile, rec);
  ASSERT_NE(searchError, 0);
  EXPECT_EQ(sys::GetFileSize("T:\\NONE.BIN"), 0u);
  EXPECT_EQ(sys::ioErrorState.IOError, searchError);
}

TEST_F(FileOpsTest, RecordFilesRoundTripAndReadOnlyOpensRefuseWrites) {
  sys::FileVar f;
  ASSERT_EQ(sys::OpenForWrite(f, "T:\\REC.DAT", 1), 0);
  EXPECT_EQ(sys::BlockWrite(f, Bytes("abcdef")), 0);
  EXPECT_EQ(sys::CloseFile(f), 0);
  EXPECT_EQ(ReadHostFile("REC.DAT"), "abcdef");

  // Opened with records of 2 bytes instead of 1, the 6 bytes count as 3 records. Seeking to record
  // 1 skips "ab", and the 4-byte read then takes "cdef" and stops at the end, which makes the next
  // read fail.
  ASSERT_EQ(sys::OpenForRead(f, "T:\\REC.DAT", 2), 0);
  std::uint32_t records = 0;
  EXPECT_EQ(sys::RecordCount(f, records), 0);
  EXPECT_EQ(records, 3u);
  std::array<Byte, 4> got{};
  EXPECT_EQ(sys::SeekRecord(f, 1), 0);
  EXPECT_EQ(sys::BlockRead(f, got), 0);
  EXPECT_EQ(std::string(got.begin(), got.end()), "cdef");
  EXPECT_EQ(sys::BlockRead(f, got), sys::kDiskReadError) << "past the end";
  EXPECT_NE(sys::BlockWrite(f, Bytes("zz")), 0) << "opened read-only";
  EXPECT_EQ(sys::CloseFile(f), 0);
  EXPECT_EQ(sys::CloseFile(f), sys::kFileNotOpen);
  EXPECT_EQ(ReadHostFile("REC.DAT"), "abcdef");
}

TEST_F(FileOpsTest, OpenForWriteTruncatesAnExistingFile) {
  WriteHostFile("OLD.DAT", "old contents");
  sys::FileVar f;
  ASSERT_EQ(sys::OpenForWrite(f, "T:\\old.dat", 1), 0);
  EXPECT_EQ(sys::CloseFile(f), 0);
  EXPECT_EQ(ReadHostFile("OLD.DAT"), "");
}

TEST_F(FileOpsTest, TextFilesReadLinesWhateverTheLineEnd) {
  sys::FileVar f;
  ASSERT_EQ(sys::OpenForWrite(f, "T:\\LINES.TXT", sys::kTextFile), 0);
  // The lines end in CR LF, in LF and in a lone CR. The next write begins with CR LF, which makes
  // an empty line between "three" and "last".
  EXPECT_EQ(sys::WriteText(f, "one\r\ntwo\nthree\r"), 0);
  // The literal is split because \x1A would otherwise take the first letters of "after" as further
  // hex digits.
  EXPECT_EQ(sys::WriteText(f,
                           "\r\nlast\x1A"
                           "after"),
            0);
  // A file opened as text refuses block writes even though it is open for writing.
  EXPECT_EQ(sys::BlockWrite(f, Bytes("x")), sys::kFileNotOpenForOutput);
  EXPECT_EQ(sys::CloseFile(f), 0);

  ASSERT_EQ(sys::OpenForRead(f, "T:\\LINES.TXT", sys::kTextFile), 0);
  std::string line;
  for (const char* expected : {"one", "two", "three", "", "last"}) {
    ASSERT_FALSE(sys::AtEndOfText(f)) << expected;
    EXPECT_EQ(sys::ReadLine(f, line), 0);
    EXPECT_EQ(line, expected);
  }
  EXPECT_TRUE(sys::AtEndOfText(f)) << "Ctrl-Z ends the text";
  // The file is open for reading here, so WriteText is refused with the same code.
  EXPECT_EQ(sys::WriteText(f, "x"), sys::kFileNotOpenForOutput);
}

TEST_F(FileOpsTest, FailedOpensAndDeleteReturnTheLowByteOfIOError) {
  sys::FileVar f;
  EXPECT_EQ(sys::OpenForRead(f, "T:\\NONE.DAT", 1), 2);
  EXPECT_EQ(sys::ioErrorState.IOError, 2);
  // A missing folder on the way gives 3, where a missing file gives 2.
  EXPECT_EQ(sys::OpenForWrite(f, "T:\\NODIR\\NEW.DAT", 1), 3);
  EXPECT_EQ(sys::DeleteFile("T:\\NONE.DAT"), 2);

  WriteHostFile("GONE.DAT", "x");
  EXPECT_EQ(sys::DeleteFile("T:\\gone.dat"), 0);
  EXPECT_EQ(sys::ioErrorState.IOError, 0);
  EXPECT_FALSE(Exists("GONE.DAT"));
}

}  // namespace
