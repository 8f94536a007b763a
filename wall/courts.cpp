/*
 * Turns what the broker says of each court into kept records, and writes those records as JSON.
 * TakeBoard, TakeStatus and TakeInstance check a payload first, then get the court through Find,
 * which drops its cached entry, and store the news with the caller's time. TakeEvent only reads,
 * so the final board has to be taken before the closing event. CourtsJson rebuilds just the
 * entries that were dropped and adds the state afresh from StateOf. Nothing here locks, so callers
 * on several threads must take turns themselves.
 */
#include "wall/courts.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "pc/board_fields.h"
#include "wall/json.h"

namespace wall {
namespace {

constexpr std::string_view kOnline = "online";
constexpr std::string_view kOffline = "offline";
// Instance id changes kept per court; more within the window change nothing.
constexpr std::size_t kChangesKept = 8;
constexpr std::size_t kMaxInstanceId = 64;
// Bounds of what a publisher can make the wall keep: courts, a court's
// name, a board.
constexpr std::size_t kMaxCourts = 2000;
constexpr std::size_t kMaxCourtId = 200;
constexpr std::size_t kMaxBoard = 64 * 1024;

using enum pc::board::FieldId;
constexpr std::string_view Name(pc::board::FieldId id) { return pc::board::Describe(id).name; }

// A missing key gives the same empty string as an empty value. The type is not looked at, so a
// score sent as 12 and one sent as "12" read alike.
std::string Text(const JsonObject& o, std::string_view key) {
  auto it = o.find(key);
  return it == o.end() ? std::string() : it->second.text;
}

// Only the bare JSON word true counts; the string "true", a number or a missing key is false.
bool Flag(const JsonObject& o, std::string_view key) {
  auto it = o.find(key);
  return it != o.end() && !it->second.string && it->second.text == "true";
}

// The court of id, made when new; none for a name no court has, or a new
// court beyond the most the wall keeps.
Court* Find(Courts& courts, std::string_view id) {
  auto it = courts.byId.find(id);
  if (it == courts.byId.end()) {
    // The limits hold for new courts only, so a full wall goes on updating the courts it has.
    if (courts.byId.size() >= kMaxCourts || id.empty() || id.size() > kMaxCourtId) return nullptr;
    it = courts.byId.emplace(std::string(id), Court{}).first;
    it->second.id = id;
    // CourtsJson compares only the sizes of order and byId. Were order not cleared, one court gone
    // and another come between two calls would look like no change.
    courts.order.clear();
  }
  // The caller may be about to change the court, so its cached entry goes now. The pointer stays
  // good until this court is erased, since map nodes do not move.
  it->second.json.clear();
  return &it->second;
}

// A court all of whose kept messages were cleared is gone.
void ForgetWhenEmpty(Courts& courts, std::string_view id) {
  auto it = courts.byId.find(id);
  if (it == courts.byId.end()) return;
  const Court& c = it->second;
  // Board, status and instance id must all be cleared, in whatever order, before the court goes;
  // its times do not keep it.
  if (!c.board && c.status == Status::kUnknown && c.instance.empty()) {
    courts.byId.erase(it);
    courts.order.clear();
  }
}

void Append(std::string& out, std::string_view key, std::string_view value) {
  out += ',';
  out += Quote(key);
  out += ':';
  out += Quote(value);
}

}  // namespace

std::string_view StateName(State state) {
  switch (state) {
    case State::kLive: return "live";
    case State::kStopped: return "stopped";
    case State::kBetween: return "between";
    case State::kStale: return "stale";
    case State::kOffline: return "offline";
    case State::kConflict: return "conflict";
  }
  return "";
}

// An object with none of the fields still makes a board, with empty texts and false flags; nullopt
// means only that ParseObject refused the text.
std::optional<Board> ReadBoard(std::string_view json) {
  auto o = ParseObject(json);
  if (!o) return std::nullopt;
  Board b;
  b.live = Flag(*o, pc::board::kLiveKey);
  b.running = Flag(*o, Name(kRunning));
  b.homeName = Text(*o, Name(kHomeName));
  b.visitorsName = Text(*o, Name(kVisitorsName));
  b.home = Text(*o, Name(kHome));
  b.visitors = Text(*o, Name(kVisitors));
  b.clock = Text(*o, Name(kClock));
  b.period = Text(*o, Name(kPeriod));
  b.made = Text(*o, pc::board::kMadeKey);
  if (auto it = o->find(pc::board::kSeqKey); it != o->end() && !it->second.string) {
    std::int64_t seq = 0;
    const std::string& t = it->second.text;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), seq);
    // The whole text must be an integer that fits 64 bits: 42 is kept, while 42.5 stops at the
    // point and leaves seq unset.
    if (ec == std::errc{} && end == t.data() + t.size()) b.seq = seq;
  }
  return b;
}

