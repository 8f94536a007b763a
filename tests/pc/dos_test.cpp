/*
 * Drives the DOS file services on real host files: searches, handles, current directories, time
 * stamps, renames and the codes they return. The fixture maps D: to a fresh temporary folder and
 * makes it current, so bare names resolve there, while Put and Get reach the same files directly
 * on the host. Open handles and current directories are state that ResetAllStates clears; the
 * drive map outlives it. So SetUp changes to D: after the reset, and a test that maps a further
 * drive unmaps it again.
 */
#include "pc/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/dos_host.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/state.h"
#include "tests/support/driver.h"

namespace {

namespace fs = std::filesystem;
namespace dos = pc::dos;
using pc::Byte;
using pc::Word;

// A drive D: on a fresh host folder, current and at its root.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "dos-test-XXXXXX").string();
    // mkdtemp writes the real name over the X letters, so it needs a buffer it may change, and
    // tmpl holds the name of the new folder afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    dos::MapDrive('D', dir.string());
    // Also returns each drive to its start directory and makes C: current, so ChDir has to come
    // after it.
    pc::ResetAllStates();
    ASSERT_EQ(dos::ChDir("D:\\"), dos::kOk);
  }
  void TearDown() override {
    // Closes the handles a test left open before their files are deleted.
    pc::ResetAllStates();
    dos::MapDrive('D', "");
    std::error_code ec;
    // Files cannot be deleted from a folder without write permission, so it is given back first.
    // Most tests have no such folder; with ec the call then reports an error and does not throw.
    fs::permissions(dir / "locked", fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }

  // Makes the folders on the way as well, so "Sub/f" needs no preparation.
  void Put(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << text;
  }
  std::string Get(const std::string& rel) {
    std::ifstream in(dir / rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Takes the write permission from owner, group and others alike; the tests expect such a file to
  // carry the DOS read-only attribute.
  void MakeReadOnly(const std::string& rel) {
    fs::permissions(dir / rel,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  // Reads a whole file through the DOS services.
  std::string ReadAll(std::string_view name) {
    dos::Handle h = 0;
    if (dos::Open(name, dos::kOpenRead, h) != dos::kOk) return "<open failed>";
    std::string out;
    // So small that files need several reads. "options" fills the seven bytes exactly, and the end
    // shows only in the next read, which succeeds with a count of 0.
    std::vector<Byte> buf(7);
    Word got = 0;
    while (dos::Read(h, buf, got) == dos::kOk && got > 0)
      out.append(buf.begin(), buf.begin() + got);
    EXPECT_EQ(dos::Close(h), dos::kOk);
    return out;
  }
  // Names found by a search, in order, and the code that ended it.
  std::vector<std::string> Found(std::string_view path, Byte mask, Word* end = nullptr) {
    std::vector<std::string> names;
    dos::SearchRec rec;
    Word code = dos::FindFirst(path, mask, rec);
    // The limit turns a search that never ends into a failed comparison instead of a test that
    // hangs.
    while (code == dos::kOk && names.size() < kSearchLimit) {
      names.push_back(rec.name);
      code = dos::FindNext(rec);
    }
    // This is the code of FindFirst when nothing was found and that of the last FindNext
    // otherwise.
    if (end) *end = code;
    return names;
  }

  static constexpr std::size_t kSearchLimit = 100;  // a search that repeats itself
  fs::path dir;
};

using Names = std::vector<std::string>;

TEST(DosWildcardTest, DosPatternSemantics) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Name and extension are matched apart, split at the last dot, so notes.txt.bak has the
  // extension bak. A pattern without a dot wants a name without an extension, which is why * takes
  // README but not A.TXT. What follows a * within its part is ignored, so A*B.TXT takes AXYZ.TXT.
  // A ? may also stand for no character at the end of a part, so FILE?.TXT takes FILE.TXT.
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "A.TXT", true},
      {"*.*", "..", true},
      {"*", "README", true},
      {"*", "A.TXT", false},
      {"*.", "README", true},
      {"*.", "A.TXT", false},
      {"*.TXT", "notes.txt", true},
      {"*.TXT", "notes.txt.bak", false},
      {"*.BAK", "notes.txt.bak", true},
      {"VORNIKA.*", "vornika.exe", true},
      {"VORNIKA.*", "VORNIKA", true},
      {"VORNIKA.*", "VORNIKAX.EXE", false},
      {"FILE?.TXT", "FILE.TXT", true},
      {"FILE?.TXT", "FILE1.TXT", true},
      {"FILE?.TXT", "FILE12.TXT", false},
      {"??", "ABC", false},
      {"A*B.TXT", "AXYZ.TXT", true},
      {"KIVOS.DAT", "kivos.dat", true},
      {"KIVOS.DAT", "KIVOS.DA", false},
      {"KIVOS.DA", "KIVOS.DAT", false},
      {"", "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
  }
}

TEST(DosTimeTest, PackedLayoutAndCutting) {
  dos::DateTime t{1990, 7, 4, 12, 34, 56};
  // The date is (1990 - 1980) * 512 + 7 * 32 + 4 = 0x14E4 in the high word, the time 12 * 2048 +
  // 34 * 32 + 56 / 2 = 0x645C in the low one.
  EXPECT_EQ(dos::PackTime(t), 0x14E4645Cu);
  dos::DateTime back = dos::UnpackTime(0x14E4645C);
  EXPECT_EQ(back.year, 1990);
  EXPECT_EQ(back.month, 7);
  EXPECT_EQ(back.day, 4);
  EXPECT_EQ(back.hour, 12);
  EXPECT_EQ(back.minute, 34);
  EXPECT_EQ(back.second, 56);
  // Out of range: cut to 1980-2107 and 2-second steps.
  EXPECT_EQ(dos::PackTime({1970, 13, 0, 25, 61, 59}), dos::PackTime({1980, 12, 1, 23, 59, 58}));
  // Seven bits count the years from 1980, so 1980 + 127 = 2107 is the last one; later years stop
  // there and do not wrap round.
  EXPECT_EQ(dos::UnpackTime(dos::PackTime({2200, 1, 1, 0, 0, 0})).year, 2107);
}

TEST(DosErrorTest, HostErrorsBecomeDosCodes) {
  struct Case {
    int err;
    Word code;
  };
  const Case cases[] = {
      {ENOENT, dos::kFileNotFound}, {ENOTDIR, dos::kPathNotFound}, {EMFILE, dos::kTooManyOpenFiles},
      {EACCES, dos::kAccessDenied}, {EROFS, dos::kWriteProtected}, {ENXIO, dos::kDriveNotReady},
      {EXDEV, dos::kNotSameDevice}, {EBADF, dos::kInvalidHandle},
  };
  for (const Case& c : cases) EXPECT_EQ(dos::DosErrorOf(c.err), c.code) << c.err;
  // EIO does not say whether a read or a write failed, so the caller passes the code that fits its
  // call.
  EXPECT_EQ(dos::DosErrorOf(EIO, dos::kWriteFault), dos::kWriteFault);
  EXPECT_EQ(dos::DosErrorOf(EIO, dos::kReadFault), dos::kReadFault);
}

TEST_F(DosTest, AttributeMasksChooseEntriesInNameOrder) {
  Put("plain.txt", "12345");
  Put(".hid", "");
  Put("ro.txt", "");
  MakeReadOnly("ro.txt");
  fs::create_directory(dir / "Sub");
  Put("Sub/inner.dat", "");
  // A minus sorts before a dot, so plain sorting would put this name ahead of "." and "..", which
  // a search must give first.
  Put("Sub/-dash.dat", "");
  struct Case {
    const char* path;
    Byte mask;
    Names names;
  };
  // Plain and read-only files come up under each of the masks but the volume one, while hidden
  // files, whose names start with a dot, and directories need their bit. The order ignores case,
  // or Sub would come before plain.txt. The volume mask gives the label, the first 11 characters
  // of the mapped folder's name, and only in the root.
  const Case cases[] = {
      {"D:\\*.*", 0, {"plain.txt", "ro.txt"}},
      {"D:\\*.*", dos::kAttrReadOnly, {"plain.txt", "ro.txt"}},
      {"D:\\*.*", dos::kAttrHidden, {".hid", "plain.txt", "ro.txt"}},
      {"D:\\*.*", dos::kAttrDirectory, {"plain.txt", "ro.txt", "Sub"}},
      {"D:\\*.*", dos::kAttrAnyFile, {".hid", "plain.txt", "ro.txt", "Sub"}},
      {"D:\\*.TXT", dos::kAttrAnyFile, {"plain.txt", "ro.txt"}},
      {"D:\\SUB\\*.*", dos::kAttrDirectory, {".", "..", "-dash.dat", "inner.dat"}},
      {"d:/sub/*.*", 0, {"-dash.dat", "inner.dat"}},
      {"D:\\SUB", dos::kAttrDirectory, {"Sub"}},
      {"D:\\SUB", 0, {}},
      {"D:\\*.*", dos::kAttrVolume, {fs::path(dir).filename().string().substr(0, 11)}},
      {"D:\\SUB\\*.*", dos::kAttrVolume, {}},
  };
  for (Case c : cases) {
    // The label comes in capitals, but mkdtemp may put small letters in the folder's name. The
    // loop takes each case by value so that it can be changed here.
    if (c.mask == dos::kAttrVolume) {
      for (auto& n : c.names) n = dos::UpperCase(n);
    }
    Word end = 0;
    EXPECT_EQ(Found(c.path, c.mask, &end), c.names) << c.path << " mask " << int(c.mask);
    // A search that finds nothing is "file not found"; one that found
    // something ends with "no more files".
    EXPECT_EQ(end, c.names.empty() ? dos::kFileNotFound : dos::kNoMoreFiles) << c.path;
  }
  dos::SearchRec rec;
  // The entries come as .hid, plain.txt, ro.txt and Sub, so each FindNext below is checked against
  // the next of these.
  ASSERT_EQ(dos::FindFirst("D:\\*.*", dos::kAttrAnyFile, rec), dos::kOk);
  EXPECT_EQ(rec.attr, dos::kAttrHidden | dos::kAttrArchive);
  ASSERT_EQ(dos::FindNext(rec), dos::kOk);
  EXPECT_EQ(rec.size, 5u);
  EXPECT_EQ(rec.attr, dos::kAttrArchive);
  ASSERT_EQ(dos::FindNext(rec), dos::kOk);
  EXPECT_EQ(rec.attr, dos::kAttrReadOnly | dos::kAttrArchive);
  ASSERT_EQ(dos::FindNext(rec), dos::kOk);
  EXPECT_EQ(rec.attr, dos::kAttrDirectory);
  EXPECT_EQ(dos::FindNext(rec), dos::kNoMoreFiles);
  EXPECT_EQ(dos::FindNext(rec), dos::kNoMoreFiles) << "an ended search stays ended";
  EXPECT_EQ(dos::FindFirst("D:\\NOPE\\*.*", 0, rec), dos::kPathNotFound);
  // A file in the place of a folder makes the path wrong, not the file name.
  EXPECT_EQ(dos::FindFirst("D:\\plain.txt\\*.*", 0, rec), dos::kPathNotFound);
  EXPECT_EQ(dos::FindFirst("D:\\*.XYZ", 0, rec), dos::kFileNotFound);
}

// Every Erase changes the folder while the search is under way. A search that only counted its
// position in the current listing would jump over the entry that moves up.
TEST_F(DosTest, ErasingFoundFilesDoesNotSkipAny) {
  for (const char* n : {"a.tmp", "B.TMP", "c.tmp", "d.tmp", "keep.txt"}) Put(n, "x");
  dos::SearchRec rec;
  Word code = dos::FindFirst("*.TMP", 0, rec);
  // The bound ends the loop even if the search keeps giving the same name.
  for (int i = 0; code == dos::kOk && i < 10; ++i) {
    EXPECT_EQ(dos::Erase(rec.name), dos::kOk) << rec.name;
    code = dos::FindNext(rec);
  }
  EXPECT_EQ(code, dos::kNoMoreFiles);
  EXPECT_EQ(Found("*.*", 0), Names{"keep.txt"});
}

TEST_F(DosTest, NamesResolveCaseInsensitivelyAndNewNamesKeepTheirCase) {
  Put("Data/Tovik.opt", "options");
  EXPECT_EQ(ReadAll("d:\\DATA\\TOVIK.OPT"), "options");
  EXPECT_EQ(ReadAll("D:/data/tovik.opt"), "options");
  std::string host;
  // Parts that exist take the host's spelling, whatever the caller typed.
  ASSERT_EQ(dos::ResolvePath("D:\\DATA\\TOVIK.OPT", host), dos::kOk);
  EXPECT_EQ(host, (dir / "Data" / "Tovik.opt").string());
  // The last part may be new and then keeps its spelling, while the folders before it must exist:
  // D:\NOPE\X fails below.
  ASSERT_EQ(dos::ResolvePath("D:\\data\\NewFile.Txt", host), dos::kOk);
  EXPECT_EQ(host, (dir / "Data" / "NewFile.Txt").string());
  EXPECT_EQ(dos::ResolvePath("D:\\NOPE\\X", host), dos::kPathNotFound);
  EXPECT_EQ(dos::ResolvePath("Q:\\X", host), dos::kInvalidDrive);

  // Create of an existing name in another case truncates that file.
  dos::Handle h = 0;
  ASSERT_EQ(dos::Create("D:\\data\\TOVIK.OPT", h), dos::kOk);
  ASSERT_EQ(dos::Close(h), dos::kOk);
  EXPECT_EQ(Get("Data/Tovik.opt"), "");
  // On a host that tells cases apart, a Create that took the name as typed would have left this
  // second file.
  EXPECT_FALSE(fs::exists(dir / "Data" / "TOVIK.OPT"));
  // A new name is created as given.
  ASSERT_EQ(dos::Create("D:\\DATA\\NewFile.Txt", h), dos::kOk);
  ASSERT_EQ(dos::Close(h), dos::kOk);
  EXPECT_TRUE(fs::exists(dir / "Data" / "NewFile.Txt"));
  // The exact spelling wins over another case.
  Put("abc", "lower");
  Put("ABC", "upper");
  EXPECT_EQ(ReadAll("ABC"), "upper");
  EXPECT_EQ(ReadAll("abc"), "lower");
}

TEST_F(DosTest, FailuresGiveDosCodes) {
  Put("plain.txt", "x");
  Put("ro.txt", "keep");
  MakeReadOnly("ro.txt");
  fs::create_directory(dir / "Sub");
  dos::Handle h = 0;
  struct Case {
    const char* what;
    Word got;
    Word want;
  };
  // The calls run while the table is built, row by row, so their results are in place before the
  // first check. Each one has to fail and change nothing, or the rows after it would meet other
  // files. An unmapped drive gives path not found from Open but invalid drive from ChDir.
  const Case cases[] = {
      {"open missing", dos::Open("D:\\missing.txt", dos::kOpenRead, h), dos::kFileNotFound},
      {"open in missing folder", dos::Open("D:\\NOPE\\x.txt", dos::kOpenRead, h),
       dos::kPathNotFound},
      {"open through a file", dos::Open("D:\\plain.txt\\x", dos::kOpenRead, h), dos::kPathNotFound},
      {"open above the root", dos::Open("D:\\..\\x", dos::kOpenRead, h), dos::kPathNotFound},
      {"open on unmapped drive", dos::Open("Q:\\x", dos::kOpenRead, h), dos::kPathNotFound},
      {"open bad mode", dos::Open("D:\\plain.txt", 3, h), dos::kInvalidAccess},
      {"open folder", dos::Open("D:\\SUB", dos::kOpenRead, h), dos::kAccessDenied},
      {"open read-only for write", dos::Open("D:\\RO.TXT", dos::kOpenWrite, h), dos::kAccessDenied},
      {"create over read-only", dos::Create("D:\\ro.txt", h), dos::kAccessDenied},
      {"create over folder", dos::Create("D:\\sub", h), dos::kAccessDenied},
      {"create in missing folder", dos::Create("D:\\NOPE\\x.txt", h), dos::kPathNotFound},
      {"erase missing", dos::Erase("D:\\missing.txt"), dos::kFileNotFound},
      {"erase read-only", dos::Erase("D:\\ro.txt"), dos::kAccessDenied},
      {"erase folder", dos::Erase("D:\\Sub"), dos::kAccessDenied},
      {"mkdir existing", dos::MkDir("D:\\SUB"), dos::kAccessDenied},
      {"mkdir in missing folder", dos::MkDir("D:\\NOPE\\NEW"), dos::kPathNotFound},
      {"chdir to file", dos::ChDir("D:\\plain.txt"), dos::kPathNotFound},
      {"chdir missing", dos::ChDir("D:\\NOPE"), dos::kPathNotFound},
      {"chdir unmapped drive", dos::ChDir("Q:\\"), dos::kInvalidDrive},
      {"rename missing", dos::Rename("D:\\missing", "D:\\other"), dos::kFileNotFound},
      {"rename into missing folder", dos::Rename("D:\\plain.txt", "D:\\NOPE\\x"),
       dos::kPathNotFound},
      {"rename onto read-only", dos::Rename("D:\\plain.txt", "D:\\ro.txt"), dos::kAccessDenied},
      {"rename across drives", dos::Rename("D:\\plain.txt", "C:\\plain.txt"), dos::kNotSameDevice},
      {"close unopened", dos::Close(7), dos::kInvalidHandle},
      {"close standard device", dos::Close(1), dos::kInvalidHandle},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // The refused Create must not have emptied the read-only file, nor the refused Rename replaced
  // it.
  EXPECT_EQ(Get("ro.txt"), "keep");
  EXPECT_TRUE(fs::exists(dir / "plain.txt"));

  // Handles open for one direction refuse the other.
  std::vector<Byte> buf(4);
  Word n = 0;
  ASSERT_EQ(dos::Open("D:\\plain.txt", dos::kOpenRead, h), dos::kOk);
  EXPECT_EQ(dos::Write(h, buf, n), dos::kAccessDenied);
  ASSERT_EQ(dos::Close(h), dos::kOk);
  // The first close gave the number up, so a second one is refused like that of a handle never
  // opened.
  EXPECT_EQ(dos::Close(h), dos::kInvalidHandle);
  ASSERT_EQ(dos::Open("D:\\plain.txt", dos::kOpenWrite, h), dos::kOk);
  EXPECT_EQ(dos::Read(h, buf, n), dos::kAccessDenied);
  ASSERT_EQ(dos::Close(h), dos::kOk);
  EXPECT_EQ(dos::Read(h, buf, n), dos::kInvalidHandle);
}

TEST_F(DosTest, HandlesRunOutAtFifteenAndResetClosesThem) {
  Put("f", "x");
  std::vector<dos::Handle> open;
  dos::Handle h = 0;
  while (dos::Open("f", dos::kOpenRead, h) == dos::kOk) open.push_back(h);
  EXPECT_EQ(dos::Open("f", dos::kOpenRead, h), dos::kTooManyOpenFiles);
  // The numbers below kFirstHandle belong to the standard devices, so the files a program can open
  // are the rest of the table.
  ASSERT_EQ(open.size(), std::size_t{dos::kHandleCount - dos::kFirstHandle});
  EXPECT_EQ(open.front(), dos::kFirstHandle);
  // One from the middle, to show that the table is searched for a free place and not just filled
  // at its end.
  ASSERT_EQ(dos::Close(open[3]), dos::kOk);
  ASSERT_EQ(dos::Open("f", dos::kOpenRead, h), dos::kOk);
  EXPECT_EQ(h, open[3]) << "a freed handle is used again";
  pc::ResetAllStates();
  std::vector<Byte> buf(1);
  Word n = 0;
  // The number was good before the reset; now no file stands behind it.
  EXPECT_EQ(dos::Read(open[0], buf, n), dos::kInvalidHandle);
}

TEST_F(DosTest, EachProgramRunStartsWithNoFilesOpenAndTheStartDirectory) {
  pc::PowerOn({});
  Put("Sub/f", "x");
  // Captured by reference, so the second run can try the number that the first one left open.
  dos::Handle leaked = 0;
  pc::RunProgram(
      [&] {
        // A failing ASSERT in here leaves the lambda only; the test goes on with the second run.
        ASSERT_EQ(dos::ChDir("D:\\SUB"), dos::kOk);
        ASSERT_EQ(dos::Open("F", dos::kOpenRead, leaked), dos::kOk);
      },
      {});
  pc::RunProgram(
      [&] {
        std::vector<Byte> buf(1);
        Word n = 0;
        EXPECT_EQ(dos::Read(leaked, buf, n), dos::kInvalidHandle);
        std::string cur;
        ASSERT_EQ(dos::GetCurDir(cur), dos::kOk);
        // The first run ended on D:, yet the next one starts on C:.
        EXPECT_EQ(cur.substr(0, 2), "C:");
        // A drive without a path makes that drive current and shows the directory kept for it.
        ASSERT_EQ(dos::ChDir("D:"), dos::kOk);
        ASSERT_EQ(dos::GetCurDir(cur), dos::kOk);
        EXPECT_EQ(cur, "D:\\") << "the drive map stays, its directory starts over";
      },
      {});
}

TEST_F(DosTest, FolderPermissionsRefuseNewFiles) {
  fs::create_directory(dir / "locked");
  // Without write permission the folder can be read and entered, but nothing can be made in it.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  // Folder permissions do not bind root: the calls run as a user.
  std::string codes = qvtest::WithoutRoot(dir.string(), [] {
    dos::Handle h = 0;
    Word create = dos::Create("D:\\LOCKED\\new.txt", h);
    Word mkdir = dos::MkDir("D:\\LOCKED\\NEW");
    // WithoutRoot hands back a string, so the two codes travel as text with a blank between them.
    return std::to_string(create) + " " + std::to_string(mkdir);
  });
  const std::string denied = std::to_string(dos::kAccessDenied);
  EXPECT_EQ(codes, denied + " " + denied);
  EXPECT_FALSE(fs::exists(dir / "locked" / "new.txt"));
}

TEST_F(DosTest, ReadWriteSeekAndSize) {
  dos::Handle h = 0;
  ASSERT_EQ(dos::Create("D:\\data.bin", h), dos::kOk);
  const std::string text = "hello world";
  Word n = 0;
  ASSERT_EQ(dos::Write(h, {reinterpret_cast<const Byte*>(text.data()), text.size()}, n), dos::kOk);
  EXPECT_EQ(n, text.size());
  std::uint32_t size = 0;
  ASSERT_EQ(dos::FileSize(h, size), dos::kOk);
  EXPECT_EQ(size, text.size());
  ASSERT_EQ(dos::Seek(h, 6), dos::kOk);
  std::vector<Byte> buf(10, 0);
  // Ten bytes are asked for, but from position 6 of 11 only the five of "world" are left.
  ASSERT_EQ(dos::Read(h, buf, n), dos::kOk) << "a short read is no error";
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + n), "world");
  ASSERT_EQ(dos::Read(h, buf, n), dos::kOk);
  // The end of the file is no error either: the call succeeds and the count is 0.
  EXPECT_EQ(n, 0);
  // Writing past the end leaves a gap of zeros.
  ASSERT_EQ(dos::Seek(h, 13), dos::kOk);
  // The file is 11 bytes long, so a byte at position 13 leaves zeros at 11 and 12 and makes the
  // size 14.
  ASSERT_EQ(dos::Write(h, std::vector<Byte>{'!'}, n), dos::kOk);
  ASSERT_EQ(dos::Close(h), dos::kOk);
  EXPECT_EQ(Get("data.bin"), std::string("hello world\0\0!", 14));
  // Reading and writing in place.
  ASSERT_EQ(dos::Open("D:\\DATA.BIN", dos::kOpenReadWrite, h), dos::kOk);
  ASSERT_EQ(dos::Seek(h, 0), dos::kOk);
  ASSERT_EQ(dos::Write(h, std::vector<Byte>{'J'}, n), dos::kOk);
  // Reading and writing share one position: the J moved it to 1, so the read goes on with "ello".
  ASSERT_EQ(dos::Read(h, std::span(buf).first(4), n), dos::kOk);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + n), "ello");
  ASSERT_EQ(dos::Close(h), dos::kOk);
  EXPECT_EQ(Get("data.bin").substr(0, 5), "Jello");
}

