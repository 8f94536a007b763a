/*
 * Builds the page as one string from nested fragments of markup. HtmlReport puts the title and the
 * warnings first, then a section for each game, and Page wraps the whole. A section works out the
 * figures once and shares them between the tables, while the charts and the timeline read the game
 * itself. LivePage reads and parses the file anew on each call; it and HtmlReport decide whether
 * the page reloads itself.
 */
#include <algorithm>

#include "report/chart.h"
#include "report/figures.h"
#include "report/page_style.h"
#include "report/report.h"
#include "report/text.h"

namespace report {
namespace {

// The live page reloads this often while a game goes on.
constexpr int kReloadSeconds = 10;
// Timeline entries that fit one printed column.
constexpr std::size_t kRowsPerColumn = 40;
constexpr std::size_t kMostColumns = 6;
constexpr std::size_t kNarrowColumns = 3;  // from here H and V for the names
constexpr std::size_t kDenseColumns = 4;   // from here a smaller print

const std::string& NameOf(const Game& g, Side side) {
  return side == Side::kHome ? g.homeName : g.visitorsName;
}

std::string SideClass(Side side) { return side == Side::kHome ? "home" : "visitors"; }

std::string DateOf(const WallTime& w) { return WallDate(w); }
std::string TimeOf(const WallTime& w) { return WallClock(w); }

std::string Score(int home, int visitors) {
  return std::to_string(home) + "\u2013" + std::to_string(visitors);
}

std::string ResultLine(const Game& g) {
  std::string out = "<h2 class=\"result\"><span class=\"home\">" + Html(g.homeName) +
                    "</span> <span class=\"score\">" + Score(g.home, g.visitors) +
                    "</span> <span class=\"visitors\">" + Html(g.visitorsName) + "</span></h2>\n";
  out += "<p class=\"when\">Game " + std::to_string(g.number) + " \u00b7 " + DateOf(g.start) +
         " \u00b7 " + TimeOf(g.start) + " to " + TimeOf(g.end);
  // A game stays unclosed when neither a closing line nor a board reset ended it; its end is then
  // the time of its last event, or its start if it has none.
  if (!g.closed) out += " (the log goes no further)";
  constexpr std::int64_t kMsPerTenth = 100;
  if (OnGameTime(g)) {
    out += " \u00b7 game time played " + Duration(g.gameTenths);
  } else {
    // A wall clock put back can set the end before the start, which counts as 0. Duration takes
    // tenths, so 90500 ms go in as 905.
    const std::int64_t wallMs = std::max<std::int64_t>(0, g.end.ms - g.start.ms);
    out +=
        " \u00b7 the clock did not run (" + Duration(wallMs / kMsPerTenth) + " on the wall clock)";
  }
  return out + "</p>\n";
}

std::string PeriodTable(const Game& g, const Figures& f) {
  std::string out = "<table class=\"periods\"><thead><tr><th scope=\"col\">Team</th>";
  for (int p : g.periods) out += "<th scope=\"col\">P" + std::to_string(p) + "</th>";
  out += "<th scope=\"col\">Final</th></tr></thead><tbody>";
  for (Side side : {Side::kHome, Side::kVisitors}) {
    const std::size_t i = side == Side::kHome ? 0 : 1;
    out += "<tr class=\"" + SideClass(side) + "\"><th scope=\"row\">" + Html(NameOf(g, side)) +
           "</th>";
    for (const auto& points : f.periodPoints) out += "<td>" + std::to_string(points[i]) + "</td>";
    // The final is the score on the board and need not be the sum of the cells: a score reset sets
    // the score to 0 but takes nothing from the period's points.
    out += "<td class=\"final\">" + std::to_string(side == Side::kHome ? g.home : g.visitors) +
           "</td></tr>";
  }
  return out + "</tbody></table>\n";
}

// "P2 07:31" of an event.
std::string Where(const Event& e) { return "P" + std::to_string(e.period) + " " + e.clock; }

std::string LeadText(const Game& g, const Figures& f, Side side) {
  const Lead& lead = f.largestLead[side == Side::kHome ? 0 : 1];
  std::string out = "<span class=\"" + SideClass(side) + "\">" + Html(NameOf(g, side)) + "</span> ";
  // lead.at is null while points is 0, so this return has to come before Where.
  if (lead.points == 0) return out + "never ahead";
  return out + std::to_string(lead.points) + " (" + Where(*lead.at) + ")";
}

std::string FigureList(const Game& g, const Figures& f) {
  std::string out = "<dl class=\"figures\">";
  out += "<div><dt>Lead changes</dt><dd class=\"lead-changes\">" + std::to_string(f.leadChanges) +
         "</dd></div>";
  out += "<div><dt>Times tied</dt><dd class=\"ties\">" + std::to_string(f.ties) + "</dd></div>";
  out += "<div><dt>Largest lead</dt><dd class=\"largest-lead\">" + LeadText(g, f, Side::kHome) +
         ", " + LeadText(g, f, Side::kVisitors) + "</dd></div>";
  out += "<div><dt>Longest run</dt><dd class=\"longest-run\">";
  const Run& run = f.longestRun;
  // Without a run the side is kBoth, which NameOf would take for the visitors, and from and to are
  // null.
  if (run.points == 0) {
    out += "none";
  } else {
    out += "<span class=\"" + SideClass(run.side) + "\">" + Html(NameOf(g, run.side)) + "</span> " +
           std::to_string(run.points) + "\u20130 (" + Where(*run.from) + " to " + Where(*run.to) +
           ")";
  }
  return out + "</dd></div></dl>\n";
}

// The side as the timeline names it: the team on the screen, H or V in
// print, where the columns are narrow.
std::string Who(const Game& g, Side side) {
  return "<span class=\"name\">" + Html(NameOf(g, side)) + "</span><span class=\"tag\">" +
         (side == Side::kHome ? "H" : "V") + "</span>";
}

// One entry of the timeline; "" for events it does not show.
std::string Entry(const Game& g, const Event& e) {
  std::string what, cls;
  switch (e.kind) {
    case Kind::kPoint:
      cls = SideClass(e.side) + (e.change > 0 ? " point" : " correction");
      what = Who(g, e.side) + (e.change > 0 ? " +1" : " \u22121");
      break;
    case Kind::kScoreReset:
      cls = SideClass(e.side) + " correction";
      what = Who(g, e.side) + " to 0";
      break;
    case Kind::kReset:
      cls = "reset";
      what = "board reset";
      break;
    case Kind::kPeriod:
      cls = "period";
      what = "Period " + std::to_string(e.period);
      break;
    // Clock events and the buzzer give an empty entry, which Timeline skips and does not count.
    default: return {};
  }
  return "<li class=\"" + cls + "\"><span class=\"clk\">" + Html(e.clock) +
         "</span> <span class=\"wall\">" + TimeOf(e.wall) + "</span> <span class=\"what\">" + what +
         "</span> <span class=\"sc\">" + Score(e.home, e.visitors) + "</span></li>";
}

std::string Timeline(const Game& g) {
  std::string items;
  std::size_t rows = 0;
  for (const Event& e : g.events) {
    std::string entry = Entry(g, e);
    if (entry.empty()) continue;
    items += entry + "\n";
    ++rows;
  }
  // Periods and resets count as rows too, so a game with only those gets a list and not this text.
  if (rows == 0) return "<p class=\"empty\">No points were scored.</p>\n";
  // Rounded up, with at least two columns and at most six: 40 rows give 2, 81 give 3, 121 give 4,
  // and 241 would need 7 but stay at 6, with longer columns.
  const std::size_t columns = std::min(
      kMostColumns, std::max<std::size_t>(2, (rows + kRowsPerColumn - 1) / kRowsPerColumn));
  // The larger limit is tested first, as four columns pass both tests. An empty size also leaves
  // out the legend, which is needed only where H and V may stand for the names.
  const std::string size = columns >= kDenseColumns    ? " narrow dense"
                           : columns >= kNarrowColumns ? " narrow"
                                                       : "";
  return "<h3>Timeline <span class=\"note\">(game clock, wall time, the point, the score after it; "
         "\u22121: a point taken away" +
         (size.empty() ? std::string()
                       : "<span class=\"legend\">; H: " + Html(g.homeName) +
                             ", V: " + Html(g.visitorsName) + "</span>") +
         ")</span></h3>\n"
         "<ol class=\"timeline" +
         size + "\" style=\"--columns:" + std::to_string(columns) + "\">\n" + items + "</ol>\n";
}

std::string Section(const Game& g, bool last) {
  // The leads and the run in f point at events of g, so f must not outlive it.
  const Figures f = FiguresOf(g);
  std::string out = "<section class=\"game\" id=\"game-" + std::to_string(g.number) + "\">\n";
  if (last) out += "<a id=\"last-game\"></a>\n";
  out += ResultLine(g);
  if (g.points > 0) {
    out += "<div class=\"charts\">" + FlowChart(g) + LeadChart(g) + "</div>\n";
    out += "<div class=\"tables\">" + PeriodTable(g, f) + FigureList(g, f) + "</div>\n";
  }
  out += Timeline(g);
  return out + "</section>\n";
}

std::string Warnings(const Log& log) {
  if (log.warnings.empty()) return {};
  std::string out = "<aside class=\"warnings\"><p>Damaged lines of the log were skipped:</p><ul>";
  for (const Warning& w : log.warnings) {
    out += "<li>line " + std::to_string(w.line) + ": " + Html(w.text) + "</li>";
  }
  return out + "</ul></aside>\n";
}

std::string Head(const PageOptions& options, bool reload) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  if (reload)
    out += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(kReloadSeconds) + "\">\n";
  out += "<title>" + Html(options.title) + "</title>\n<style>\n" + std::string(kPageStyle) +
         "</style>\n</head>\n<body>\n";
  return out;
}

// The body goes in as it is, so names and other text must have passed through Html before.
std::string Page(const std::string& body, const PageOptions& options, bool reload) {
  return Head(options, reload) + "<main>\n" + body + "</main>\n</body>\n</html>\n";
}

}  // namespace