void TakeBoard(Courts& courts, std::string_view id, std::string_view payload,
               Clock::time_point now) {
  if (payload.empty()) {
    if (auto it = courts.byId.find(id); it != courts.byId.end()) {
      it->second.board.reset();
      it->second.json.clear();
    }
    ForgetWhenEmpty(courts, id);
    ++courts.version;
    return;
  }
  if (payload.size() > kMaxBoard) return;
  // Parsed before Find, so a payload that is no board neither makes a court nor refreshes heard.
  auto board = ReadBoard(payload);
  if (!board) return;  // not a board: the last one stays
  Court* c = Find(courts, id);
  if (!c) return;
  c->heard = now;
  c->board = std::move(board);
  ++courts.version;
}

// The closing is known by how the payload ends; what stands before it is not read. The result
// copies the board held at this moment, and wallTime is used only when that board has no time of
// its own. Without a board there is no result.
std::optional<Result> TakeEvent(Courts& courts, std::string_view id, std::string_view payload,
                                std::string_view wallTime) {
  constexpr std::string_view kClosed = "  scoreboard closed";
  if (payload.size() < kClosed.size() ||
      payload.substr(payload.size() - kClosed.size()) != kClosed) {
    return std::nullopt;
  }
  auto it = courts.byId.find(id);
  if (it == courts.byId.end() || !it->second.board) return std::nullopt;
  const Court& c = it->second;
  const Board& b = *c.board;
  Result r{b.made.empty() ? std::string(wallTime) : b.made,
           ShownName(courts, c),
           b.homeName,
           b.visitorsName,
           b.home,
           b.visitors,
           b.period,
           b.clock,
           {}};
  if (auto info = courts.info.find(id); info != courts.info.end()) r.report = info->second.report;
  return r;
}

void TakeStatus(Courts& courts, std::string_view id, std::string_view payload, bool retained,
                Clock::time_point now) {
  if (payload.empty()) {
    if (auto it = courts.byId.find(id); it != courts.byId.end())
      it->second.status = Status::kUnknown;
    ForgetWhenEmpty(courts, id);
    ++courts.version;
    return;
  }
  Status status = payload == kOnline    ? Status::kOnline
                  : payload == kOffline ? Status::kOffline
                                        : Status::kUnknown;
  // Other words are dropped before Find, so they neither make a court nor overwrite a status
  // already known.
  Court* c = status == Status::kUnknown ? nullptr : Find(courts, id);
  if (!c) return;
  c->status = status;
  // Offline is no sign of life, so it leaves heard alone.
  if (status == Status::kOnline) c->heard = now;
  // A program that ended is no longer a second one on the prefix.
  if (status == Status::kOffline && !retained) c->instanceChanges.clear();
  ++courts.version;
}

void TakeInstance(Courts& courts, std::string_view id, std::string_view payload, bool retained,
                  Clock::time_point now) {
  if (payload.empty()) {
    if (auto it = courts.byId.find(id); it != courts.byId.end()) it->second.instance.clear();
    ForgetWhenEmpty(courts, id);
    return;
  }
  Court* c = payload.size() > kMaxInstanceId ? nullptr : Find(courts, id);
  if (!c) return;
  // Set before the comparison below, so a court that only repeats its id is kept from going stale.
  c->heard = now;
  if (c->instance == payload) return;
  // The first id heard, or the one the broker kept, is no change.
  if (!c->instance.empty() && !retained) {
    c->instanceChanges.push_back(now);
    if (c->instanceChanges.size() > kChangesKept) c->instanceChanges.pop_front();
  }
  c->instance = payload;
  ++courts.version;
}

