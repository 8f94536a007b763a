/*
 * Reads the command line and the courts file, stopping at the first mistake with a message for the
 * user. ParseOptions first gathers the raw texts, then parses and cross-checks them once all
 * arguments are seen, so their order does not matter. ParseCourtsFile goes line by line and fills
 * the map of names and report addresses. Both write into the caller's objects as they go, so after
 * a false return these may be partly filled.
 */
#include "wall/options.h"

#include <charconv>

namespace wall {
namespace {

constexpr int kLastPort = 65535;
constexpr std::size_t kMaxName = 80;
constexpr std::size_t kMaxAddress = 2000;
constexpr std::size_t kMaxCourts = 10000;

// True means that arg is this option, not that its value is good: an empty value also gives true,
// with error set, so the caller must look at error next. The key includes the equals sign, which
// keeps --mqtt= from matching --mqtt-user=.
bool Value(std::string_view arg, std::string_view key, std::string& into, std::string& error) {
  if (arg.substr(0, key.size()) != key) return false;
  into = arg.substr(key.size());
  if (into.empty()) error = std::string(key) + " needs a value";
  return true;
}

// The number must fill the whole text, so 80x is refused. from_chars accepts a minus sign, hence
// the test below zero. port is left as it was on failure.
bool ParsePort(std::string_view text, int& port) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 0 || value > kLastPort) {
    return false;
  }
  port = value;
  return true;
}

// [ADDR:]PORT, ADDR an IPv4 address, a name or [IPv6].
bool ParseListen(std::string_view text, Options& o) {
  // The last colon parts address and port: [::1]:8080 gives ::1 and 8080. Without brackets,
  // ::1:8080 is refused, since its address part still holds colons and the split would be a guess.
  // With no colon at all, only the port changes.
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return ParsePort(text, o.port);
  std::string_view address = text.substr(0, colon);
  if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
    address = address.substr(1, address.size() - 2);
  } else if (address.find(':') != std::string_view::npos) {
    return false;
  }
  if (address.empty()) return false;
  o.address = address;
  return ParsePort(text.substr(colon + 1), o.port);
}

bool ParseHostNames(std::string_view text, std::vector<std::string>& names) {
  while (!text.empty()) {
    const auto comma = text.find(',');
    std::string_view name = text.substr(0, comma);
    if (name.empty()) return false;
    for (char c : name) {
      // Refuses blanks, control characters and the marks of a URL or a port, so only bare names
      // get through.
      if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == ':') return false;
    }
    names.emplace_back(name);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  return !names.empty();
}

bool IsReport(std::string_view word) {
  return (word.rfind("http://", 0) == 0 || word.rfind("https://", 0) == 0) &&
         word.size() <= kMaxAddress;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The carriage return goes too, so files with CR LF line ends read the same.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

bool ParseOptions(const std::vector<std::string_view>& args, Options& o, std::string& error) {
  // Must be empty before the loop, because a text left in error would make the first good option
  // look like a failed one.
  error.clear();
  std::string url, listen, hosts;
  for (std::string_view arg : args) {
    if (arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (Value(arg, "--mqtt=", url, error) || Value(arg, "--port=", listen, error) ||
               Value(arg, "--host-name=", hosts, error) ||
               Value(arg, "--courts=", o.courtsFile, error) ||
               Value(arg, "--results=", o.resultsFile, error) ||
               Value(arg, "--mqtt-user=", o.user, error) ||
               Value(arg, "--mqtt-password-file=", o.passwordFile, error) ||
               Value(arg, "--mqtt-cafile=", o.caFile, error)) {
      if (!error.empty()) return false;
    } else {
      error = "unknown option '" + std::string(arg) + "' (--help lists them)";
      return false;
    }
  }
  // Help and version need no broker, so the checks below are skipped; an unknown option in the
  // loop has failed already, even beside --help.
  if (o.help || o.version) return true;
  if (url.empty()) {
    error = "--mqtt=URL is needed: the broker and the prefix the courts are under";
    return false;
  }
  if (!host::onair::ParseBrokerUrl(url, o.broker, error)) return false;
  if (!listen.empty() && !ParseListen(listen, o)) {
    error = "--port takes [ADDR:]PORT, PORT 0 to 65535, not '" + listen + "'";
    return false;
  }
  if (!hosts.empty() && !ParseHostNames(hosts, o.hostNames)) {
    error = "--host-name takes NAME[,NAME...], not '" + hosts + "'";
    return false;
  }
  if (!o.passwordFile.empty() && o.user.empty()) {
    error = "--mqtt-password-file needs --mqtt-user";
    return false;
  }
  // Can be tested only after ParseBrokerUrl has filled in the broker.
  if (!o.caFile.empty() && !o.broker.tls) {
    error = "--mqtt-cafile is for mqtts:// URLs";
    return false;
  }
  return true;
}

bool ParseCourtsFile(std::string_view text, std::map<std::string, CourtInfo, std::less<>>& courts,
                     std::string& error) {
  courts.clear();
  int number = 0;
  while (!text.empty()) {
    // Counts blank and comment lines too, so the number in a message matches the one an editor
    // shows.
    ++number;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // A hash starts a comment wherever it stands, even inside a name or an address.
    if (const auto hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    // The first blank ends the id and the rest is name and report: "c1 Court One" gives c1 and
    // "Court One". An id alone is allowed and leaves both empty.
    const auto gap = line.find_first_of(" \t");
    std::string_view id = line.substr(0, gap);
    std::string_view rest = gap == std::string_view::npos ? "" : Trim(line.substr(gap));
    for (char c : id) {
      if (c == '/' || c == '+' || c == '#' || static_cast<unsigned char>(c) < ' ') {
        error = where + "'" + std::string(id) + "' is no level of a topic";
        return false;
      }
    }
    CourtInfo info;
    // Only the last word can be the report, so names may hold blanks. When rest is a single word,
    // last is npos and last + 1 wraps to 0, which tests the whole of it.
    if (const auto last = rest.find_last_of(" \t"); IsReport(rest.substr(last + 1))) {
      info.report = rest.substr(last + 1);
      rest = last == std::string_view::npos ? "" : Trim(rest.substr(0, last));
    } else if (rest.find("://") != std::string_view::npos) {
      error = where + "a report's address starts with http:// or https://";
      return false;
    }
    // Counts bytes, so a name with accented letters in UTF-8 reaches the limit sooner.
    if (rest.size() > kMaxName) {
      error = where + "the name is longer than " + std::to_string(kMaxName) + " characters";
      return false;
    }
    info.name = rest;
    // emplace keeps the first entry and reports the second, so a repeated id is an error rather
    // than a silent replacement.
    if (!courts.emplace(std::string(id), std::move(info)).second) {
      error = where + "court '" + std::string(id) + "' is named twice";
      return false;
    }
    if (courts.size() > kMaxCourts) {
      error = where + "more than " + std::to_string(kMaxCourts) + " courts";
      return false;
    }
  }
  return true;
}

}  // namespace wall
