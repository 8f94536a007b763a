// "/T": the sizes of the distribution files in the current directory.
#include <string>

#include "install/state.h"
#include "pc/console.h"
#include "sys/fileops.h"
#include "sys/ioerror.h"
#include "ui/strings.h"

namespace install {

void RunSizeTest(const Tables& tables) {
  // Cleared first, so that a second test does not add to the old sums.
  installState.DiskTotals = {};
  for (const DistRow& row : tables.Distribution) {
    // Each row counts whatever its kind, and all go into the first total.
    installState.DiskTotals[0] += sys::GetFileSize(row.Name);
    // Checked after each file: the first error ends the test without a total.
    if (sys::ioErrorState.IOError != 0) {
      pc::con::WriteLn("Error " + ui::IntToStr(sys::ioErrorState.IOError) + " on " +
                       std::string(row.Name) + ", aborting test...");
      return;
    }
  }
  pc::con::WriteLn("Disk 1: " + std::to_string(installState.DiskTotals[0]));
}

}  // namespace install