// The first rule that fits wins, so a conflict hides offline, and offline hides stale. With the 15
// s window, changes at 3 s and 9 s are a conflict at 12 s; at 18 s the first is exactly 15 s old
// and no longer counts, and one change is not enough. A court of unknown status is judged like one
// online.
State StateOf(const Court& c, Clock::time_point now) {
  const auto since = now - kConflictWindow;
  const auto recent = std::count_if(c.instanceChanges.begin(), c.instanceChanges.end(),
                                    [&](Clock::time_point t) { return t > since; });
  if (recent >= 2) return State::kConflict;
  if (c.status == Status::kOffline) return State::kOffline;
  if (now - c.heard > kStaleAfter) return State::kStale;
  if (!c.board || !c.board->live) return State::kBetween;
  return c.board->running ? State::kLive : State::kStopped;
}

std::string ShownName(const Courts& courts, const Court& court) {
  auto it = courts.info.find(court.id);
  return it != courts.info.end() && !it->second.name.empty() ? it->second.name : court.id;
}

// Walks both names together, taking a run of digits in both as one number and other characters one
// by one without regard to case.
bool NameBefore(std::string_view a, std::string_view b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && digit(a[ie])) ++ie;
      while (je < b.size() && digit(b[je])) ++je;
      std::string_view na = a.substr(i, ie - i), nb = b.substr(j, je - j);
      while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
      // With leading zeros gone, the longer run is the larger number, so nothing is converted and
      // nothing can overflow: for 2 and 10 the lengths 1 and 2 decide. Runs of equal length
      // compare digit by digit.
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ie;
      j = je;
      continue;
    }
    char ca = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
    char cb = static_cast<char>(std::tolower(static_cast<unsigned char>(b[j])));
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  // At least one name is used up here, so a name that begins the other comes first.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;  // the same but for case or leading zeros: still one order
}

// Shown names are looked up once before sorting rather than in each comparison. Courts of the same
// name fall back on their ids, so the order is always the same. The pointers lead into courts and
// last only as long as its entries.
std::vector<const Court*> Sorted(const Courts& courts) {
  std::vector<std::pair<std::string, const Court*>> named;
  named.reserve(courts.byId.size());
  for (const auto& [id, court] : courts.byId) named.emplace_back(ShownName(courts, court), &court);
  std::sort(named.begin(), named.end(), [](const auto& x, const auto& y) {
    if (x.first != y.first) return NameBefore(x.first, y.first);
    return x.second->id < y.second->id;
  });
  std::vector<const Court*> out;
  out.reserve(named.size());
  for (const auto& n : named) out.push_back(n.second);
  return out;
}

namespace {

// Leaves the object open, without its closing brace, because the state depends on the time and
// cannot be cached; CourtsJson adds both. A court without a board gets the same fields with empty
// texts, while seq, made and report are left out when there is none.
std::string Entry(const Courts& courts, const Court& c) {
  std::string out = "{\"id\":" + Quote(c.id);
  Append(out, "name", ShownName(courts, c));
  Board none;
  const Board& b = c.board ? *c.board : none;
  Append(out, Name(kHomeName), b.homeName);
  Append(out, Name(kVisitorsName), b.visitorsName);
  Append(out, Name(kHome), b.home);
  Append(out, Name(kVisitors), b.visitors);
  Append(out, Name(kClock), b.clock);
  Append(out, Name(kPeriod), b.period);
  if (b.seq) out += "," + Quote(pc::board::kSeqKey) + ":" + std::to_string(*b.seq);
  if (!b.made.empty()) Append(out, pc::board::kMadeKey, b.made);
  if (auto it = courts.info.find(c.id); it != courts.info.end() && !it->second.report.empty()) {
    Append(out, "report", it->second.report);
  }
  return out;
}

}  // namespace

std::string CourtsJson(Courts& courts, Clock::time_point now) {
  if (courts.order.size() != courts.byId.size()) {
    courts.order.clear();
    for (const Court* c : Sorted(courts)) courts.order.push_back(c->id);
  }
  std::string out = "[";
  for (const std::string& id : courts.order) {
    // The lookup is used unchecked: each erase from byId must clear order, or an id here could
    // lead to no court.
    Court& c = courts.byId.find(id)->second;
    if (c.json.empty()) c.json = Entry(courts, c);
    if (out.size() > 1) out += ',';
    out += c.json;
    Append(out, "state", StateName(StateOf(c, now)));
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace wall
