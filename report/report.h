// The game report: a game log (README "The game log") as one HTML page
// with a section for each game (a result line, the score flow and the lead
// as charts, the points of each period, the figures and the timeline), or
// as data: CSV with a row for every point, JSON Lines with a document for
// every game.
#pragma once
#include <string>

#include "report/log.h"

namespace report {

struct PageOptions {
  std::string title = "Game report";
  // The page of a log still being written: it reloads itself while the
  // last game goes on.
  bool live = false;
};

std::string HtmlReport(const Log& log, const PageOptions& options = {});
std::string CsvReport(const Log& log);
std::string JsonReport(const Log& log);

// Reads a whole file into text: 0, or the errno of what failed (EINVAL
// for what is not a regular file where regularOnly asks for one).
int ReadWhole(const std::string& file, std::string& text, bool regularOnly = false);

// The page of the log in file as it stands now, for the overlay's /report:
// a page that says what is wrong where the file cannot be read or is no log.
std::string LivePage(const std::string& file);

}  // namespace report