TEST_F(DosTest, FullDiskGivesAShortWrite) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no full device";
  // Every write to /dev/full fails for lack of space. The name is found as FULL because names
  // resolve in any case.
  dos::MapDrive('F', "/dev");
  dos::Handle h = 0;
  ASSERT_EQ(dos::Open("F:\\FULL", dos::kOpenWrite, h), dos::kOk);
  std::vector<Byte> data(100, 'x');
  // Starts at a value other than 0, so that the 0 below must come from Write.
  Word put = 77;
  // A full disk shows in the count, not in the code, so a caller has to compare the count with
  // what it asked for.
  EXPECT_EQ(dos::Write(h, data, put), dos::kOk);
  EXPECT_EQ(put, 0) << "nothing was stored";
  EXPECT_EQ(dos::Close(h), dos::kOk);
  // TearDown unmaps only D:.
  dos::MapDrive('F', "");
}

TEST_F(DosTest, TimeStampsRoundTripAndSurviveLaterWrites) {
  // The seconds are even, since a packed time keeps steps of two and 15 would not come back as 15.
  const dos::PackedTime stamp = dos::PackTime({2001, 2, 3, 14, 15, 16});
  dos::Handle h = 0;
  ASSERT_EQ(dos::Create("stamp.txt", h), dos::kOk);
  ASSERT_EQ(dos::SetFTime(h, stamp), dos::kOk);
  Word n = 0;
  // A write makes the host set a new modification time, so the stamp set before it has to be kept
  // against that, now and after Close.
  ASSERT_EQ(dos::Write(h, std::vector<Byte>{'a', 'b'}, n), dos::kOk);
  dos::PackedTime t = 0;
  ASSERT_EQ(dos::GetFTime(h, t), dos::kOk);
  EXPECT_EQ(t, stamp);
  ASSERT_EQ(dos::Close(h), dos::kOk);

  ASSERT_EQ(dos::Open("STAMP.TXT", dos::kOpenRead, h), dos::kOk);
  ASSERT_EQ(dos::GetFTime(h, t), dos::kOk);
  EXPECT_EQ(t, stamp);
  ASSERT_EQ(dos::Close(h), dos::kOk);
  dos::SearchRec rec;
  ASSERT_EQ(dos::FindFirst("stamp.txt", 0, rec), dos::kOk);
  EXPECT_EQ(rec.time, stamp);
  EXPECT_EQ(rec.size, 2u);

  // A new file carries the local time of now.
  Put("new.txt", "");
  ASSERT_EQ(dos::FindFirst("new.txt", 0, rec), dos::kOk);
  dos::DateTime d = dos::UnpackTime(rec.time);
  struct tm local {};
  // struct tm counts years from 1900 and months from 0, DOS from 1980 and 1, with DateTime holding
  // the full year.
  local.tm_year = d.year - 1900;
  local.tm_mon = d.month - 1;
  local.tm_mday = d.day;
  local.tm_hour = d.hour;
  local.tm_min = d.minute;
  local.tm_sec = d.second;
  // A negative value lets mktime find out whether summer time applies.
  local.tm_isdst = -1;
  // Up to two seconds are lost in the packed time; the rest allows for the clock moving on during
  // the test.
  EXPECT_LE(std::abs(std::difftime(std::time(nullptr), std::mktime(&local))), 4.0);
}

