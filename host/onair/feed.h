// The board as files in a folder for text sources: NAME.txt for every file
// field, board.json for all. Only a file whose text changed is written; a
// new text of the old length goes over the old in one write, and any other
// replaces the file whole (written beside it, flushed, renamed over it), so
// a reader sees the old text or the new, never a part. The writing is a
// thread of its own, so the disk never holds up the program's clock. A
// file that could not be written is tried again twice a second, so the
// feed catches up by itself once the disk has room.
// Nothing planted at a name is followed or opened: links, pipes and other
// files found there are replaced. Trouble goes to ReportTrouble as "feed".
#pragma once
#include <sys/types.h>
#include <cstdint>
#include <map>
#include <string>

#include "host/onair/worker.h"
#include "pc/board.h"

namespace host::onair {

// What waits for the writer: the newest text of every file changed since
// it last took (so it is bounded by the number of files).
struct FeedPending {
  std::map<std::string, std::string> changes;  // name -> newest text
  std::uint64_t handed = 0;                    // changes handed over so far
  std::uint64_t written = 0;                   // every change up to this one is on the disk
};

struct Feed {
  Worker<FeedPending> worker;
};

// Makes the folder when missing and starts the writer. False with a
// message when it cannot.
bool OpenFeed(Feed& feed, const std::string& folder, std::string& error);
// json: the board as BoardJson gives it, for board.json. Returns at once.
void WriteFeed(Feed& feed, const pc::board::Board& board, const std::string& json);
// Waits until everything handed over is written (or failed to be).
void SettleFeed(Feed& feed);
// The end: asks the writer to write what is left, then waits for it until
// the deadline; what it did not write by then is told as trouble.
void AskFeedToEnd(Feed& feed);
void EndFeed(Feed& feed, WorkerClock::time_point deadline);

}  // namespace host::onair
