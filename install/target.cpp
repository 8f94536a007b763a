// The target directory: checked, created when missing, expanded.
#include <string>
#include <string_view>

#include "install/state.h"
#include "pc/console.h"
#include "pc/dos.h"

namespace install {
namespace {

namespace dos = pc::dos;

constexpr std::string_view kAllFiles = "*.*";
constexpr char kBackslash = '\\';
constexpr char kFirstPrintable = ' ';

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsBareDrive(std::string_view t) {
  return t.size() == 2 && t[0] >= 'A' && t[0] <= 'Z' && t[1] == ':';
}

std::string WithBackslash(std::string s) {
  if (s.empty() || s.back() != kBackslash) s += kBackslash;
  return s;
}

// A name typed in host form ("~/games", "/tmp/x"): the host's spelling is
// kept when the folder is made.
bool IsHostForm(std::string_view t) { return !t.empty() && (t[0] == '~' || t[0] == '/'); }

// The typed target as a DOS name; "~" names the home folder.
bool DosNameOf(std::string_view typed, std::string& name) {
  if (typed.empty() || typed[0] != '~') {
    name = typed;
    return true;
  }
  return dos::HostNameToDos(typed, name) == dos::kOk;
}

// Only a plain directory name: no wildcards (the removal step searches
// below it), no control characters, nothing cut to fit.
bool IsPlainName(std::string_view name) {
  if (name.size() > kDirMax - 1) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < kFirstPrintable || c == '*' || c == '?') return false;
  }
  return true;
}

bool AnyEntryIn(const std::string& target) {
  bool here = target.empty() || IsSeparator(target.back()) || IsBareDrive(target);
  dos::SearchRec rec;
  return dos::FindFirst(target + (here ? "" : "\\") + std::string(kAllFiles), dos::kAttrAnyFile,
                        rec) == dos::kOk;
}

// An empty drive root has no entries at all, yet exists.
bool IsMappedRoot(const std::string& expanded) {
  std::string host;
  return expanded.size() == 3 && dos::ResolvePath(expanded, host) == dos::kOk;
}

bool Refuse() {
  pc::con::WriteLn("Invalid Destination Path");
  return false;
}

}  // namespace

bool PrepareTarget(const std::string& param) {
  // The diskette's names must fit a checked file name as well: cut, they
  // would name other files.
  std::string current;
  if (dos::GetCurDir(current) != dos::kOk) return Refuse();
  installState.SourceDir = WithBackslash(current);
  if (installState.SourceDir.size() > kDirMax) {
    pc::con::WriteLn("Invalid Source Path");
    return false;
  }
  std::string typed;
  if (!DosNameOf(param, typed) || !IsPlainName(typed)) return Refuse();
  std::string target = UpperCase(typed);
  std::string expanded;
  if (dos::ExpandName(target, expanded) != dos::kOk) return Refuse();
  expanded = WithBackslash(expanded);
  if (expanded.size() > kDirMax) return Refuse();
  if (!AnyEntryIn(target) && !IsMappedRoot(expanded) &&
      dos::MkDir(IsHostForm(param) ? typed : target) != dos::kOk) {
    return Refuse();
  }
  installState.Destination = expanded;
  return true;
}

}  // namespace install
