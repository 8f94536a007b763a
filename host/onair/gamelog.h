// The game log: one line per event, appended and flushed to the disk at
// once, so a crash or a power cut loses at most the line being written.
// The lines are written and flushed on a thread of their own, so a slow or
// stalled disk never holds up the program's clock: lines wait in a bounded
// queue, and a line that finds the queue full is lost (counted, and told
// in the title) rather than time. The log is a regular file or a pipe
// named on purpose; a pipe that cannot take a line now loses it, counted.
// Trouble goes to ReportTrouble as "log".
#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "host/onair/worker.h"

namespace host::onair {

// What waits for the writer.
struct LogPending {
  std::deque<std::string> lines;  // whole lines, each ending in a line break
  std::size_t inHand = 0;         // taken by the writer, not yet written
  bool dropping = false;          // a line was lost since the writer took
};

struct GameLog {
  bool pipe = false;  // the log is a pipe, not a file (set when it opens)
  Worker<LogPending> worker;
};

// Lines that wait at most; a stall longer than this many events loses the
// newest.
inline constexpr std::size_t kLogQueueMax = 1000;

// False with a message when the file cannot be opened or is neither a
// regular file nor a pipe (a link, a device, a folder).
bool OpenGameLog(GameLog& log, const std::string& file, std::string& error);
// The event's line (EventLine). Returns at once.
void WriteGameLog(GameLog& log, std::string_view text);
// Waits until every line handed over is written (or lost).
void SettleGameLog(GameLog& log);
// The end: asks the writer to write what is left, then waits for it until
// the deadline; lines it did not write by then are told as trouble.
void AskGameLogToEnd(GameLog& log);
void EndGameLog(GameLog& log, WorkerClock::time_point deadline);

}  // namespace host::onair