std::string HtmlReport(const Log& log, const PageOptions& options) {
  // Only the last game can still take lines, so an unclosed game before it does not keep the page
  // reloading.
  const bool going = options.live && !log.games.empty() && !log.games.back().closed;
  std::string body = "<h1 class=\"screen-only\">" + Html(options.title) + "</h1>\n" + Warnings(log);
  if (log.games.empty()) body += "<p class=\"empty\">No game in the log yet.</p>\n";
  // The last game is known by its address; g has to stay a reference, since a copy would never
  // match.
  for (const Game& g : log.games) body += Section(g, &g == &log.games.back());
  // An empty log reloads too, since its first game may yet come; once the last game is closed, the
  // page stops reloading.
  return Page(body, options, going || (options.live && log.games.empty()));
}

std::string LivePage(const std::string& file) {
  PageOptions options;
  options.live = true;
  std::string text;
  // Regular files only, as a pipe could keep the caller waiting. The page for a failed read
  // reloads, so it recovers once the file can be read.
  if (ReadWhole(file, text, true) != 0) {
    return Page("<p class=\"empty\">The game log cannot be read.</p>\n", options, true);
  }
  const Log log = ReadLog(text);
  // This page does not reload. An empty or blank file does count as a log, so it gets past this
  // test and its page reloads until a game appears.
  if (!log.isLog)
    return Page("<p class=\"empty\">The file is not a game log.</p>\n", options, false);
  return HtmlReport(log, options);
}

}  // namespace report
