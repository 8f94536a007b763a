/*
 * Turns the text of a script into a list of commands and stops at the first bad line. ParseScript
 * drops blank lines and comments and hands each other line, from its first visible character, to
 * ParseLine, which picks the command by the first word and fills only the fields that command
 * uses. The helpers leave their reason in a string that stays empty on success, and ParseScript
 * puts the line number before it and the line itself after it. Nothing is run here.
 */
#include "host/headless/script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>
#include <string_view>

#include "host/common/keys.h"

namespace host::headless {
namespace {

struct Modifier {
  std::string_view name;
  pc::Byte bit;
};
// The names for hold and release. The toggles have a table of their own, so "hold capslock" is
// refused as an unknown name.
constexpr std::array<Modifier, 4> kHeld = {{
    {"lshift", pc::kShiftLeft},
    {"rshift", pc::kShiftRight},
    {"ctrl", pc::kShiftCtrl},
    {"alt", pc::kShiftAlt},
}};
constexpr std::array<Modifier, 4> kToggled = {{
    {"scrolllock", pc::kShiftScrollLock},
    {"numlock", pc::kShiftNumLock},
    {"capslock", pc::kShiftCapsLock},
    {"insert", pc::kShiftInsert},
}};
// White space between words and around a line, as the words are split.
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
constexpr std::int64_t kMicrosPerSecond = 1000000;
// With this limit the product with a million is at most 1e13, far inside the range of
// std::int64_t.
constexpr double kMaxWaitSeconds = 1e7;

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(kWhiteSpace, at)) != std::string_view::npos) {
    // For the last word find_first_of returns npos; min turns that into the end of the text, so
    // the next search starts at a valid place and ends the loop.
    auto end = std::min(text.find_first_of(kWhiteSpace, at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// The line as a message shows it: bytes other than printable ASCII as \xNN.
std::string Shown(std::string_view raw) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  constexpr unsigned kNibble = 4, kLowNibble = 0x0F;
  std::string s;
  for (char c : raw) {
    // Where char is signed, bytes from 80h up would be negative and give a wrong table index; as
    // unsigned char, E9h becomes "\xE9".
    auto b = static_cast<unsigned char>(c);
    if (b >= ' ' && b <= '~') {
      s += c;
    } else {
      s += "\\x";
      s += kHex[b >> kNibble];
      s += kHex[b & kLowNibble];
    }
  }
  return s;
}

// words[0] is the command, so names start at index 1. The bits are combined with OR: "hold lshift
// ctrl" sets both, and a repeated name changes nothing. After an unknown name, bits may already
// hold earlier names, but the caller then drops the whole line.
template <std::size_t N>
bool ParseBits(const std::vector<std::string>& words, const std::array<Modifier, N>& table,
               pc::Byte& bits, std::string& bad) {
  if (words.size() < 2) {
    bad = "expects at least one name";
    return false;
  }
  for (std::size_t i = 1; i < words.size(); ++i) {
    bool found = false;
    for (const auto& m : table) {
      if (m.name == words[i]) {
        bits |= m.bit;
        found = true;
      }
    }
    if (!found) {
      bad = "unknown name '" + words[i] + "'";
      return false;
    }
  }
  return true;
}

// Takes digits with at most one point, so "2", "1.5" and ".5" pass. The character check runs
// before from_chars and keeps out signs, exponents, "inf" and "nan".
bool ParseSeconds(const std::string& word, std::int64_t& micros) {
  if (word.empty() || word.find_first_not_of("0123456789.") != std::string::npos ||
      word.find('.') != word.rfind('.') || word == ".") {
    return false;
  }
  double s = 0;
  const char* end = word.data() + word.size();
  auto [stop, error] = std::from_chars(word.data(), end, s, std::chars_format::fixed);
  if (error != std::errc{} || stop != end || s > kMaxWaitSeconds) return false;
  // Adding 0.5 before the cast rounds to the nearest microsecond, as the cast alone would cut off
  // the fraction: "1.5" gives 1500000.
  micros = static_cast<std::int64_t>(s * kMicrosPerSecond + 0.5);
  return true;
}

bool ParseLine(std::string_view text, ScriptLine& line, std::string& bad) {
  auto words = Words(text);
  if (words.empty()) {
    bad = "no command";
    return false;
  }
  const std::string& cmd = words[0];
  // The command is set even when extra words make the line bad; the caller uses the line only when
  // true is returned.
  auto noArgs = [&](Command c) {
    line.command = c;
    if (words.size() != 1) bad = "takes no arguments";
    return words.size() == 1;
  };
  if (cmd == "key") {
    line.command = Command::kKeys;
    if (words.size() < 2) bad = "expects at least one key";
    // The loop ends at the first unknown key, because bad is then no longer empty; so the message
    // names that key and not a later one.
    for (std::size_t i = 1; i < words.size() && bad.empty(); ++i) {
      auto k = KeyByName(words[i]);
      if (!k)
        bad = "unknown key '" + words[i] + "'";
      else
        line.keys.push_back(*k);
    }
    return bad.empty();
  }
  if (cmd == "type") {
    line.command = Command::kKeys;
    // Taken from the text and not from words, so that runs of spaces and trailing spaces are typed
    // too. This relies on the text starting with the command itself, which ParseScript ensures.
    std::string_view rest = text.substr(cmd.size());
    // Removes just the one separator: "type", two spaces and "a" queue a space and an a. A bare
    // "type" is accepted with no keys.
    if (!rest.empty()) rest.remove_prefix(1);
    for (char c : rest) {
      auto k = KeyForChar(c);
      if (!k) {
        bad = "cannot type this character";
        return false;
      }
      line.keys.push_back(*k);
    }
    return true;
  }
  // The comma operator sets the command first and then returns the result of ParseBits.
  if (cmd == "hold") return line.command = Command::kHold, ParseBits(words, kHeld, line.bits, bad);
  if (cmd == "release")
    return line.command = Command::kRelease, ParseBits(words, kHeld, line.bits, bad);
  if (cmd == "toggle")
    return line.command = Command::kToggle, ParseBits(words, kToggled, line.bits, bad);
  if (cmd == "wait") {
    line.command = Command::kWait;
    if (words.size() == 2 && ParseSeconds(words[1], line.micros)) return true;
    bad = "expects a number of seconds";
    return false;
  }
  if (cmd == "settle") return noArgs(Command::kSettle);
  if (cmd == "screen") return noArgs(Command::kScreen);
  if (cmd == "attrs") return noArgs(Command::kAttrs);
  if (cmd == "sounds") return noArgs(Command::kSounds);
  if (cmd == "png") {
    line.command = Command::kPng;
    if (words.size() == 2) {
      line.file = words[1];
      return true;
    }
    bad = "expects one file name";
    return false;
  }
  bad = "unknown command '" + cmd + "'";
  return false;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptLine>& lines, std::string& error) {
  std::istringstream in(text);
  int number = 0;
  // getline also delivers a last line that has no newline. An empty script gives no lines and
  // succeeds.
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    // getline leaves the carriage return of a CR LF line end in place; unless removed, it would
    // count as text after "type".
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // A line of white space of any kind is blank.
    auto first = raw.find_first_not_of(kWhiteSpace);
    // Only a # that is the first visible character starts a comment, so "type #1" still types the
    // #. Skipped lines are counted, which keeps the numbers in messages right.
    if (first == std::string::npos || raw[first] == '#') continue;
    ScriptLine line;
    line.number = number;
    std::string bad;
    if (!ParseLine(std::string_view(raw).substr(first), line, bad)) {
      // Both parts go through Shown, since the reason can quote a word of the script, and control
      // bytes would otherwise reach the terminal.
      error = "line " + std::to_string(number) + ": " + Shown(bad) + ": " + Shown(raw);
      return false;
    }
    lines.push_back(std::move(line));
  }
  return true;
}

}  // namespace host::headless
