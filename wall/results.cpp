/*
 * Turns the list of finished games into CSV and JSON and keeps the CSV on disk. One table of
 * columns drives the header, the writer, the reader and the JSON, so all four agree on names and
 * order. Loading goes from the file through the record splitter into results, and a first line
 * that differs from the table's header is refused. Saving builds the whole text in memory, writes
 * it to a second file and renames that over the old one. Nothing here locks, so a caller that
 * shares the list between threads must guard it.
 */
#include "wall/results.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/common/trouble.h"
#include "pc/board_fields.h"
#include "wall/json.h"

namespace wall {
namespace {

using enum pc::board::FieldId;
constexpr std::string_view Name(pc::board::FieldId id) { return pc::board::Describe(id).name; }

// The columns of the file and the keys of the JSON, in their order; the
// board's by the board's names.
struct Column {
  std::string_view key;
  std::string Result::*member;
};
// Changing a name or the order here changes the header too, and ParseResultsCsv then refuses files
// written before the change.
constexpr Column kColumnsInOrder[] = {
    {"closed", &Result::closed},          {"court", &Result::court},
    {Name(kHomeName), &Result::homeName}, {Name(kVisitorsName), &Result::visitorsName},
    {Name(kHome), &Result::home},         {Name(kVisitors), &Result::visitors},
    {Name(kPeriod), &Result::period},     {Name(kClock), &Result::clock},
    {"report", &Result::report}};
constexpr std::size_t kColumns = std::size(kColumnsInOrder);
// A results file is small: a day of games is a few kilobytes.
constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;

std::array<std::string Result::*, kColumns> Columns() {
  std::array<std::string Result::*, kColumns> out{};
  for (std::size_t i = 0; i < kColumns; ++i) out[i] = kColumnsInOrder[i].member;
  return out;
}

// The file's first line.
std::string Header() {
  std::string out;
  for (const Column& c : kColumnsInOrder) out += (out.empty() ? "" : ",") + std::string(c.key);
  return out;
}

// A spreadsheet takes a cell that starts with one of these for a formula:
// a name from a court is kept as text with a quote before it.
bool LooksLikeFormula(std::string_view v) {
  return !v.empty() && (v.front() == '=' || v.front() == '+' || v.front() == '-' ||
                        v.front() == '@' || v.front() == '\t' || v.front() == '\r');
}

// Appends one value to a CSV line. With text set, =A1, "x" gets the quote before it, then is
// wrapped for its comma with the inner quotes doubled: "'=A1, ""x""". Without text, a value such
// as -5 stays as it is.
void Cell(std::string& out, std::string_view value, bool text) {
  std::string v(value);
  if (text && LooksLikeFormula(v)) v.insert(v.begin(), '\'');
  if (v.find_first_of(",\"\r\n") == std::string::npos) {
    out += v;
    return;
  }
  out += '"';
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// One record's cells from at; false when its quoting is broken.
bool Record(std::string_view text, std::size_t& at, std::vector<std::string>& cells) {
  // There is one cell from the start, so a blank line gives one empty cell and not none;
  // ParseResultsCsv then refuses it by its count.
  cells.assign(1, std::string());
  bool quoted = false;
  while (at < text.size()) {
    char c = text[at++];
    if (quoted) {
      if (c != '"') {
        cells.back() += c;
      } else if (at < text.size() && text[at] == '"') {
        // A doubled quote inside a quoted cell stands for one quote; a single one ends the
        // quoting.
        cells.back() += '"';
        ++at;
      } else {
        quoted = false;
      }
    } else if (c == '"' && cells.back().empty()) {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else if (c == '\n') {
      // at now stands on the next record's first character. A line break inside quotes never gets
      // here, so a cell may hold one.
      return true;
    } else if (c != '\r') {
      cells.back() += c;
    }
  }
  // The last record may lack its line break, but not its closing quote.
  return !quoted;
}

}  // namespace

std::string ResultsCsv(const std::vector<Result>& results) {
  std::string out = Header();
  out += "\r\n";
  for (const Result& r : results) {
    bool first = true;
    for (auto column : Columns()) {
      if (!first) out += ',';
      // Only these three columns get the formula guard; ParseResultsCsv must undo it for the same
      // three.
      const bool text = column == &Result::court || column == &Result::homeName ||
                        column == &Result::visitorsName;
      Cell(out, r.*column, text);
      first = false;
    }
    out += "\r\n";
  }
  return out;
}

// Replaces results with the records of text; empty text gives none and true. After false, results
// may still hold the records before the wrong line.
bool ParseResultsCsv(std::string_view text, std::vector<Result>& results, std::string& error) {
  results.clear();
  std::size_t at = 0;
  std::vector<std::string> cells;
  for (int line = 1; at < text.size(); ++line) {
    if (!Record(text, at, cells)) {
      error = "line " + std::to_string(line) + " ends inside a quoted value";
      return false;
    }
    if (line == 1) {
      std::string header;
      for (std::size_t i = 0; i < cells.size(); ++i) header += (i ? "," : "") + cells[i];
      if (header != Header()) {
        error = "it is not a results file of the wall (its first line is not \"" + Header() + "\")";
        return false;
      }
      continue;
    }
    if (cells.size() != kColumns) {
      error = "line " + std::to_string(line) + " has " + std::to_string(cells.size()) +
              " values, not " + std::to_string(kColumns);
      return false;
    }
    Result r;
    auto columns = Columns();
    for (std::size_t i = 0; i < kColumns; ++i) r.*columns[i] = cells[i];
    for (auto text : {&Result::court, &Result::homeName, &Result::visitorsName}) {
      std::string& v = r.*text;
      // Takes off only a quote that Cell would have put there: '=A1 becomes =A1 again, while 'abc
      // and a lone quote stay.
      if (v.size() > 1 && v.front() == '\'' && LooksLikeFormula(std::string_view(v).substr(1))) {
        v.erase(v.begin());
      }
    }
    results.push_back(std::move(r));
  }
  return true;
}

bool LoadResults(const std::string& path, std::vector<Result>& results, std::string& error) {
  results.clear();
  // O_NOFOLLOW makes a symbolic link as the last part of path an error, not an empty list.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) return true;
  if (fd < 0) {
    error = "cannot read " + path + ": " + host::SystemError(errno);
    return false;
  }
  std::string text;
  char buf[65536];
  ssize_t n = 0;
  // Stops once the text has passed the limit, so a huge file costs at most one buffer more than
  // kMaxFileBytes in memory.
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() <= kMaxFileBytes) {
    text.append(buf, static_cast<std::size_t>(n));
  }
  // Kept at once, since close may set errno itself.
  const int readErrno = errno;
  ::close(fd);
  if (n < 0) {
    error = "cannot read " + path + ": " + host::SystemError(readErrno);
    return false;
  }
  if (text.size() > kMaxFileBytes) {
    error = path + " is too large for a results file";
    return false;
  }
  if (!ParseResultsCsv(text, results, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool SaveResults(const std::string& path, const std::vector<Result>& results, std::string& error) {
  const std::string text = ResultsCsv(results);
  // In the same directory as path, so the rename stays on one file system and swaps the files in
  // one step.
  const std::string temp = path + ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error = "cannot write " + temp + ": " + host::SystemError(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal before any byte was written is no failure; a short write goes on from done.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The data must be on the disk before the rename gives it the real name; otherwise a crash could
  // leave path with unfinished contents.
  const bool written = done == text.size() && ::fsync(fd) == 0;
  const int writeErrno = errno;
  const bool closed = ::close(fd) == 0;
  // The order matters: rename runs only after a full write and a good close, so any earlier
  // failure leaves the old file in place.
  if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + host::SystemError(written ? errno : writeErrno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

std::string ResultsJson(const std::vector<Result>& results, std::size_t count) {
  std::string out = "[";
  std::size_t shown = 0;
  // New results are added at the end, so walking backwards gives the newest first: of 40 results
  // with count 30, indexes 39 down to 10.
  for (auto it = results.rbegin(); it != results.rend() && shown < count; ++it, ++shown) {
    if (shown) out += ',';
    char between = '{';
    for (const Column& c : kColumnsInOrder) {
      out += between + Quote(c.key) + ":" + Quote((*it).*c.member);
      between = ',';
    }
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace wall
