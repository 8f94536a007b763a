// The game log: one line per event, appended and flushed to the disk at
// once, so a crash or a power cut loses at most the line being written.
// The line is written in the caller's thread; the wait for the disk is a
// thread of its own, so a slow disk never holds up the program's clock.
// The log is a regular file or a pipe named on purpose; a pipe that cannot
// take a line now loses it, counted, and never holds up the program.
// Trouble goes to ReportTrouble as "log".
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace host::onair {

struct GameLog {
  int fd = -1;
  bool pipe = false;
  bool failing = false;  // the last line was lost
  std::thread syncer;
  std::mutex mutex;  // guards what follows
  std::condition_variable wake;
  bool unsynced = false;
  bool closing = false;
};

// False with a message when the file cannot be opened or is neither a
// regular file nor a pipe (a link, a device, a folder).
bool OpenGameLog(GameLog& log, const std::string& file, std::string& error);
// The event's line (EventLine).
void WriteGameLog(GameLog& log, std::string_view text);
// Waits for the last line to reach the disk.
void CloseGameLog(GameLog& log);

}  // namespace host::onair
