// The results of the games that ended, kept in a CSV file: read once at
// start, written whole (beside it, then renamed over it) after every new
// result, so a crash or a full disk never leaves half a file.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "wall/courts.h"

namespace wall {

// The results as CSV, one header line first.
std::string ResultsCsv(const std::vector<Result>& results);
// Reads what ResultsCsv wrote. False with a message (naming the line) when
// text is not such a file.
bool ParseResultsCsv(std::string_view text, std::vector<Result>& results, std::string& error);

// A missing file is no results; a file that cannot be read or is damaged
// is an error (and is left alone).
bool LoadResults(const std::string& path, std::vector<Result>& results, std::string& error);
bool SaveResults(const std::string& path, const std::vector<Result>& results, std::string& error);

// The latest results (newest first, at most count) as JSON for the page.
std::string ResultsJson(const std::vector<Result>& results, std::size_t count);

}  // namespace wall