TEST_F(DosTest, RenameMovesReplacesAndChangesCase) {
  Put("plain.txt", "one");
  Put("other.txt", "two");
  ASSERT_EQ(dos::Rename("PLAIN.TXT", "Moved.Txt"), dos::kOk);
  EXPECT_FALSE(fs::exists(dir / "plain.txt"));
  EXPECT_EQ(Get("Moved.Txt"), "one");
  // The existing target gives the name: the content changes but the host spelling stays other.txt.
  ASSERT_EQ(dos::Rename("moved.txt", "OTHER.TXT"), dos::kOk);
  EXPECT_EQ(Get("other.txt"), "one") << "the target is replaced";
  EXPECT_EQ(Found("*.*", 0), Names{"other.txt"});
  // Here the target is found to be the source itself. It must be respelled, not removed first to
  // make room.
  ASSERT_EQ(dos::Rename("other.txt", "OTHER.txt"), dos::kOk);
  EXPECT_EQ(Found("*.*", 0), Names{"OTHER.txt"});
  fs::create_directory(dir / "Sub");
  // The folder sub is found as Sub, while the new file name keeps its spelling.
  ASSERT_EQ(dos::Rename("OTHER.txt", "sub\\Inside.txt"), dos::kOk);
  EXPECT_EQ(Get("Sub/Inside.txt"), "one");
  ASSERT_EQ(dos::Erase("SUB\\INSIDE.TXT"), dos::kOk);
  EXPECT_FALSE(fs::exists(dir / "Sub" / "Inside.txt"));
  EXPECT_EQ(dos::Erase("SUB\\INSIDE.TXT"), dos::kFileNotFound);
}

