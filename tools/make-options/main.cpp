// make-options SOURCE OUTPUT: writes the 256-byte option record described
// by a text file of "name = value" lines ('#' starts a comment line).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/option_record.h"

namespace {

using app::Byte;
using app::OptionBytes;

// Builds the option record from named settings. ReadSettings gathers them in a map with their line
// numbers, and Build then takes each known name out of it, checks the value and stores it at its
// offset in the record. What is left in the map at the end is an unknown setting, so every lookup
// has to go through Take. The first problem stops the work with a message, and the output is
// opened only once the whole record is built.
struct Setting {
  std::string value;
  int line = 0;
};
using Settings = std::map<std::string, Setting, std::less<>>;

std::string Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

bool ReadSettings(std::istream& in, const std::string& source, Settings& settings) {
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    // The first "=" divides the line, so a value may hold more of them. A "#" after a value
    // belongs to the value.
    const auto eq = trimmed.find('=');
    if (eq == std::string::npos) {
      std::cerr << source << ":" << line << ": expected name = value\n";
      return false;
    }
    const std::string name = Trimmed(std::string_view(trimmed).substr(0, eq));
    // emplace keeps the earlier entry and reports the clash, so a repeated name cannot silently
    // replace a value.
    if (!settings.emplace(name, Setting{Trimmed(std::string_view(trimmed).substr(eq + 1)), line})
             .second) {
      std::cerr << source << ":" << line << ": " << name << " given twice\n";
      return false;
    }
  }
  return true;
}

// The record being built and the settings not yet used.
struct Builder {
  std::string source;
  Settings settings;
  // Starts as zeros, which Flag relies on for "no" and which stay behind a short team name.
  OptionBytes record{};
};

// The result is false in every case, so that a caller can report and give up in one return.
bool Fail(const Builder& b, const Setting& s, const std::string& message) {
  std::cerr << b.source << ":" << s.line << ": " << message << "\n";
  return false;
}

// Removes the named setting; nothing (and a message) when it is missing.
std::optional<Setting> Take(Builder& b, std::string_view name) {
  auto it = b.settings.find(name);
  if (it == b.settings.end()) {
    std::cerr << b.source << ": " << name << " is missing\n";
    return std::nullopt;
  }
  return std::move(b.settings.extract(it).mapped());
}

bool Number(Builder& b, std::string_view name, std::size_t offset, Byte low, Byte high) {
  const std::optional<Setting> s = Take(b, name);
  if (!s) return false;
  try {
    std::size_t used = 0;
    const int n = std::stoi(s->value, &used);
    // stoi stops at the first character that is no digit, so the count of used ones exposes "7x".
    // The range is tested on the int, before the cast: 300 is refused instead of becoming 44. Text
    // without a number, or one too large for int, throws and ends in the same message.
    if (used == s->value.size() && n >= low && n <= high) {
      b.record[offset] = static_cast<Byte>(n);
      return true;
    }
  } catch (const std::exception&) {
  }
  return Fail(b, *s,
              std::string(name) + " must be a number from " + std::to_string(low) + " to " +
                  std::to_string(high));
}

bool Flag(Builder& b, std::string_view name, Byte bit) {
  const std::optional<Setting> s = Take(b, name);
  if (!s) return false;
  if (s->value == "yes") {
    // The flags share one byte, so each is added with OR; bit is a position, 3 giving 0x08.
    b.record[app::kOptionBitsOffset] |= static_cast<Byte>(1u << bit);
    return true;
  }
  if (s->value == "no") return true;
  return Fail(b, *s, std::string(name) + " must be yes or no");
}

bool TeamName(Builder& b, std::string_view name, std::size_t offset) {
  const std::optional<Setting> s = Take(b, name);
  if (!s) return false;
  if (s->value.size() > app::kTeamNameMax) {
    return Fail(
        b, *s,
        std::string(name) + " is longer than " + std::to_string(app::kTeamNameMax) + " characters");
  }
  // The length comes first, then the characters: "HOME" fills offset with 4 and the next four
  // bytes with its letters.
  b.record[offset] = static_cast<Byte>(s->value.size());
  for (std::size_t i = 0; i < s->value.size(); ++i) {
    b.record[offset + 1 + i] = static_cast<Byte>(s->value[i]);
  }
  return true;
}

// Every setting given was used.
bool Finish(const Builder& b) {
  if (b.settings.empty()) return true;
  // The map is sorted, so this is the first leftover by name, not by line.
  const auto& [name, s] = *b.settings.begin();
  return Fail(b, s, "unknown setting " + name);
}

// The && chain ends at the first failure. Finish must stay last, as it counts whatever has not
// been taken by then as unknown.
bool Build(Builder& b) {
  return Number(b, "palette", app::kPaletteOffset, app::kFirstPalette, app::kLastPalette) &&
         Number(b, "sensitivity", app::kSensitivityOffset, app::kMinSensitivity,
                app::kMaxSensitivity) &&
         Flag(b, "monochrome", app::kOptMonochrome) &&
         Flag(b, "extended-lines", app::kOptExtendedLines) && Flag(b, "sound", app::kOptSound) &&
         Flag(b, "count-down", app::kOptCountDown) && Flag(b, "tenths", app::kOptTenths) &&
         TeamName(b, "visitor", app::kVisitorNameOffset) &&
         TeamName(b, "home", app::kHomeNameOffset) && Finish(b);
}

bool WriteRecord(const std::string& output, const OptionBytes& record) {
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  for (Byte b : record) out.put(static_cast<char>(b));
  // Closing writes out the buffer, so the test below sees late errors too.
  out.close();
  if (!out) {
    std::cerr << output << ": cannot write\n";
    // A partly written record must not pass for a finished one.
    std::remove(output.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make-options SOURCE OUTPUT\n";
    return 2;
  }
  const std::string source = argv[1];
  std::ifstream in(source);
  if (!in) {
    std::cerr << source << ": cannot read\n";
    return 1;
  }
  Settings settings;
  if (!ReadSettings(in, source, settings)) return 1;
  Builder builder{source, std::move(settings), {}};
  if (!Build(builder)) return 1;
  return WriteRecord(argv[2], builder.record) ? 0 : 1;
}
