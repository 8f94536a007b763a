/*
 * Turns a board, its stamp and event texts into UTF-8 strings ready to send or write. Board values
 * and names arrive in code page 437 and are converted before they are escaped, so the JSON writer
 * sees UTF-8 alone. The clock functions share one formatter, which differs by zone, pattern and
 * suffix. Nothing here keeps state between calls.
 */
#include "host/onair/text.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "host/common/cp437.h"
#include "pc/board_fields.h"

namespace host::onair {
namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr int kMillisPerSecond = 1000;

enum class Zone { kLocal, kUtc };

// The wall time now: the whole seconds as format writes them in the zone,
// then ".mmm" and the suffix.
std::string TimeNow(Zone zone, const char* format, const char* suffix) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  // Taken from the same instant as t, so the fraction belongs to the second written before it.
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % kMillisPerSecond;
  std::tm parts{};
  if (zone == Zone::kUtc) {
    gmtime_r(&t, &parts);
  } else {
    localtime_r(&t, &parts);
  }
  // The longest text made here is 19 characters of date and time, ".mmm" and "Z": 24 and the
  // ending zero.
  char buf[40];
  std::size_t n = std::strftime(buf, sizeof buf, format, &parts);
  std::snprintf(buf + n, sizeof buf - n, ".%03d%s", static_cast<int>(ms), suffix);
  return buf;
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (char c : utf8) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < kFirstPrintable) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}

// A number field holds an optional "-" and digits; anything else goes out
// as a string, so the JSON stays valid.
bool PlainNumber(const std::string& v) {
  std::size_t i = !v.empty() && v[0] == '-' ? 1 : 0;
  // Catches both the empty value and a lone "-", neither of which has a digit.
  if (i == v.size()) return false;
  for (; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') return false;
  }
  return true;
}

bool PlainValue(const pc::board::Field& f) {
  if (f.kind == pc::board::Kind::kNumber) return PlainNumber(f.value);
  // A flag with any other value than these two words goes out quoted.
  return f.kind == pc::board::Kind::kFlag && (f.value == "true" || f.value == "false");
}

}  // namespace

std::string JsonString(std::string_view utf8) {
  std::string out;
  AppendJsonString(out, utf8);
  return out;
}

std::string FieldText(const pc::board::Field& field) {
  return field.kind == pc::board::Kind::kText ? Cp437ToUtf8(field.value) : field.value;
}

std::string MadeNow() { return TimeNow(Zone::kUtc, "%Y-%m-%dT%H:%M:%S", "Z"); }

std::string StampJson(const BoardStamp& stamp) {
  return "{" + JsonString(pc::board::kSeqKey) + ":" + std::to_string(stamp.seq) + "," +
         JsonString(pc::board::kMadeKey) + ":" +
         (stamp.made.empty() ? "null" : JsonString(stamp.made)) + "}";
}

std::string BoardJson(const pc::board::Board& board, const BoardStamp* stamp) {
  std::string out = "{";
  AppendJsonString(out, pc::board::kLiveKey);
  out += ':';
  out += board.live ? "true" : "false";
  if (stamp) {
    out += ',';
    AppendJsonString(out, pc::board::kSeqKey);
    out += ':' + std::to_string(stamp->seq) + ',';
    AppendJsonString(out, pc::board::kMadeKey);
    out += ':';
    AppendJsonString(out, stamp->made);
  }
  for (const auto& f : board.fields) {
    out += ',';
    AppendJsonString(out, Cp437ToUtf8(f.name));
    out += ':';
    // Unquoted values are pure ASCII by now, so they need neither conversion nor escaping.
    if (PlainValue(f)) {
      out += f.value;
    } else {
      AppendJsonString(out, FieldText(f));
    }
  }
  out += '}';
  return out;
}

std::string EventLine(std::string_view text) {
  return TimeNow(Zone::kLocal, "%Y-%m-%d %H:%M:%S", "") + "  " + Cp437ToUtf8(text);
}

}  // namespace host::onair
