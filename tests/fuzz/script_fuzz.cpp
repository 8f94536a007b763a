// The headless script parser, and a parsed script driving a small program
// that reads keys, polls the keyboard and the shift state, delays and beeps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "host/headless/headless.h"
#include "host/headless/script.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/program.h"
#include "pc/video.h"

namespace {

namespace hl = host::headless;

constexpr std::size_t kMaxScript = 4096;
constexpr int kQuitCode = 3;

// q ends, p polls until a key, d delays and beeps; others are echoed.
void Program() {
  for (;;) {
    const char c = pc::con::ReadKeyChar();
    if (c == 'q') pc::Halt(kQuitCode);
    if (c == 'p') {
      pc::Regs r;
      do {
        r.ah = pc::bios::kCheckKey;
        pc::Int16(r);
        r.ah = pc::bios::kShiftFlags;
        pc::Int16(r);
      } while (!pc::con::KeyWaiting());
    } else if (c == 'd') {
      pc::SpeakerOn(440);
      pc::Delay(30);
      pc::SpeakerOff();
    } else {
      pc::con::Write(std::string(1, c));
    }
  }
}

bool WritesFiles(const std::vector<hl::ScriptLine>& lines) {
  for (const auto& line : lines) {
    if (line.command == hl::Command::kPng) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxScript) return -1;
  const std::string text(data, data + size);
  std::vector<hl::ScriptLine> lines;
  std::string error;
  if (!hl::ParseScript(text, lines, error)) {
    // A refused script names its line.
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  if (WritesFiles(lines)) return 0;
  hl::HeadlessOptions headless;
  headless.scriptText = text;
  std::ostringstream out, err;
  const int status = hl::RunHeadless(&Program, {}, host::FrontEndOptions{}, headless, out, err);
  if (status != 0 && status != kQuitCode) std::abort();
  return 0;
}
