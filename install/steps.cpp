// The installation steps in the target: renames, removal of older-edition
// files, and the copy of the distribution files.
#include <string>
#include <string_view>

#include "install/state.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "sys/fileops.h"
#include "ui/keyboard.h"
#include "ui/strings.h"

namespace install {
namespace {

namespace dos = pc::dos;

constexpr Byte kNormalFiles = 0;  // no hidden, system or directory entries
constexpr char kDot = '.';
constexpr std::string_view kBesideName = "~INSTALL";

bool Fail(std::string_view message, std::string_view pattern) {
  pc::con::WriteLn();
  pc::con::WriteLn(std::string(message) + std::string(pattern));
  return false;
}

// The found name with its extension replaced. The name alone is changed,
// so the new file stays in the target.
std::string Renamed(std::string_view name, std::string_view extension) {
  std::string base(name.substr(0, name.rfind(kDot)));
  if (extension.empty() || extension.front() != kDot) base += kDot;
  return base + std::string(extension);
}

bool SameName(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

bool RenameMatches(const RenameRow& row) {
  dos::SearchRec rec;
  for (Word code =
           dos::FindFirst(installState.Destination + std::string(row.Pattern), kNormalFiles, rec);
       code == dos::kOk; code = dos::FindNext(rec)) {
    std::string found = installState.Destination + rec.name;
    std::string renamed = installState.Destination + Renamed(rec.name, row.NewExtension);
    if (SameName(found, renamed)) continue;  // already renamed: never onto itself
    if (sys::CopyFile(found, renamed) != 0) return Fail("Error copying ", row.Pattern);
    installState.Upgraded = true;
    if (sys::DeleteFile(found) != 0) return Fail("Error deleting ", row.Pattern);
  }
  return true;
}

bool RemoveMatches(std::string_view pattern) {
  dos::SearchRec rec;
  for (Word code =
           dos::FindFirst(installState.Destination + std::string(pattern), kNormalFiles, rec);
       code == dos::kOk; code = dos::FindNext(rec)) {
    if (sys::DeleteFile(installState.Destination + rec.name) != 0)
      return Fail("Error erasing ", pattern);
  }
  return true;
}

bool EscWaiting() {
  if (!pc::con::KeyWaiting()) return false;
  ui::GetKey();
  return !ui::keyboardState.KeyExtended && ui::keyboardState.KeyCode == ui::kKeyEsc;
}

// Y or N, in either case, without echo.
void AskForDocs() {
  pc::con::WriteLn();
  pc::con::WriteLn();
  pc::con::Write(" Install Documentation Files?  (y/n) ");
  for (;;) {
    ui::GetKey();
    if (ui::keyboardState.KeyExtended) continue;
    if (ui::keyboardState.KeyCode == 'Y' || ui::keyboardState.KeyCode == 'y') break;
    if (ui::keyboardState.KeyCode == 'N' || ui::keyboardState.KeyCode == 'n') {
      installState.InstallDocs = false;
      break;
    }
  }
  installState.DocsAsked = true;
}

// Beside a target file: its new copy until it is whole. The extension is
// kept, so a program's copy can be run like the program.
std::string Beside(std::string_view name) {
  std::size_t dot = name.rfind(kDot);
  return installState.Destination + std::string(kBesideName) +
         std::string(dot == std::string_view::npos ? "" : name.substr(dot));
}

// A run stopped part way may have left its copies beside the files, and
// the temporaries of the copies and of the files: names only this
// installer makes, so they go before the files are copied again.
void RemoveLeftovers(const Tables& tables) {
  for (const DistRow& row : tables.Distribution) {
    const std::string beside = Beside(row.Name);
    if (sys::FileExists(beside)) dos::Erase(beside);
    dos::EraseLeftovers(beside);
    dos::EraseLeftovers(installState.Destination + std::string(row.Name));
  }
}

// A file already in the target is replaced only by a whole new copy: the
// copy goes beside it and is renamed over it, so a missing source or a full
// disk leaves the old file. A replacement that cannot be renamed in (after
// the Abort/Retry question) leaves the old file too.
bool CopyRow(const DistRow& row, const Tables& tables) {
  std::string source = installState.SourceDir + std::string(row.Name);
  std::string dest = installState.Destination + std::string(row.Name);
  if (row.Kind == kKindAskDocs && !installState.DocsAsked) AskForDocs();
  const bool docs = installState.InstallDocs;
  const bool exists = sys::FileExists(dest);
  const bool replace = exists && Replaced(row.Kind, docs);
  if (!replace && (exists || !CopiedWhenMissing(row.Kind, docs, tables.Disk))) return true;
  pc::con::WriteLn();
  pc::con::Write(" Copying " + source + " to " + dest);
  std::string copy = replace ? Beside(row.Name) : dest;
  if (Byte code = sys::CopyFile(source, copy); code != 0) {
    pc::con::WriteLn();
    pc::con::WriteLn(" Error " + ui::IntToStr(code) + " copying " + source);
    return false;
  }
  if (replace && sys::RenameFile(copy, dest) != 0) dos::Erase(copy);
  return true;
}

}  // namespace

bool RenameOldFiles(const Tables& tables) {
  for (const RenameRow& row : tables.Rename) {
    if (row.Pattern.empty() ||
        !sys::FileExists(installState.Destination + std::string(row.Pattern)))
      continue;
    if (!RenameMatches(row)) return false;
  }
  return true;
}

bool RemoveOldFiles(const Tables& tables) {
  for (std::string_view pattern : tables.Remove) {
    if (pattern.empty() || !sys::FileExists(installState.Destination + std::string(pattern)))
      continue;
    if (!RemoveMatches(pattern)) return false;
  }
  return true;
}

bool CopyFiles(const Tables& tables) {
  RemoveLeftovers(tables);
  for (const DistRow& row : tables.Distribution) {
    if (EscWaiting()) {
      pc::con::WriteLn();
      pc::con::WriteLn("Aborted...");
      return false;
    }
    if (!CopyRow(row, tables)) return false;
  }
  return true;
}

}  // namespace install
