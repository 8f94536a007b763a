// Directory search: find first / find next with wildcards and attribute masks.
#include <cerrno>
#include <optional>
#include <system_error>
#include <tuple>

#include "pc/dos_host.h"
#include "pc/machine.h"

namespace pc::dos {
namespace {

constexpr Byte kAttrSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;
constexpr std::size_t kLabelLength = 11;

// Search order: ".", "..", then names case-insensitively.
using SortKey = std::tuple<int, std::string, std::string>;
// The rank keeps "." and ".." ahead of names such as "!A", which sort below a dot. The plain name
// comes last so that "Readme" and "README" in one host folder get different keys and neither is
// skipped.
SortKey KeyOf(const std::string& name) {
  int rank = name == "." ? 0 : name == ".." ? 1 : 2;
  return {rank, UpperCase(name), name};
}

// An entry is dropped when it has a special attribute the mask lacks: a hidden folder needs both
// bits, a plain file passes with mask 0.
bool Wanted(const HostEntry& e, Byte mask) { return (e.attr & kAttrSpecial & ~mask) == 0; }

void Fill(SearchRec& rec, const HostEntry& e) {
  rec.attr = e.attr;
  rec.time = e.time;
  rec.size = e.size;
  rec.name = e.name;
}

struct Best {
  std::optional<HostEntry> entry;
  SortKey key;
};

// Considers one named entry of the folder for the next match after `after`.
void Consider(const SearchRec& rec, const fs::path& path, std::string name,
              const std::optional<SortKey>& after, Best& best) {
  if (!MatchesWildcard(rec.pattern, name)) return;
  SortKey key = KeyOf(name);
  if (after && key <= *after) return;
  if (best.entry && key >= best.key) return;
  struct stat st {};
  // Comes after the name and order tests, so only a possible winner costs a stat. An unreadable
  // entry is passed over.
  if (!StatPath(path, st)) return;
  HostEntry e = EntryOf(st, std::move(name));
  if (!Wanted(e, rec.mask)) return;
  best.entry = std::move(e);
  best.key = std::move(key);
}

// Scans the whole folder on each call and keeps the smallest key above `after`, so no host
// directory stays open between calls and the host's own order does not matter.
Word NextMatch(SearchRec& rec, const std::optional<SortKey>& after) {
  fs::path dir(rec.hostDir);
  Best best;
  if (!rec.atRoot) {
    Consider(rec, dir, ".", after, best);
    Consider(rec, dir / "..", "..", after, best);
  }
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    Consider(rec, it->path(), it->path().filename().string(), after, best);
  }
  // An error in mid-scan counts only when nothing has matched yet. Clearing hostDir ends the
  // search for FindNext.
  if (ec && !best.entry) {
    rec.hostDir.clear();
    return ec.value() == ENOENT ? kNoMoreFiles : DosErrorOf(ec.value());
  }
  if (!best.entry) {
    rec.hostDir.clear();
    return kNoMoreFiles;
  }
  Fill(rec, *best.entry);
  return kOk;
}

std::string VolumeLabel(const fs::path& root) {
  return UpperCase(root.filename().string()).substr(0, kLabelLength);
}

Word FindVolume(SearchRec& rec, const fs::path& root) {
  // With hostDir empty, a following FindNext ends at once: a label search has one match at most.
  rec.hostDir.clear();
  std::string label = VolumeLabel(root);
  struct stat st {};
  if (!rec.atRoot || label.empty() || !MatchesWildcard(rec.pattern, label) || !StatPath(root, st)) {
    return kNoMoreFiles;
  }
  HostEntry e = EntryOf(st, label);
  e.attr = kAttrVolume;
  e.size = 0;
  Fill(rec, e);
  return kOk;
}

}  // namespace

Word FindFirst(std::string_view path, Byte attrMask, SearchRec& rec) {
  NoteActivity();
  rec = SearchRec{};
  rec.mask = attrMask;
  std::string_view pattern = LastPiece(path);
  // Keeps its separator or colon: "C:\A\*.TXT" splits into "C:\A\" and "*.TXT", while "C:*.TXT"
  // leaves "C:", the drive's current directory.
  std::string_view folder = path.substr(0, path.size() - pattern.size());
  fs::path host;
  DosPath parsed;
  if (Word code = LocateName(folder, false, host, &parsed); code != kOk) return code;
  struct stat st {};
  if (!StatPath(host, st) || !S_ISDIR(st.st_mode)) return kPathNotFound;
  rec.atRoot = parsed.parts.empty();
  rec.pattern = std::string(pattern);
  // Nothing at all matches: "file not found"; the end of a search that
  // found something is "no more files".
  Word code = kOk;
  if (attrMask == kAttrVolume) {
    code = FindVolume(rec, host);
  } else {
    rec.hostDir = host.string();
    code = NextMatch(rec, std::nullopt);
  }
  return code == kNoMoreFiles ? kFileNotFound : code;
}

Word FindNext(SearchRec& rec) {
  NoteActivity();
  if (rec.hostDir.empty()) return kNoMoreFiles;
  // The last name found is the only bookmark, so the caller must leave it in rec.
  return NextMatch(rec, KeyOf(rec.name));
}

}  // namespace pc::dos
