// The board as files in a folder, each replaced atomically and only when
// its text changed: NAME.txt for every file field, board.json for all.
#pragma once
#include <map>
#include <string>

#include "pc/board.h"

namespace host::onair {

struct Feed {
  std::string folder;
  std::map<std::string, std::string> written;  // file name -> text now in it
  bool failing = false;                        // the last change was not all written
};

// Makes the folder when missing. False with a message when it cannot.
bool OpenFeed(Feed& feed, const std::string& folder, std::string& error);
// json: the board as BoardJson gives it, for board.json.
void WriteFeed(Feed& feed, const pc::board::Board& board, const std::string& json);

}  // namespace host::onair
