// The installer's run state.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "install/tables.h"

namespace install {

// Destination and SourceDir: full path, upper case, one final backslash.
// Room for a distribution name after it within a checked file name.
inline constexpr std::size_t kDirMax = 68;

struct InstallState {
  std::string Destination;
  std::string SourceDir;
  bool InstallDocs = true;
  bool DocsAsked = false;  // the documentation question was asked
  bool Upgraded = false;
  std::array<std::uint32_t, 3> DiskTotals{};
  bool operator==(const InstallState&) const = default;
};
extern InstallState installState;

// ASCII letters in upper case, as DOS folds names.
std::string UpperCase(std::string_view s);

// Steps of the run; each false return has written its message.
void WriteUsage();
void RunSizeTest(const Tables& tables);
bool PrepareTarget(const std::string& param);
bool RenameOldFiles(const Tables& tables);
bool RemoveOldFiles(const Tables& tables);
bool CopyFiles(const Tables& tables);

}  // namespace install
