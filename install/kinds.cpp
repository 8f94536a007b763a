// What each kind of distribution row does; name folding.
#include "install/state.h"

namespace install {
namespace {

bool IsDocs(Byte kind) { return kind == kKindAskDocs || kind == kKindDocs; }

bool IsKept(Byte kind) {
  return kind == kKindKeep || (kind >= kKindKeepFirst && kind <= kKindKeepLast);
}

}  // namespace

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// For the documentation kinds the answer in docs decides; kept and disk kinds are never replaced.
bool Replaced(Byte kind, bool docs) { return kind == kKindReplace || (IsDocs(kind) && docs); }

bool CopiedWhenMissing(Byte kind, bool docs, std::span<const bool> diskFlags) {
  if (kind == kKindReplace || IsKept(kind)) return true;
  if (IsDocs(kind)) return docs;
  if (kind >= kKindDiskFirst && kind <= kKindDiskLast) {
    // Kind 17 reads flag 1 and kind 31 flag 15. The size check below makes a table too short for
    // the flag count as not set.
    std::size_t flag = kind % kDiskFlagCount;
    return flag < diskFlags.size() && diskFlags[flag];
  }
  // Kinds 0, 16 and those above 31 end here and are not copied.
  return false;
}

}  // namespace install
