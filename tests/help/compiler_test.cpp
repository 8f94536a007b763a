// The help compiler: a good source, each kind of problem, and the shipped
// help file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "help/record.h"
#include "tools/help-compiler/help_compiler.h"

namespace {

using help::HelpPage;

// Compiles help source held in strings and reads the result back with the reader's own functions,
// so that writer and reader are checked against each other. PageOf is the way through: index
// entry, record length, then the parsed page. Sources with mistakes stop at the compiler, and
// there the wording of one reported problem is compared in full. The last test takes a file from
// the build instead and follows its links with the same PageOf, so it needs that file beside the
// test program.
constexpr const char* kGood = R"(# a comment
@page 1 Index
@next 2
| Read [the clock|2] or
|   [colours|3].

@page 2 The Clock
@prev 1
| Minutes · seconds
|
| Back to [the index|1].
@page 3 Colours
@popup
| Colours
| See [the index|1] and [the clock|2].
)";

// Page `number` of a compiled file, read as the reader reads it.
HelpPage PageOf(const std::string& file, help::Word number) {
  const auto* bytes = reinterpret_cast<const help::Byte*>(file.data());
  std::span<const help::Byte> all(bytes, file.size());
  // The file must hold the whole index entry, since a subspan past the end is undefined. The tests
  // therefore assert that there were no problems, or that the index is complete, before they come
  // here.
  const std::int32_t offset =
      help::IndexEntry(all.subspan(help::IndexEntryOffset(number)).first<help::kIndexEntrySize>());
  HelpPage page;
  const auto length = help::RecordLength(offset, static_cast<std::uint32_t>(file.size()));
  // EXPECT and not ASSERT, because ASSERT only works in a function that returns void. After a
  // failure the page goes back as it stands and the caller's checks still run.
  EXPECT_TRUE(length.has_value()) << "page " << number;
  if (length) {
    EXPECT_TRUE(help::ParseHelpRecord(all.subspan(static_cast<std::size_t>(offset), *length), page))
        << "page " << number;
  }
  return page;
}

TEST(HelpCompilerTest, WritesTheIndexRecordsAndLinkTables) {
  const helpc::Compiled c = helpc::CompileHelp(kGood);
  // The text after << is built only when the assertion fails, so front() is not called on an empty
  // list.
  ASSERT_TRUE(c.problems.empty()) << helpc::Describe("good", c.problems.front());
  const HelpPage one = PageOf(c.file, 1);
  EXPECT_EQ(one.Lines[0], "Index");
  // Marks taken out, links listed by column, body line and length.
  EXPECT_EQ(one.Lines[1], "Read the clock or");
  EXPECT_EQ(one.Lines[2], "  colours.");
  EXPECT_EQ(one.NextPage, 2);
  EXPECT_EQ(one.PrevPage, 0);
  ASSERT_EQ(one.LinkCount, 2);
  EXPECT_EQ(one.Links[0], (help::HelpLink{6, 1, 9, 0, 2}));
  EXPECT_EQ(one.Links[1], (help::HelpLink{3, 2, 7, 0, 3}));
  const HelpPage two = PageOf(c.file, 2);
  EXPECT_EQ(two.PrevPage, 1);
  // UTF-8 in the source, the PC code page in the file.
  EXPECT_EQ(two.Lines[1], "Minutes \xFA seconds");
  EXPECT_EQ(two.Lines[2], "");
  // A popup page keeps its marks; its links are listed too.
  const HelpPage three = PageOf(c.file, 3);
  EXPECT_EQ(three.Lines[2], "See [the index|1] and [the clock|2].");
  ASSERT_EQ(three.LinkCount, 2);
  // On a popup page the column counts the marks that stay in the text: the "[" of the second link
  // is character 23, so its text starts at 24.
  EXPECT_EQ(three.Links[1], (help::HelpLink{24, 2, 9, 0, 2}));
  // Pages not in the source lead to a page that says so.
  const HelpPage missing = PageOf(c.file, 100);
  EXPECT_EQ(missing.Lines[0], "Help");
  EXPECT_EQ(missing.Lines[2], "There is no help on this topic.");
  // Page 4 lies right after the last page given and page 100 at the end of the range; both must
  // read as the same page.
  EXPECT_EQ(PageOf(c.file, 4), missing);
}

