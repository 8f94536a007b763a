// The installer's fixed tables: the distribution files with their kinds,
// the older-edition files removed before copying and the renames.
#pragma once
#include <array>
#include <span>
#include <string_view>

#include "pc/types.h"

namespace install {

using pc::Byte;
using pc::Word;

struct DistRow {
  std::string_view Name;
  Byte Kind = 0;
};

struct RenameRow {
  std::string_view Pattern;
  std::string_view NewExtension;
};

// Kinds of distribution rows.
inline constexpr Byte kKindReplace = 1;    // replaced, always copied
inline constexpr Byte kKindKeep = 2;       // kept; copied only when missing
inline constexpr Byte kKindAskDocs = 3;    // documentation, asked about once
inline constexpr Byte kKindDocs = 4;       // documentation, not asked about
inline constexpr Byte kKindKeepFirst = 5;  // 5-15 are kept like kind 2
inline constexpr Byte kKindKeepLast = 15;
inline constexpr Byte kKindDiskFirst = 17;  // 17-31: kept, copied when missing
inline constexpr Byte kKindDiskLast = 31;   // and kDiskFlags[kind mod 16] set
inline constexpr Byte kDiskFlagCount = 16;

inline constexpr std::size_t kListRows = 10;
inline constexpr std::size_t kNameMax = 12;

inline constexpr std::array<DistRow, kListRows> kDistributionList = {{
    {"LUMADO.BAT", kKindReplace},
    {"QVANE.EXE", kKindReplace},
    {"QVANE.HXQ", kKindReplace},
    {"QVANE.ICO", kKindReplace},
    {"TOVIK.OPT", kKindKeep},
    {"TORVELIN.EXE", kKindReplace},
    {"ZENTA.FRM", kKindReplace},
    {"KOVRA.FRM", kKindReplace},
    {"QVANE.DOC", kKindReplace},
    {"BRAMSIL.DOC", kKindReplace},
}};

// Empty rows are skipped.
inline constexpr std::array<std::string_view, kListRows> kRemoveList = {
    "VORNIKA.*", "MELTRAVE.*", "KIVOS.DAT", "", "", "", "", "", "", ""};

inline constexpr std::array<RenameRow, kListRows> kRenameList = {};

inline constexpr std::array<bool, kDiskFlagCount> kDiskFlags = {true};

// The tables one installation works from (tests give their own).
struct Tables {
  std::span<const DistRow> Distribution = kDistributionList;
  std::span<const std::string_view> Remove = kRemoveList;
  std::span<const RenameRow> Rename = kRenameList;
  std::span<const bool> Disk = kDiskFlags;
};

// What a kind does with a file already in the target, and whether a missing
// one is copied (docs: InstallDocs).
bool Replaced(Byte kind, bool docs);
bool CopiedWhenMissing(Byte kind, bool docs, std::span<const bool> diskFlags);

}  // namespace install
