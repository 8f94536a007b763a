// The board as files in a folder for text sources: NAME.txt for every file
// field, board.json for all. Only a file whose text changed is written; a
// new text of the old length goes over the old in one write, and any other
// replaces the file whole (written beside it, flushed, renamed over it), so
// a reader sees the old text or the new, never a part. The writing is a
// thread of its own, so the disk never holds up the program's clock.
// Nothing planted at a name is followed or opened: links, pipes and other
// files found there are replaced. Trouble goes to ReportTrouble as "feed".
#pragma once
#include <sys/types.h>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/board.h"

namespace host::onair {

// A file of the feed as last written.
struct FeedFile {
  std::string text;
  int fd = -1;  // our own file, kept open for writes over it
  dev_t device = 0;
  ino_t inode = 0;
};

struct Feed {
  int folder = -1;                        // held open: every name is looked up in it
  std::map<std::string, FeedFile> files;  // the writer's own
  bool failing = false;                   // the last change was not all written
  std::uint64_t tempCount = 0;
  std::uint64_t tempSeed = 0;
  std::thread writer;
  std::mutex mutex;  // guards what follows
  std::condition_variable wake;
  std::map<std::string, std::string> pending;  // name -> newest text
  bool busy = false;
  bool closing = false;
};

// Makes the folder when missing and starts the writer. False with a
// message when it cannot.
bool OpenFeed(Feed& feed, const std::string& folder, std::string& error);
// json: the board as BoardJson gives it, for board.json. Returns at once.
void WriteFeed(Feed& feed, const pc::board::Board& board, const std::string& json);
// Waits until everything handed over is written.
void SettleFeed(Feed& feed);
// Writes what is left and stops the writer.
void CloseFeed(Feed& feed);

}  // namespace host::onair
