// The drive map, current directories and case-insensitive name resolution.
#include <algorithm>
#include <array>
#include <optional>
#include <system_error>

#include "pc/dos_host.h"
#include "pc/state.h"

namespace pc::dos {
namespace {

constexpr int kDriveCount = 26;
constexpr int kDriveC = 'C' - 'A';

// The host's working directory as components below root, when it lies there.
std::vector<std::string> StartDir(const fs::path& root) {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) return {};
  // The working directory comes back with links resolved, so the root needs the same before the
  // two are compared.
  fs::path base = fs::weakly_canonical(root, ec);
  if (ec) return {};
  // Below /home/u, /home/u/src gives "src", while /tmp gives "../../tmp", whose ".." makes the
  // drive start at its root.
  fs::path rel = cwd.lexically_relative(base);
  std::vector<std::string> parts;
  for (const fs::path& p : rel) {
    std::string s = p.string();
    if (s == "..") return {};
    if (!s.empty() && s != ".") parts.push_back(s);
  }
  return parts;
}

std::array<fs::path, kDriveCount> InitialMap() {
  std::array<fs::path, kDriveCount> map;
  map[kDriveC] = "/";
  return map;
}

// The drive map is the machine's wiring (host folder of each drive's root;
// empty when unmapped): it stays across program runs.
std::array<fs::path, kDriveCount> roots = InitialMap();

// A program's current drive and directories. A drive's directory is taken
// from the host's working directory when first asked for.
struct DirectoryState {
  int currentDrive = kDriveC;
  // No value means not asked for yet; an empty list is the drive's root.
  std::array<std::optional<std::vector<std::string>>, kDriveCount> dirs;
  bool operator==(const DirectoryState&) const = default;
};
DirectoryState state;
StateRecord<DirectoryState> record{"pc/dos-directories", state};

bool IsFolder(const fs::path& p) {
  struct stat st {};
  return StatPath(p, st) && S_ISDIR(st.st_mode);
}

}  // namespace

void MapDrive(char drive, std::string hostFolder) {
  char letter = UpperChar(drive);
  if (letter < 'A' || letter > 'Z') return;
  auto i = static_cast<std::size_t>(letter - 'A');
  roots[i].clear();
  // Old components would name folders below the previous host folder, so a remapped drive starts
  // at its root.
  state.dirs[i] = std::vector<std::string>{};
  if (hostFolder.empty()) return;
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(hostFolder), ec);
  if (ec) p = hostFolder;
  p = p.lexically_normal();
  // "/games/" becomes "/games": an empty last component would leave the volume label empty and add
  // to the root's depth in HostNameToDos. "/" itself stays.
  if (!p.has_filename() && p != p.root_path()) p = p.parent_path();
  roots[i] = p;
}

fs::path DriveRoot(int drive) {
  if (drive < 0 || drive >= kDriveCount) return {};
  return roots[static_cast<std::size_t>(drive)];
}

int CurrentDrive() { return state.currentDrive; }

void SelectDrive(int drive) {
  if (drive >= 0 && drive < kDriveCount) state.currentDrive = drive;
}

// An index out of range is moved to the nearest drive. The reference points into the state, so
// SetDriveDir or MapDrive on that drive changes what it shows.
const std::vector<std::string>& DriveDir(int drive) {
  auto i = static_cast<std::size_t>(std::clamp(drive, 0, kDriveCount - 1));
  std::optional<std::vector<std::string>>& dir = state.dirs[i];
  if (!dir) dir = roots[i].empty() ? std::vector<std::string>{} : StartDir(roots[i]);
  return *dir;
}

// The components are stored as given, with no check that the folder exists.
void SetDriveDir(int drive, std::vector<std::string> parts) {
  if (drive >= 0 && drive < kDriveCount)
    state.dirs[static_cast<std::size_t>(drive)] = std::move(parts);
}

std::string DosPathText(int drive, const std::vector<std::string>& parts) {
  std::string s{static_cast<char>('A' + drive), ':', '\\'};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) s += '\\';
    s += UpperCase(parts[i]);
  }
  return s;
}

// Works on the text and the drive's current directory, without looking up the named folders. With
// C:\A\B current, "..\X" gives A, X and "\X" gives X alone.
Word ParseDosPath(std::string_view name, DosPath& path) {
  if (name.find('\0') != std::string_view::npos) return kPathNotFound;
  path.drive = state.currentDrive;
  if (HasDrive(name)) {
    path.drive = UpperChar(name[0]) - 'A';
    name.remove_prefix(2);
  }
  if (DriveRoot(path.drive).empty()) return kInvalidDrive;
  path.parts.clear();
  if (name.empty() || !IsSeparator(name[0])) path.parts = DriveDir(path.drive);
  while (!name.empty()) {
    std::size_t end = 0;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view piece = name.substr(0, end);
    // The last piece has no separator after it, so one more character would run past the end.
    name.remove_prefix(end < name.size() ? end + 1 : end);
    // Doubled and trailing separators give empty pieces: "A\\B\" is A, B.
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      if (path.parts.empty()) return kPathNotFound;
      path.parts.pop_back();
      continue;
    }
    path.parts.emplace_back(piece);
  }
  return kOk;
}

std::string FindHostName(const fs::path& dir, std::string_view name) {
  if (name.empty()) return {};
  struct stat st {};
  // lstat does not follow links, so a link with a missing target still counts as an existing name.
  if (::lstat((dir / fs::path(name)).c_str(), &st) == 0) return std::string(name);
  std::string best;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string s = it->path().filename().string();
    // When several spellings match, the smallest in byte order wins, so the choice does not depend
    // on the order the host lists them in.
    if (SameNameNoCase(s, name) && (best.empty() || s < best)) best = s;
  }
  return best;
}

// Matches one component at a time, since each lookup needs the host spelling of the folder above
// it. The last component may turn out to be a file; FindFirst checks for a folder itself.
Word ResolveParts(const DosPath& path, bool lastMayBeMissing, fs::path& host,
                  std::vector<std::string>* stored) {
  host = DriveRoot(path.drive);
  if (host.empty()) return kInvalidDrive;
  if (!IsFolder(host)) return kPathNotFound;
  if (stored) stored->clear();
  for (std::size_t i = 0; i < path.parts.size(); ++i) {
    bool last = i + 1 == path.parts.size();
    std::string name = FindHostName(host, path.parts[i]);
    if (name.empty()) {
      if (!last || !lastMayBeMissing) return kPathNotFound;
      // A missing last name keeps the spelling asked for, which is how Create gets the name of a
      // new file.
      name = path.parts[i];
    }
    host /= name;
    if (!last && !IsFolder(host)) return kPathNotFound;
    if (stored) stored->push_back(std::move(name));
  }
  return kOk;
}

Word LocateName(std::string_view name, bool lastMayBeMissing, fs::path& host, DosPath* path) {
  DosPath local;
  DosPath& p = path ? *path : local;
  Word code = ParseDosPath(name, p);
  if (code == kOk) code = ResolveParts(p, lastMayBeMissing, host);
  // Open, Create and FindFirst thus report an unmapped drive as a missing path, while ResolvePath
  // passes kInvalidDrive on.
  return code == kInvalidDrive ? kPathNotFound : code;
}

Word ResolvePath(std::string_view dosName, std::string& hostPath) {
  DosPath p;
  fs::path host;
  Word code = ParseDosPath(dosName, p);
  if (code == kOk) code = ResolveParts(p, true, host);
  // hostPath is left untouched on failure.
  if (code == kOk) hostPath = host.string();
  return code;
}

}  // namespace pc::dos
