#include "host/web/speech.h"

#include <algorithm>
#include <array>

#include "host/common/cp437.h"
#include "host/render/look.h"
#include "pc/board_fields.h"

namespace host::web {
namespace {

// A team's name as the board shows it, or the side's name when it has none.
std::string TeamName(std::string cp437, std::string_view side) {
  std::string name = Cp437ToUtf8(cp437);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? std::string(side) : name;
}

// The text is put together in a buffer of its largest size, so that the
// loop over the cells has nothing to clean up if a call threw: the web
// build then calls on directly, and not through the page's script, for
// each of the cells.
constexpr std::size_t kMaxTextBytes =
    static_cast<std::size_t>(render::kMaxScreenRows) * (pc::kColumns * kMaxUtf8Bytes + 1);

}  // namespace

std::string ScreenText(const render::ScreenState& screen) {
  std::array<char, kMaxTextBytes> text{};
  std::size_t size = 0;
  int rows = std::clamp(screen.rows, 1, render::kMaxScreenRows);
  bool monochrome = pc::IsMonochrome(screen.adapter);
  for (int row = 0; row < rows; ++row) {
    if (row > 0) text[size++] = '\n';
    std::size_t kept = size;  // the end of the last character other than a space
    for (int column = 0; column < pc::kColumns; ++column) {
      std::size_t at = pc::CellAt(column, row);
      // A character drawn in its background's color shows nothing.
      render::CellLook look = render::LookOf(screen.cells[at + 1], monochrome, false);
      bool shown = look.foreground != look.background || look.underline;
      char32_t cp = shown ? Cp437ToUnicode(screen.cells[at]) : U' ';
      Utf8Bytes bytes{};
      int length = EncodeUtf8(cp, bytes);
      std::copy_n(bytes.begin(), length, text.begin() + static_cast<std::ptrdiff_t>(size));
      size += static_cast<std::size_t>(length);
      if (cp != U' ') kept = size;
    }
    size = kept;
  }
  return std::string(text.data(), size);
}

std::string AnnounceBoard(Announcer& a, const pc::board::Board& board) {
  using namespace pc::board;
  using enum FieldId;
  auto home = NumberOf<kHome>(board), visitors = NumberOf<kVisitors>(board);
  auto period = NumberOf<kPeriod>(board);
  if (!home || !visitors || !period) return {};
  std::string words;
  if (a.known && (*home != a.home || *visitors != a.visitors)) {
    words = TeamName(TextOf<kHomeName>(board), "Home") + " " + std::to_string(*home) + ", " +
            TeamName(TextOf<kVisitorsName>(board), "Visitors") + " " + std::to_string(*visitors);
  }
  if (a.known && *period != a.period) {
    if (!words.empty()) words += ". ";
    words += "Period " + std::to_string(*period);
  }
  a = {true, *home, *visitors, *period};
  return words;
}

std::string AnnounceEvent(std::string_view event) {
  constexpr std::string_view kClockEnded = "clock ended";
  if (event.ends_with(kClockEnded)) return "Clock ended";
  return {};
}

}  // namespace host::web
