// DOS names: case folding, pieces of a name, 8.3 wildcards.
#include "pc/dos_host.h"

namespace pc::dos {
namespace {

constexpr char kAnyRest = '*';
constexpr char kAnyOne = '?';
constexpr char kExtDot = '.';

bool IsDotEntry(std::string_view s) { return s == "." || s == ".."; }

// Base name and extension, split at the last dot; "." and ".." are all base.
struct NameParts {
  std::string_view base, ext;
};
NameParts SplitName(std::string_view s) {
  std::size_t dot = s.rfind(kExtDot);
  if (IsDotEntry(s) || dot == std::string_view::npos) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

// One part of a DOS pattern: '*' matches the rest of the part (what follows
// it is ignored), '?' one character or the blank padding past the end.
bool MatchPart(std::string_view pat, std::string_view s) {
  std::size_t j = 0;
  for (char p : pat) {
    if (p == kAnyRest) return true;
    if (p == kAnyOne) {
      if (j < s.size()) ++j;
      continue;
    }
    if (j >= s.size() || UpperChar(p) != UpperChar(s[j])) return false;
    ++j;
  }
  return j == s.size();
}

}  // namespace

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || name.empty()) return false;
  NameParts p = SplitName(pattern);
  NameParts n = SplitName(name);
  return MatchPart(p.base, n.base) && MatchPart(p.ext, n.ext);
}

std::string_view LastPiece(std::string_view name) {
  std::size_t start = HasDrive(name) ? 2 : 0;
  for (std::size_t i = name.size(); i > start; --i) {
    if (IsSeparator(name[i - 1])) return name.substr(i);
  }
  return name.substr(start);
}

bool NamesAFile(std::string_view name) {
  std::string_view last = LastPiece(name);
  return !last.empty() && !IsDotEntry(last);
}

bool HasDrive(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return false;
  char d = UpperChar(name[0]);
  return d >= 'A' && d <= 'Z';
}

}  // namespace pc::dos
