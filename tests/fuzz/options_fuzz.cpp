// The option file, whatever it holds, through start-up and its range checks
// and every screen that reads the settings: the scoreboard (team names,
// sensitivity, clock direction, tenths), the palette menu, the about menu
// and the configuration screen, then the save and the end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "host/frontend.h"
#include "host/headless/headless.h"
#include "pc/types.h"

namespace {

namespace hl = host::headless;

constexpr std::size_t kMaxFile = 1024;
constexpr unsigned kAdapterKinds = 8;

// From the splash to each screen and back, scoring with both Shift keys, the
// clock running, the palette chosen again (which saves) and Esc to the end.
constexpr const char* kScript =
    "wait 7\n"
    "key s\nsettle\n"
    "hold lshift\nwait 0.6\nrelease lshift\nhold rshift\nwait 0.6\nrelease rshift\n"
    "key Space\nwait 1.5\nkey Space\nsettle\nkey Alt-X\nsettle\n"
    "key h\nsettle\nkey Enter\nsettle\n"
    "key a\nsettle\nkey Esc\nsettle\n"
    "key c\nsettle\nkey Esc\nsettle\n"
    "key Esc\nsettle\nkey Esc\nsettle\nkey Enter\nsettle\n";

// The run's own folder, removed when the fuzzer ends.
struct ScratchFolder {
  std::string path;
  ScratchFolder() : path((std::filesystem::temp_directory_path() / "qvfuzz-XXXXXX").string()) {
    if (mkdtemp(path.data()) == nullptr) std::abort();
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxFile) return -1;
  static const ScratchFolder scratch;
  const std::string& folder = scratch.path;
  // The fuzzer reads its corpus by relative names: the run leaves the
  // current directory as it was.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const std::string name = app::OptionName();
  {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  hl::HeadlessOptions headless;
  headless.scriptText = kScript;
  // The display follows from the bytes too: every adapter kind, and the "A"
  // parameter for 43/50 lines, meet every record.
  unsigned sum = 0;
  for (std::size_t i = 0; i < size; ++i) sum += data[i];
  host::FrontEndOptions machine;
  machine.adapter = static_cast<pc::Adapter>(1 + sum % kAdapterKinds);
  std::vector<std::string> params;
  if ((sum / kAdapterKinds) % 2 != 0) params.push_back("A");
  std::ostringstream out, err;
  const int status = hl::RunHeadless(&app::RunQvane, params, machine, headless, out, err);
  if (status != 0) std::abort();
  // The file stays a whole record: as it was, or saved whole.
  const auto saved = std::filesystem::file_size(name);
  if (saved != size && saved != app::kOptionRecordSize) std::abort();
  std::filesystem::current_path(previous);
  return 0;
}
