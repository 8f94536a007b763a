// Host names typed by the user, as DOS names through the drive map; one
// folder under two names.
#include <sys/stat.h>

#include <cstdlib>

#include "pc/dos_host.h"
#include "pc/environment.h"

namespace pc::dos {
namespace {

constexpr std::string_view kHome = "~";
constexpr int kDriveLetters = 26;

// "~" and "~/..." name the home folder; other names stay.
bool ExpandHome(std::string_view name, std::string& host) {
  if (name.substr(0, kHome.size()) != kHome) {
    host = name;
    return true;
  }
  std::string_view rest = name.substr(kHome.size());
  if (!rest.empty() && rest.front() != '/') return false;  // "~user" is not offered
  const std::string* home = environment::Variable("HOME");
  if (home == nullptr || !home->starts_with('/')) return false;
  host = *home + std::string(rest);
  return true;
}

// The components of `path` below `root`, when root holds it.
bool PartsBelow(const fs::path& root, const fs::path& path, std::vector<std::string>& parts) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  parts.clear();
  for (; p != path.end(); ++p) {
    std::string piece = p->string();
    if (piece.empty()) continue;
    // A host name holding a DOS separator or drive colon names another path.
    if (piece.find_first_of("\\:") != std::string::npos) return false;
    parts.push_back(std::move(piece));
  }
  return true;
}

}  // namespace

Word HostNameToDos(std::string_view hostName, std::string& dosName) {
  if (hostName.find('\0') != std::string_view::npos) return kPathNotFound;
  std::string expanded;
  if (!ExpandHome(hostName, expanded) || expanded.empty() || expanded.front() != '/') {
    return kPathNotFound;
  }
  fs::path path = fs::path(expanded).lexically_normal();
  int best = -1;
  std::size_t bestDepth = 0;
  std::vector<std::string> bestParts, parts;
  for (int drive = 0; drive < kDriveLetters; ++drive) {
    fs::path root = DriveRoot(drive);
    if (root.empty() || !PartsBelow(root, path, parts)) continue;
    std::size_t depth = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
    if (best < 0 || depth > bestDepth) {
      best = drive;
      bestDepth = depth;
      bestParts = parts;
    }
  }
  if (best < 0) return kPathNotFound;
  dosName = std::string(1, static_cast<char>('A' + best)) + ":\\";
  for (std::size_t i = 0; i < bestParts.size(); ++i) {
    if (i > 0) dosName += '\\';
    dosName += bestParts[i];
  }
  return kOk;
}

bool SameFolder(std::string_view a, std::string_view b) {
  std::string hostA, hostB;
  if (ResolvePath(a, hostA) != kOk || ResolvePath(b, hostB) != kOk) return false;
  struct stat sa {
  }, sb{};
  if (!StatPath(hostA, sa) || !StatPath(hostB, sb)) return false;
  return S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace pc::dos
