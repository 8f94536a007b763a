// The board's table of fields against everything that names its fields:
// the board the program publishes, the pages that show it and the usage
// that names the feed files. A field added in one of them only fails here.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/overlay_page.h"
#include "app/program.h"
#include "host/main/programs.h"
#include "host/main/usage.h"
#include "pc/board.h"
#include "pc/board_fields.h"
#include "tests/host/team_options.h"
#include "tests/support/driver.h"
#include "wall/page.h"

namespace {

using pc::board::Kind;

class BoardSchemaTest : public qvtest::ScratchTest {};

// Every board of a game, from the first before the scoreboard opens to the
// last after it closed, holds each field of the table, in its order, of
// its kind and with its feed file, and each value reads as its kind.
TEST_F(BoardSchemaTest, TheProgramPublishesEveryFieldOfTheTableInItsOrder) {
  WriteFile("TOVIK.OPT", qvtest::TeamOptionFile(0));
  std::vector<pc::board::Board> boards;
  const int id =
      pc::board::Listen([&](const pc::board::Board& b) { boards.push_back(b); }, nullptr);
  qvtest::Run run = qvtest::Drive(&app::RunQvane,
                                  "wait 7\nsettle\nkey s\nsettle\nhold lshift\nwait 0.4\n"
                                  "release lshift\nkey Enter\nwait 1.5\nkey p\nsettle\n"
                                  "key Alt-X\nsettle\nscreen\n");
  pc::board::Unlisten(id);
  ASSERT_GE(boards.size(), 3u) << run;
  for (std::size_t i = 0; i < boards.size(); ++i) {
    SCOPED_TRACE("board " + std::to_string(i));
    const auto& fields = boards[i].fields;
    ASSERT_EQ(fields.size(), pc::board::kFieldCount);
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const pc::board::FieldInfo& info = pc::board::kFields[k];
      const pc::board::Field& f = fields[k];
      EXPECT_EQ(f.name, info.name);
      EXPECT_EQ(f.kind, info.kind) << f.name;
      EXPECT_EQ(f.file, info.file) << f.name;
      if (f.kind == Kind::kNumber) {
        EXPECT_TRUE(pc::board::ReadNumber(&f)) << f.name << " " << f.value;
      }
      if (f.kind == Kind::kFlag) {
        EXPECT_TRUE(pc::board::ReadFlag(&f)) << f.name << " " << f.value;
      }
    }
  }
}

struct Page {
  const char* name;
  std::string_view html;
};

// The members of the page's `field` and the keys they hold, in order.
std::vector<std::pair<std::string, std::string>> Members(std::string_view html) {
  const std::string text(html);
  const std::string open = "const field = Object.freeze({";
  const std::size_t from = text.find(open);
  if (from == std::string::npos) return {};
  const std::size_t to = text.find("});", from);
  const std::string block = text.substr(from + open.size(), to - from - open.size());
  const std::regex member(R"re((\w+): "([^"]*)",)re");
  std::vector<std::pair<std::string, std::string>> out;
  for (std::sregex_iterator it(block.begin(), block.end(), member), end; it != end; ++it) {
    out.emplace_back((*it)[1], (*it)[2]);
  }
  return out;
}

// Each page that shows the board got the table's keys from the build, and
// reads the board only by them: a member the table lacks, or a key written
// out by hand, is a field added to the page alone.
TEST(BoardSchemaPages, ThePagesReadTheBoardOnlyByTheTablesKeys) {
  std::vector<std::string> keys;
  for (const auto& m : pc::board::kMarks) keys.emplace_back(m.name);
  for (const auto& f : pc::board::kFields) keys.emplace_back(f.name);
  const Page pages[] = {{"overlay.html", app::kOverlayPage},
                        {"display.html", app::kDisplayPage},
                        {"pad.html", app::kPadPage},
                        {"wall.html", wall::kWallPage}};
  const std::regex use(R"(\bfield\.(\w+))");
  const std::regex byHand(R"re(\[\s*["']([a-z][a-z0-9-]*)["']\s*\])re");
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    const auto members = Members(page.html);
    std::vector<std::string> held;
    std::set<std::string> names;
    for (const auto& [member, key] : members) {
      held.push_back(key);
      names.insert(member);
    }
    EXPECT_EQ(held, keys) << "the page's keys are not the table's";
    const std::string text(page.html);
    for (std::sregex_iterator it(text.begin(), text.end(), use), end; it != end; ++it) {
      EXPECT_TRUE(names.count((*it)[1])) << "reads field." << (*it)[1] << ", which the table lacks";
    }
    for (std::sregex_iterator it(text.begin(), text.end(), byHand), end; it != end; ++it) {
      ADD_FAILURE() << "reads the key \"" << (*it)[1] << "\" written out, not from field";
    }
  }
}

// The usage names every feed file the table gives a field.
TEST(BoardSchemaPages, TheUsageNamesEveryFeedFile) {
  std::string usage;
  for (const auto& s : host::UsageSections(host::kQvaneInfo)) {
    usage += std::string(s.title) + "\n" + std::string(s.table) + "\n" + std::string(s.note);
  }
  // The usage's lines break anywhere between words.
  usage = std::regex_replace(usage, std::regex(R"(\s+)"), " ");
  for (const auto& f : pc::board::kFields) {
    if (!f.file) continue;
    const std::string file = std::string(f.name) + ".txt";
    EXPECT_NE(usage.find(" " + file), std::string::npos)
        << "the usage lacks the feed file " << file;
  }
}

}  // namespace
