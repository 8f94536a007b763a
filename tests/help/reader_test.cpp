// The help file reader: index, page records, failures and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "help/help.h"
#include "help_files.h"
#include "pc/clock.h"
#include "sys/ioerror.h"
#include "tests/support/driver.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace {

using help::HelpPage;
using helptest::Byte;
using helptest::Page;
using helptest::Word;

constexpr std::string_view kName = "QVANE.HXQ";

// ---- The record walk --------------------------------------------------------

std::vector<Byte> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(HelpRecordTest, ReadsLinesPageNumbersAndLinks) {
  Page p{{"Title", "", "Second body line"}, 7, 9, {{3, 2, 5, 0xEE, 42}, {1, 14, 40, 0, 100}}};
  HelpPage page;
  ASSERT_TRUE(help::ParseHelpRecord(Bytes(helptest::Record(p)), page));
  EXPECT_EQ(page.Lines[0], "Title");
  EXPECT_EQ(page.Lines[1], "");
  EXPECT_EQ(page.Lines[2], "Second body line");
  EXPECT_EQ(page.Lines[14], "");
  EXPECT_EQ(page.PrevPage, 7);
  EXPECT_EQ(page.NextPage, 9);
  ASSERT_EQ(page.LinkCount, 2);
  EXPECT_EQ(page.Links[0], (help::HelpLink{3, 2, 5, 0xEE, 42}));
  EXPECT_EQ(page.Links[1], (help::HelpLink{1, 14, 40, 0, 100}));
  EXPECT_EQ(page.Links[2], help::HelpLink{});
}

