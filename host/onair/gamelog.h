// The game log: one line per event, appended and flushed to the disk at
// once, so a crash or a power cut loses at most the line being written.
#pragma once
#include <string>
#include <string_view>

namespace host::onair {

struct GameLog {
  int fd = -1;
  std::string name;
  std::string trouble;
};

bool OpenGameLog(GameLog& log, const std::string& file, std::string& error);
// "YYYY-MM-DD HH:MM:SS.mmm  " (local wall time) and the event's text.
void WriteGameLog(GameLog& log, std::string_view text);
void CloseGameLog(GameLog& log);

}  // namespace host::onair
