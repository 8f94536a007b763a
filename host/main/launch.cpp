/*
 * Turns a command line into one run of a program on a front end. Launch seeds an Options from the
 * program's info, lets ParseOption fill it argument by argument, starts the on-air session and
 * hands over to RunFrontEnd, which considers headless, window and terminal in that order. Options
 * is the state they share, and RunFrontEnd still changes it. The environment must be taken and the
 * session started before the front end runs, and the session ends before its trouble is reported.
 */
#include "host/main/launch.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "host/common/adapters.h"
#include "host/frontend.h"
#include "host/headless/headless.h"
#include "host/onair/onair.h"
#include "host/onair/pairing.h"
#include "host/sdl/sdl.h"
#include "host/term/term.h"
#include "pc/environment.h"

namespace host {
namespace {

// Launch sets broadcast before parsing, because ParseOption accepts some options only with it. An
// empty host means that none was asked for, and RunFrontEnd then chooses.
struct Options {
  bool help = false, version = false;
  std::string host;
  FrontEndOptions frontEnd;
  headless::HeadlessOptions headless;
  bool haveScript = false;
  bool broadcast = false;
  onair::OnAirOptions onAir;
  std::string padUrl;  // with --control, once the overlay listens
  std::vector<std::string> params;
};

// --audience (0: the first display not the operator's) or --audience=N.
bool ParseAudience(std::string_view arg, int& display) {
  constexpr std::string_view kKey = "--audience=";
  constexpr int kMaxDisplay = 64;
  // The caller passes the bare option or one that starts with the key, so the length tells them
  // apart: --audience is shorter and gives display 0, while --audience= without a number is
  // equally long and is refused.
  if (arg.size() <= kKey.size()) {
    display = 0;
    return arg.size() < kKey.size();
  }
  int n = 0;
  std::string_view v = arg.substr(kKey.size());
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The end check refuses trailing characters, as in 2x. On failure display keeps its old value.
  if (ec != std::errc{} || end != v.data() + v.size() || n < 1 || n > kMaxDisplay) return false;
  display = n;
  return true;
}

// Returns true when the argument was taken; otherwise error holds the message for Launch to print.
// Without broadcast the options that need it fall through and end as unknown. error must come in
// empty, since the on-air parser's verdict is read from it.
bool ParseOption(std::string_view arg, Options& o, std::string& error) {
  auto value = [&](std::string_view key) -> std::optional<std::string_view> {
    if (arg.substr(0, key.size()) == key) return arg.substr(key.size());
    return std::nullopt;
  };
  if (arg == "--help") return o.help = true;
  if (arg == "--version") return o.version = true;
  if (auto v = value("--host=")) {
    o.host = *v;
    if (o.host == "headless" || o.host == "sdl" || o.host == "term") return true;
    error = "unknown front end '" + o.host + "' (sdl, term or headless)";
    return false;
  }
  if (auto v = value("--script=")) {
    o.headless.script = *v;
    o.haveScript = !v->empty();
    if (o.haveScript) return true;
    error = "--script needs a file name";
    return false;
  }
  if (auto v = value("--adapter=")) {
    if (auto adapter = AdapterNamed(*v)) {
      o.frontEnd.adapter = *adapter;
      return true;
    }
    error = "unknown adapter '" + std::string(*v) + "' (" + std::string(kAdapterNames) + ")";
    return false;
  }
  if (auto v = value("--time=")) {
    if (headless::ParseStartTime(*v, o.headless.start)) return true;
    error = "bad time '" + std::string(*v) + "' (HH:MM:SS.hh)";
    return false;
  }
  if (o.broadcast && (arg == "--audience" || value("--audience="))) {
    if (ParseAudience(arg, o.frontEnd.audience)) return true;
    error = "bad audience display '" + std::string(arg.substr(arg.find('=') + 1)) +
            "' (--audience or --audience=N, N from 1)";
    return false;
  }
  if (o.broadcast && arg == "--no-controller") {
    o.frontEnd.controllers = false;
    return true;
  }
  if (auto v = o.broadcast ? value("--audience-margin=") : std::nullopt) {
    constexpr int kMaxMargin = 25;
    int n = -1;
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    if (ec == std::errc{} && end == v->data() + v->size() && n >= 0 && n <= kMaxMargin) {
      o.frontEnd.audienceMargin = n;
      return true;
    }
    error = "bad audience margin '" + std::string(*v) + "' (--audience-margin=PCT, 0 to 25)";
    return false;
  }
  if (o.broadcast && onair::ParseOption(arg, o.onAir, error)) return error.empty();
  error = "unknown option '" + std::string(arg) + "'";
  return false;
}

// A window can be opened: an X or Wayland display is named.
bool HaveDisplay() {
  // Reads pc::environment, so Launch calls Take before it gets here. A variable that is set but
  // empty names no display.
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const std::string* value = pc::environment::Variable(var);
    if (value && !value->empty()) return true;
  }
  return false;
}

// Only the window front end opens the board's window.
void NoteNoAudience(const std::string& name, const Options& o) {
  if (o.frontEnd.audience < 0) return;
  std::cerr << name
            << ": --audience needs the window front end (--host=sdl); "
               "no board window here\n";
}

// A window or terminal asked for by name has no fallback: when it is unavailable, the run ends
// with status 64. With no host named, an unavailable window falls through to the terminal.
int RunFrontEnd(const std::string& name, Options& o, const pc::ProgramEntry& entry,
                bool lineProgram) {
  // A script alone chooses headless. An explicit --host wins, and the window and terminal front
  // ends are not handed the script.
  if (o.host.empty() && o.haveScript) o.host = "headless";
  if (o.host == "headless") {
    if (!o.haveScript) {
      std::cerr << name << ": --host=headless needs --script=FILE\n";
      return headless::kBadUsage;
    }
    NoteNoAudience(name, o);
    return headless::RunHeadless(entry, o.params, o.frontEnd, o.headless, std::cout, std::cerr);
  }
  // The window is the default where there is a display; line programs keep
  // to the terminal unless asked.
  if (o.host == "sdl" || (o.host.empty() && !lineProgram && HaveDisplay())) {
    // The window's pairing goes to standard error (and pad-url.txt).
    if (!o.padUrl.empty()) {
      const bool terminal = ::isatty(STDERR_FILENO) != 0;
      std::string pairing = onair::PairingText(o.padUrl, terminal);
      // When standard error is a file or a pipe, it gets just the first line of the pairing text,
      // newline included.
      if (!terminal) pairing = pairing.substr(0, pairing.find('\n') + 1);
      std::cerr << pairing << std::flush;
    }
    int code = sdl::RunSdl(entry, o.params, o.frontEnd);
    if (code != kFrontEndUnavailable) return code;
    if (o.host == "sdl") {
      std::cerr << name << ": cannot open a window (no display?)\n";
      return headless::kBadUsage;
    }
  }
  // The terminal: asked for, or where no window is.
  NoteNoAudience(name, o);
  if (!o.padUrl.empty()) o.frontEnd.pairing = onair::PairingText(o.padUrl, true);
  int code = term::RunTerm(entry, o.params, o.frontEnd);
  if (code != kFrontEndUnavailable) return code;
  if (o.host == "term") {
    std::cerr << name << ": --host=term needs a terminal on standard input and output\n";
    return headless::kBadUsage;
  }
  std::cerr << name << ": no window or terminal front end is available; use --host=headless\n";
  return headless::kBadUsage;
}

}  // namespace