// Every case must make ParseHelpRecord return false and still keep what was read before the
// damage. Exceeding a limit costs only the excess, while a cut leaves the remaining fields empty
// or zero.
TEST(HelpRecordTest, DamagedRecordsStopAtTheLimits) {
  // A line of 41 characters keeps 40; the walk goes on after all 41.
  std::string longLine = helptest::Record(Page{{"x"}, 3, 4});
  // The two bytes replaced are the title's length 1 and its x. In their place come length 41
  // (0x29) and 41 letters. If the walk skipped only 40, the last L would be taken for the next
  // line's length and the page numbers 3 and 4 would be lost.
  longLine.replace(0, 2, std::string(1, '\x29') + std::string(41, 'L'));
  // 255 links keep 100.
  Page many{{"Many"}};
  // Targets run from 1 to 255, so target 100 in Links[99] shows that the first hundred links were
  // kept, in their order.
  for (int i = 0; i < 255; ++i) many.links.push_back({1, 1, 1, 0, static_cast<Word>(i + 1)});
  const std::string manyLinks = helptest::Record(many);
  // The cut cases count bytes in this record: 4 for Cut with its length, 5 for body, and at the
  // end 2 for each page number, 1 for the link count and 6 for the link. Seven bytes thus end
  // after "bo", and dropping 9 leaves the previous page number as the last whole field.
  const std::string whole = helptest::Record(Page{{"Cut", "body"}, 5, 6, {{1, 1, 3, 0, 8}}});

  struct Case {
    const char* what;
    std::string bytes;
    std::function<void(const HelpPage&)> check;
  } cases[] = {
      {"line over 40", longLine,
       [](const HelpPage& p) {
         EXPECT_EQ(p.Lines[0], std::string(40, 'L'));
         EXPECT_EQ(p.PrevPage, 3);
         EXPECT_EQ(p.NextPage, 4);
       }},
      {"link count over 100", manyLinks,
       [](const HelpPage& p) {
         EXPECT_EQ(p.LinkCount, 100);
         EXPECT_EQ(p.Links[99].Target, 100);
       }},
      {"cut in a line", whole.substr(0, 7),
       [](const HelpPage& p) {
         EXPECT_EQ(p.Lines[0], "Cut");
         EXPECT_EQ(p.Lines[1], "bo");
         EXPECT_EQ(p.Lines[2], "");
         EXPECT_EQ(p.PrevPage, 0);
       }},
      {"cut in the page numbers", whole.substr(0, whole.size() - 9),
       [](const HelpPage& p) {
         EXPECT_EQ(p.Lines[1], "body");
         EXPECT_EQ(p.PrevPage, 5);
         EXPECT_EQ(p.NextPage, 0);
         EXPECT_EQ(p.LinkCount, 0);
       }},
      {"cut in a link", whole.substr(0, whole.size() - 1),
       [](const HelpPage& p) {
         EXPECT_EQ(p.NextPage, 6);
         EXPECT_EQ(p.LinkCount, 0);
       }},
      {"nothing", "", [](const HelpPage& p) { EXPECT_EQ(p, HelpPage{}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bytes live in a buffer of exactly their size.
    const std::vector<Byte> bytes = Bytes(c.bytes);
    HelpPage page;
    page.Lines[5] = "left over";
    EXPECT_FALSE(help::ParseHelpRecord(bytes, page));
    EXPECT_EQ(page.Lines[5], "");
    c.check(page);
  }
}

// The length is the smaller of 618 and what is left from the offset: at 400, a file of 1018 bytes
// still gives all 618, one of 1017 gives 617. An offset equal to the size, or a negative one,
// gives nullopt rather than zero.
TEST(HelpRecordTest, RecordLengthStaysInsideTheFile) {
  EXPECT_EQ(help::RecordLength(400, 2000), 618u);
  EXPECT_EQ(help::RecordLength(400, 1018), 618u);
  EXPECT_EQ(help::RecordLength(400, 1017), 617u);
  EXPECT_EQ(help::RecordLength(1999, 2000), 1u);
  EXPECT_EQ(help::RecordLength(2000, 2000), std::nullopt);
  EXPECT_EQ(help::RecordLength(-1, 2000), std::nullopt);
}

// ---- Reading from the file --------------------------------------------------

void StartModules() {
  ui::InitStrings();
  ui::InitScreen();
  ui::InitWindows();
}

class ReaderTest : public qvtest::ScratchTest {
 protected:
  // Runs body after the modules' start-up under the script.
  qvtest::Run Run(const std::function<void()>& body, const std::string& script = "settle\n") {
    return qvtest::Drive(
        [&] {
          StartModules();
          body();
        },
        script);
  }
  // Starts from a fresh page on each call, so an empty result alone does not prove that
  // ReadHelpPage cleared anything. The I/O code is copied at once, before a later call can change
  // it.
  HelpPage Read(Word number) {
    HelpPage page;
    help::ReadHelpPage(page, number, kName);
    error = sys::ioErrorState.IOError;
    return page;
  }
  Word error = 0xFFFF;
};

std::map<int, Page> FirstAndLast() {
  return {{1, Page{{"Page one"}}}, {100, Page{{"Page hundred"}}}, {2, Page{{"Page two"}}}};
}

// Both ways of finding a record must agree: through the entries OpenHelpFile loaded, and without
// them through the entry in the file. Entry n lies at byte 4 * (n - 1), so page 100's takes bytes
// 396 to 399, the last of the index. Page 101 has no entry and ends the program with a message.
TEST_F(ReaderTest, IndexEntriesOfPagesOneAndHundredWithAndWithoutTheIndex) {
  WriteFile("QVANE.HXQ", helptest::File(FirstAndLast()));
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "index loaded" : "entries from the file");
    std::string one, hundred;
    auto run = Run(
        [&] {
          if (open) help::OpenHelpFile(kName);
          one = Read(1).Lines[0];
          hundred = Read(100).Lines[0];
          Read(101);
        },
        "settle\nscreen\nkey Enter\nsettle\n");
    EXPECT_EQ(one, "Page one");
    EXPECT_EQ(hundred, "Page hundred");
    ASSERT_EQ(run.screens.size(), 1u) << run;
    EXPECT_TRUE(run.Last().Shows("Invalid help request")) << run;
    EXPECT_TRUE(run.exited) << run;
    EXPECT_EQ(run.exitCode, 0);
  }
}

// A short index is reported but not refused: both flags are true at either size, and only the file
// of 399 bytes brings up the message.
TEST_F(ReaderTest, AFileOf400BytesIsAcceptedAnd399IsDamaged) {
  for (std::size_t size : {400u, 399u}) {
    SCOPED_TRACE(size);
    std::string bytes = helptest::File({});
    bytes.resize(size, '\0');
    WriteFile("QVANE.HXQ", bytes);
    bool loaded = false, open = false;
    auto run = Run(
        [&] {
          help::OpenHelpFile(kName);
          loaded = help::helpState.HelpIndexLoaded;
          open = help::helpState.HelpFileOpen;
        },
        "settle\nscreen\nkey Enter\nsettle\n");
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(open);
    EXPECT_EQ(run.screens.at(0).Shows("Help File Damaged"), size == 399) << run;
  }
}

TEST_F(ReaderTest, AShortFilesEntriesComeFromTheFile) {
  // 399 bytes: page 1's entry is in the file, page 100's is not.
  std::string bytes(399, '\0');
  const std::string record = helptest::Record(Page{{"Early"}});
  helptest::PutLong(bytes, 0, 8);
  bytes.replace(8, record.size(), record);
  bytes.resize(399);
  WriteFile("QVANE.HXQ", bytes);
  std::string title;
  Word lastError = 0;
  // The first Enter closes the message OpenHelpFile shows for the short index, so the screen taken
  // after it shows the one that Read(100) brings up.
  auto run = Run(
      [&] {
        help::OpenHelpFile(kName);
        title = Read(1).Lines[0];
        Read(100);
        lastError = error;
      },
      "settle\nkey Enter\nsettle\nscreen\nkey Enter\nsettle\n");
  EXPECT_EQ(title, "Early");
  EXPECT_EQ(lastError, sys::kDiskReadError);
  EXPECT_TRUE(run.Last().Shows("Help File Damaged")) << run;
}

// The last record is much shorter than 618 bytes, so the reader must ask only for what the file
// still holds and not report a short read. Page 1 is read afterwards to show that an earlier
// record can still be reached.
TEST_F(ReaderTest, ARecordNearTheEndIsReadToTheEndOfTheFile) {
  const Page last{{"Last page", "ends the file"}, 4, 0, {{1, 1, 4, 0, 1}}};
  std::string whole = helptest::File({{1, Page{{"First"}}}, {5, last}});
  WriteFile("QVANE.HXQ", whole);
  HelpPage five, one;
  Run([&] {
    help::OpenHelpFile(kName);
    five = Read(5);
    one = Read(1);
  });
  HelpPage expected;
  ASSERT_TRUE(help::ParseHelpRecord(Bytes(helptest::Record(last)), expected));
  EXPECT_EQ(five, expected);
  EXPECT_EQ(one.Lines[0], "First");
  EXPECT_EQ(error, 0);
}

// 460 is the file's own size and so the first offset past its last byte. -1 must not pass as a
// huge unsigned offset, and adding a record length to 0x7FFFFFFF would overflow a signed 32-bit
// number.
TEST_F(ReaderTest, OffsetsOutsideTheFileShowTheDamageAndGiveAnEmptyPage) {
  for (std::int32_t offset : {-1, 0x7FFFFFFF, 460}) {
    SCOPED_TRACE(offset);
    std::string bytes = helptest::File({{1, Page{{"One"}}}});
    helptest::PutLong(bytes, 4, offset);  // page 2
    bytes.resize(460);
    WriteFile("QVANE.HXQ", bytes);
    HelpPage page;
    page.Lines[0] = "before";
    auto run = Run(
        [&] {
          help::OpenHelpFile(kName);
          page = Read(2);
        },
        "settle\nscreen\nkey Enter\nsettle\n");
    EXPECT_EQ(page, HelpPage{});
    EXPECT_EQ(error, sys::kDiskReadError);
    EXPECT_TRUE(run.screens.at(0).Shows("Help File Damaged")) << run;
  }
}

// Page 0 means no page: it gives neither a message nor an error code, unlike page 101, which ends
// the program.
TEST_F(ReaderTest, PageZeroIsEmptyAndReadsNothing) {
  WriteFile("QVANE.HXQ", helptest::File(FirstAndLast()));
  HelpPage page;
  page.Lines[0] = "before";
  auto run = Run([&] { page = Read(0); });
  EXPECT_EQ(page, HelpPage{});
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(run.Last().Shows("Help")) << run;
}

// The codes are the DOS ones: 2 for file not found, 5 for access denied, which opening a folder
// gives.
TEST_F(ReaderTest, MissingAndUnopenableFilesGiveTheirMessages) {
  struct Case {
    bool directory;  // a folder of that name exists
    const char* message;
    Word code;
  } cases[] = {{false, "Help file not found", 2}, {true, "Error reading help file", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::filesystem::remove_all(Path("QVANE.HXQ"));
    if (c.directory) std::filesystem::create_directory(Path("QVANE.HXQ"));
    HelpPage page;
    page.Lines[0] = "before";
    // The open asks Abort/Retry first; A lets the failure through.
    auto run =
        Run([&] { page = Read(1); }, "settle\nscreen\nkey A\nsettle\nscreen\nkey Enter\nsettle\n");
    ASSERT_EQ(run.screens.size(), 2u) << run;
    EXPECT_TRUE(run.screens[0].Shows("(A)bort, (R)etry?")) << run;
    EXPECT_TRUE(run.screens[1].Shows(c.message)) << run;
    EXPECT_EQ(page, HelpPage{});
    EXPECT_EQ(error, c.code);
  }
}

// A failed open still sets HelpIndexLoaded, but leaves HelpFileOpen false. In that state
// ReadHelpPage has no open handle to use and opens the file by name, and CloseHelpFile still has
// to clear the flag.
TEST_F(ReaderTest, AFailedOpenLeavesTheIndexLoadedAndPagesOpenTheFileThemselves) {
  bool loaded = false, open = true;
  std::string title;
  auto run = Run(
      [&] {
        help::OpenHelpFile(kName);
        loaded = help::helpState.HelpIndexLoaded;
        open = help::helpState.HelpFileOpen;
        // The file turns up later: the page read opens it itself.
        std::string bytes = helptest::File(FirstAndLast());
        std::ofstream(std::filesystem::path(folder) / "QVANE.HXQ", std::ios::binary) << bytes;
        title = Read(2).Lines[0];
        help::CloseHelpFile();
        loaded = loaded && !help::helpState.HelpIndexLoaded;
      },
      "settle\nkey A\nsettle\nscreen\nkey Enter\nsettle\n");
  EXPECT_TRUE(run.screens.at(0).Shows("Error Opening Help File")) << run;
  EXPECT_TRUE(loaded);
  EXPECT_FALSE(open);
  EXPECT_EQ(title, "Page two");
}

TEST_F(ReaderTest, ASecondOpenDoesNothingAndCloseWithoutOpenIsHarmless) {
  WriteFile("QVANE.HXQ", helptest::File(FirstAndLast()));
  std::uint32_t before = 0, after = 0;
  std::string title;
  auto run = Run([&] {
    help::CloseHelpFile();
    help::OpenHelpFile(kName);
    // The name goes, but the open handle keeps the contents within reach. A reader that opened the
    // file by name again would fail from here on.
    std::filesystem::remove(std::filesystem::path(folder) / "QVANE.HXQ");
    before = pc::BiosTicks();
    // No file of this name exists, so a real attempt to open it would ask Abort/Retry and wait.
    // The unchanged tick count shows that the call returned at once.
    help::OpenHelpFile("OTHER.HXQ");
    after = pc::BiosTicks();
    // Still the first file, read through the handle kept open.
    title = Read(100).Lines[0];
    help::CloseHelpFile();
    help::CloseHelpFile();
  });
  EXPECT_EQ(before, after);
  EXPECT_EQ(title, "Page hundred");
  EXPECT_FALSE(run.Last().Shows("Error")) << run;
}

TEST_F(ReaderTest, PageReadsWithoutAnOpenIndexCloseTheFileAgain) {
  WriteFile("QVANE.HXQ", helptest::File(FirstAndLast()));
  int read = 0;
  Run([&] {
    // More reads than there are file handles.
    for (int i = 0; i < 40; ++i) {
      // Counts a read only if the title starts with "Page" and no error was left. A handle leaked
      // by each read would make the later opens fail and the count fall short.
      if (Read(i % 2 == 0 ? 1 : 100).Lines[0].rfind("Page", 0) == 0 && error == 0) ++read;
    }
  });
  EXPECT_EQ(read, 40);
}

}  // namespace
