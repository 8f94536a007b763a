// The game log: one line per event, appended and flushed to the disk at
// once, so a crash or a power cut loses at most the line being written.
// The line is written in the caller's thread; the wait for the disk is a
// thread of its own, so a slow disk never holds up the program's clock.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace host::onair {

struct GameLog {
  int fd = -1;
  std::string name;
  std::thread syncer;
  std::mutex mutex;  // guards what follows
  std::condition_variable wake;
  bool unsynced = false;
  bool closing = false;
  std::string trouble;
};

bool OpenGameLog(GameLog& log, const std::string& file, std::string& error);
// The event's line (EventLine).
void WriteGameLog(GameLog& log, std::string_view text);
// The first failure, if any.
std::string GameLogTrouble(GameLog& log);
// Waits for the last line to reach the disk.
void CloseGameLog(GameLog& log);

}  // namespace host::onair
