/*
 * Holds the current board and passes its changes on to the registered listeners. Publish and
 * SetLive return early when nothing differs; otherwise they store the new values and go through
 * Changed, which raises the version before it calls the board listeners. Event hands its text and
 * the board as it stands to the event listeners, without a new version.
 */
#include "pc/board.h"

#include <algorithm>

#include "pc/every_tick.h"
#include "pc/state.h"

namespace pc::board {

ChannelState channelState;

namespace {

StateRecord<ChannelState> record{"pc/board", channelState};

struct Listener {
  int id;
  BoardListener onBoard;
  EventListener onEvent;
};

// Front-end configuration, not program state: kept across runs.
struct Listeners {
  std::vector<Listener> list;
  int next = 1;
};
Listeners& Registered() {
  static Listeners l;
  return l;
}

void Changed() {
  ++channelState.board.version;
  // Callbacks run inside this loop over the list itself, so they must not call Listen or Unlisten.
  for (const auto& l : Registered().list) {
    if (l.onBoard) l.onBoard(channelState.board);
  }
}

}  // namespace

void Publish(bool live, std::vector<Field> fields) {
  Board& b = channelState.board;
  if (b.live == live && b.fields == fields) return;
  b.live = live;
  b.fields = std::move(fields);
  Changed();
}

void SetLive(bool live) {
  if (channelState.board.live == live) return;
  channelState.board.live = live;
  Changed();
}

void Event(std::string_view text) {
  for (const auto& l : Registered().list) {
    if (l.onEvent) l.onEvent(channelState.board, text);
  }
}

QV_EVERY_TICK const Board& Current() { return channelState.board; }

bool Listening() { return !Registered().list.empty(); }

int Listen(BoardListener onBoard, EventListener onEvent) {
  auto& r = Registered();
  r.list.push_back({r.next, std::move(onBoard), std::move(onEvent)});
  // Numbers are not reused after Unlisten, so a stale one removes nothing.
  return r.next++;
}

void Unlisten(int id) {
  auto& list = Registered().list;
  list.erase(
      std::remove_if(list.begin(), list.end(), [id](const Listener& l) { return l.id == id; }),
      list.end());
}

}  // namespace pc::board