int Launch(int argc, char** argv, pc::ProgramEntry entry, bool lineProgram, const ProgramInfo& info,
           const onair::OnAirOptions& given) {
  Options o;
  // The program's own on-air settings go in first, so that command-line options are applied on top
  // of them.
  o.onAir = given;
  o.frontEnd.lineProgram = lineProgram;
  o.frontEnd.title = std::string(info.name);
  o.broadcast = info.broadcast;
  o.frontEnd.heldShift = info.heldShift;
  o.frontEnd.controllers = info.heldShift;
  const char* argv0 = argc > 0 ? argv[0] : nullptr;
  const std::string name = InvokedName(argv0, info.name, true);
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Only a leading -- marks a host option, so A or /T goes to the program as a parameter, in the
    // order given.
    if (arg.substr(0, 2) != "--") {
      o.params.emplace_back(arg);
      continue;
    }
    std::string error;
    if (!ParseOption(arg, o, error)) {
      std::cerr << name << ": " << error << " (see " << name << " --help)\n";
      return headless::kBadUsage;
    }
    // Answered inside the loop, so the order counts: --help before a bad option prints the help,
    // while a bad option before --help ends the run with status 64.
    if (o.help) {
      WriteUsage(std::cout, info, InvokedName(argv0, info.name));
      return 0;
    }
    if (o.version) {
      WriteVersion(std::cout, info);
      return 0;
    }
  }
  o.onAir.mqtt.version = std::string(info.version);
  // Before the services' threads: the environment is changed and copied.
  if (o.host.empty() || o.host == "sdl") sdl::NameWindowClass();
  pc::environment::Take();
  onair::Session onAir;
  std::string error;
  if (o.onAir.Any() && !onair::Start(o.onAir, onAir, error)) {
    std::cerr << name << ": " << error << '\n';
    return headless::kBadUsage;
  }
  o.padUrl = onAir.padUrl;
  int code = RunFrontEnd(name, o, entry, lineProgram);
  // The session ends first, so that the trouble and the lost data are asked of a finished session.
  onAir.End();
  // The text may hold several lines; each gets the command's name in front, like the other
  // messages.
  std::istringstream trouble(onAir.Trouble());
  for (std::string line; std::getline(trouble, line);) std::cerr << name << ": " << line << '\n';
  // A run whose data did not all reach the broker says so in its status.
  if (code == 0 && onAir.MqttLostData()) code = onair::kMqttLostStatus;
  return code;
}

}  // namespace host