TEST(HelpCompilerTest, NamesThePageAndLineOfEveryProblem) {
  // The longest line that fits. One more character makes 41, and 36 of these plus the five of
  // "[a|1]" make 41 as well, but only where the marks count.
  const std::string forty(40, 'x');
  std::string fifteen = "@page 5 Long\n";
  for (int i = 0; i < 15; ++i) fifteen += "| line\n";
  struct Case {
    std::string source;
    std::string message;  // what Describe gives for the first problem
  } cases[] = {
      {"@page 1 T\n| " + forty + "y\n",
       "s:2: page 1, line 2: line is 41 characters long, at most 40"},
      {"@page 1 " + forty + "y\n", "s:1: page 1, line 1: line is 41 characters long, at most 40"},
      // Marks count on popup pages, not on the others.
      {"@page 1 T\n| " + forty.substr(0, 36) + "[a|1]\n", ""},
      {"@page 1 T\n@popup\n| " + forty.substr(0, 36) + "[a|1]\n",
       "s:3: page 1, line 2: line is 41 characters long, at most 40"},
      {"@page 1 T\n| see [this\n| |1]\n",
       "s:2: page 1, line 2: \"[\" opens no link; write [text|page] within one line"},
      {"@page 1 T\n| [|1]\n",
       "s:2: page 1, line 2: link text must be one or more characters without [ and ]"},
      {"@page 1 T\n| [x|one]\n", "s:2: page 1, line 2: link target \"one\" is not a page number"},
      {"@page 1 T\n| [x|7]\n",
       "s:2: page 1, line 2: link to page 7, which the source does not give"},
      {"@page 1 T\n@popup\n| [a very long link text|1]\n",
       "s:3: page 1, line 2: link text \"a very long link text\" is longer than the popup's 20 "
       "characters"},
      {"@page 1 T\n@next 3\n@page 3 U\n",
       "s:2: page 1: next page 3: a page continues on the page numbered one higher, 2"},
      {"@page 1 T\n@next 2\n", "s:2: page 1: next page 2 is not in the source"},
      {"@page 1 T\n@next 2\n@page 2 U\n", "s:3: page 2: page 2 continues page 1 and needs @prev 1"},
      {"@page 1 T\n@prev 9\n", "s:2: page 1: previous page 9 is not in the source"},
      {"@page 0 T\n", "s:1: page number \"0\" is not 1 to 100"},
      {"@page 101 T\n", "s:1: page number \"101\" is not 1 to 100"},
      {"@page 1 T\n@page 1 U\n", "s:2: page 1: page given twice (first at line 1)"},
      {fifteen, "s:16: page 5, line 16: more than 14 body lines (15 lines a page)"},
      {"| stray\n", "s:1: no @page before this line"},
      {"@page 1 T\nplain text\n",
       "s:2: page 1: expected @page, @prev, @next, @popup, a \"|\" body line or a # comment"},
      {"@page 1 T\n@colour 3\n", "s:2: page 1: unknown directive @colour"},
      {"@page 1 T\n| tab\there\n", "s:2: page 1, line 2: control character (a tab?) in the text"},
      {"@page 1 T\n| \xE2\x82\xAC\n",
       "s:2: page 1, line 2: a character the PC code page cannot show"},
      {"@page 1 T\n| \xFF\n", "s:2: page 1, line 2: not UTF-8 text"},
      {"@page 1 [x|1]\n", "s:1: page 1, line 1: links belong in body lines, not the title"},
      {"# nothing\n", "s: no pages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const helpc::Compiled compiled = helpc::CompileHelp(c.source);
    // An empty message marks a source that must compile: without its marks that line is 37
    // characters long.
    if (c.message.empty()) {
      EXPECT_TRUE(compiled.problems.empty());
      continue;
    }
    ASSERT_FALSE(compiled.problems.empty());
    // Only the first problem is compared, so a case may cause further ones. A new check that
    // reports earlier in the order would change the text expected here.
    EXPECT_EQ(helpc::Describe("s", compiled.problems.front()), c.message);
    // A source with a problem must yield no file at all, not even the pages that were good.
    EXPECT_TRUE(compiled.file.empty());
  }
}

TEST(HelpCompilerTest, RefusesARecordTooLongToRead) {
  // 14 lines and 56 links: more than the reader reads of a record.
  std::string source = "@page 1 " + std::string(40, 't') + "\n";
  // Each line shows only 17 characters ("link link link ab"), so the line limit is kept and it is
  // the record size that goes over, by 16 bytes.
  for (int line = 0; line < 14; ++line) {
    source += "| ";
    for (int i = 0; i < 3; ++i) source += "[link|1] ";
    source += "[ab|1]\n";
  }
  const helpc::Compiled c = helpc::CompileHelp(source);
  ASSERT_FALSE(c.problems.empty());
  // Taken from the end of the list, unlike the table above. The size belongs to the page as a
  // whole, so the message names the line of its @page.
  EXPECT_EQ(helpc::Describe("s", c.problems.back()),
            "s:1: page 1: page takes 634 bytes, at most 618: shorten it or its links");
}

// The help file the build wrote beside the test programs: the viewer's page 1
// and the configuration's field help at pages 42 to 48.
std::string ShippedHelp() {
  // Goes by the path of the running program (Linux only), so the current directory does not
  // matter. If the file cannot be opened the result is an empty string, which the size check in
  // the test catches.
  const auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  std::ifstream in(build / "dist" / "QVANE.HXQ", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedHelpTest, IndexLinksLeadToPagesAndFieldHelpStartsItsOwnPages) {
  const std::string file = ShippedHelp();
  ASSERT_GE(file.size(), help::kIndexSize);
  const HelpPage index = PageOf(file, 1);
  EXPECT_GE(index.LinkCount, 7);
  for (int i = 0; i < index.LinkCount; ++i) {
    const help::HelpLink& link = index.Links[static_cast<std::size_t>(i)];
    const HelpPage target = PageOf(file, link.Target);
    // "Help" is the title of the page written for numbers the source does not give, so a target
    // with that title would be a link to nowhere.
    EXPECT_NE(target.Lines[0], "Help") << "link " << i + 1 << " to page " << link.Target;
    // Columns count from 1: a link at column 6 with length 9 ends at 14, which must not pass the
    // end of its line.
    EXPECT_LE(link.Column + link.Length - 1, static_cast<int>(index.Lines[link.Line].size()));
  }
  int continued = 0;
  for (help::Word topic = 42; topic <= 48; ++topic) {
    const HelpPage first = PageOf(file, topic);
    // A topic must start its own help. If 42 went on at 43, page 43 would have to name 42 as its
    // previous page and would fail here, so of these topics only 48 can be continued, on page 49.
    EXPECT_EQ(first.PrevPage, 0) << "page " << topic;
    EXPECT_NE(first.Lines[0], "Help") << "page " << topic;
    if (first.NextPage != 0) {
      ++continued;
      EXPECT_EQ(first.NextPage, topic + 1);
      EXPECT_EQ(PageOf(file, first.NextPage).PrevPage, topic);
    }
  }
  // Keeps the checks inside the if from being skipped for all topics without notice.
  EXPECT_GE(continued, 1);
}

}  // namespace
