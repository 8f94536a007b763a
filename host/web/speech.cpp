#include "host/web/speech.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "host/common/cp437.h"
#include "host/render/look.h"

namespace host::web {
namespace {

const pc::board::Field* FieldNamed(const pc::board::Board& b, std::string_view name) {
  for (const auto& f : b.fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

std::optional<int> NumberField(const pc::board::Board& b, std::string_view name) {
  const auto* f = FieldNamed(b, name);
  int n = 0;
  if (!f ||
      std::from_chars(f->value.data(), f->value.data() + f->value.size(), n).ec != std::errc{})
    return std::nullopt;
  return n;
}

// A team's name as the board shows it, or the side's name when it has none.
std::string TeamName(const pc::board::Board& b, std::string_view field, std::string_view side) {
  const auto* f = FieldNamed(b, field);
  std::string name = f ? Cp437ToUtf8(f->value) : std::string();
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? std::string(side) : name;
}

}  // namespace

std::string ScreenText(const render::ScreenState& screen) {
  std::string text;
  int rows = std::clamp(screen.rows, 1, render::kMaxScreenRows);
  bool monochrome = pc::IsMonochrome(screen.adapter);
  for (int row = 0; row < rows; ++row) {
    std::string line;
    std::size_t kept = 0;  // bytes up to the last character other than a space
    for (int column = 0; column < pc::kColumns; ++column) {
      std::size_t at = pc::CellAt(column, row);
      // A character drawn in its background's color shows nothing.
      render::CellLook look = render::LookOf(screen.cells[at + 1], monochrome, false);
      bool shown = look.foreground != look.background || look.underline;
      char32_t cp = shown ? Cp437ToUnicode(screen.cells[at]) : U' ';
      AppendUtf8(line, cp);
      if (cp != U' ') kept = line.size();
    }
    line.resize(kept);
    if (row > 0) text.push_back('\n');
    text += line;
  }
  return text;
}

std::string AnnounceBoard(Announcer& a, const pc::board::Board& board) {
  auto home = NumberField(board, "home"), visitors = NumberField(board, "visitors");
  auto period = NumberField(board, "period");
  if (!home || !visitors || !period) return {};
  std::string words;
  if (a.known && (*home != a.home || *visitors != a.visitors)) {
    words = TeamName(board, "home-name", "Home") + " " + std::to_string(*home) + ", " +
            TeamName(board, "visitors-name", "Visitors") + " " + std::to_string(*visitors);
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