TEST_F(DosTest, CurrentDirectoriesPerDrive) {
  fs::create_directories(dir / "Sub" / "Deep");
  Put("Sub/Deep/x.txt", "deep");
  std::string cur;
  ASSERT_EQ(dos::GetCurDir(cur), dos::kOk);
  EXPECT_EQ(cur, "D:\\");
  ASSERT_EQ(dos::ChDir("sub\\deep"), dos::kOk);
  ASSERT_EQ(dos::GetCurDir(cur), dos::kOk);
  EXPECT_EQ(cur, "D:\\SUB\\DEEP");
  EXPECT_EQ(ReadAll("X.TXT"), "deep");
  EXPECT_EQ(ReadAll("..\\DEEP\\X.TXT"), "deep");
  // Relative to D:\SUB\DEEP, so the new folder lies beside DEEP.
  ASSERT_EQ(dos::MkDir("..\\New"), dos::kOk);
  EXPECT_TRUE(fs::is_directory(dir / "Sub" / "New"));

  struct Case {
    const char* name;
    const char* full;
  };
  // Expanding works on the text alone, so D:\X\Y need not exist. A name after a bare drive starts
  // from that drive's directory: D:..\b goes from SUB\DEEP up to SUB and gives D:\SUB\B. A leading
  // backslash starts at the root, and a slash at the end is dropped.
  const Case cases[] = {
      {"a.txt", "D:\\SUB\\DEEP\\A.TXT"}, {"D:..\\b", "D:\\SUB\\B"}, {"\\c\\.\\d", "D:\\C\\D"},
      {"D:", "D:\\SUB\\DEEP"},           {"d:/x/y/", "D:\\X\\Y"},
  };
  for (const Case& c : cases) {
    std::string full;
    ASSERT_EQ(dos::ExpandName(c.name, full), dos::kOk) << c.name;
    EXPECT_EQ(full, c.full) << c.name;
  }
  std::string full;
  EXPECT_EQ(dos::ExpandName("Q:x", full), dos::kInvalidDrive);

  // Naming another drive makes it current; D: keeps its directory.
  ASSERT_EQ(dos::ChDir("C:"), dos::kOk);
  ASSERT_EQ(dos::GetCurDir(cur), dos::kOk);
  EXPECT_EQ(cur.substr(0, 3), "C:\\");
  ASSERT_EQ(dos::ChDir("D:"), dos::kOk);
  ASSERT_EQ(dos::GetCurDir(cur), dos::kOk);
  EXPECT_EQ(cur, "D:\\SUB\\DEEP");

  // Fresh state returns D: to its root and C: to the host's working directory.
  pc::ResetAllStates();
  ASSERT_EQ(dos::GetCurDir(cur), dos::kOk);
  std::string cwd = fs::current_path().string();
  // C: shows the host's root, so only the separators differ: /tmp/work becomes C:\TMP\WORK.
  for (char& ch : cwd) ch = ch == '/' ? '\\' : ch;
  EXPECT_EQ(cur, "C:" + dos::UpperCase(cwd));
  std::string host;
  // The name is in capitals by now, so resolving has to find the host's spelling again. The check
  // asks for the same folder and not the same text, which links on the way could change.
  ASSERT_EQ(dos::ResolvePath(cur, host), dos::kOk);
  EXPECT_TRUE(fs::equivalent(host, fs::current_path())) << host;
  ASSERT_EQ(dos::ChDir("D:"), dos::kOk);
  ASSERT_EQ(dos::GetCurDir(cur), dos::kOk);
  EXPECT_EQ(cur, "D:\\");
}

}  // namespace
