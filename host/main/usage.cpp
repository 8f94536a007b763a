/*
 * Builds the usage and version texts from a ProgramInfo and fixed tables. UsageSections chooses
 * the sections by the program's standalone and broadcast flags, and WriteUsage prints them in that
 * order, each table laid out by WriteTable. The tables are plain strings with a tab between name
 * and text and a newline after each entry, so a new option needs only a new line in its table.
 * InvokedName finds the command name a caller can pass to WriteUsage.
 */
#include "host/main/usage.h"

#include <cstdlib>
#include <ostream>
#include <string>

#include "pc/environment.h"

namespace host {
namespace {

// Width of the name column. With the two blanks in front of it, texts start after 28 characters.
constexpr int kNameColumn = 26;

// A line that starts with a tab has an empty name, so its text lands under the text of the line
// above. Break long texts by hand this way, since WriteTable does not wrap.
constexpr std::string_view kHostOptions =
    "--host=sdl|term|headless\tthe front end (default: a window where there is\n"
    "\ta display, else the terminal; --script: headless)\n"
    "--adapter=KIND\tthe display adapter: mda cga ega ega-mono vga\n"
    "\tvga-mono mcga mcga-mono (default vga)\n"
    "--script=FILE\tthe headless script, - for standard input\n"
    "--time=HH:MM:SS[.hh]\theadless: the time at start (default 12:00:00.00)\n"
    "--help\tthis text\n"
    "--version\tthe version\n";

constexpr std::string_view kScriptCommands =
    "key K ...\tqueue keys: one character, Enter Esc Tab ShiftTab\n"
    "\tBackspace Space Ins Del Home End PgUp PgDn Up Down\n"
    "\tLeft Right F1..F10 Ctrl-A..Ctrl-Z Alt-A..Alt-Z\n"
    "type TEXT\tqueue each character of the rest of the line\n"
    "hold M ... / release M ...\tM: lshift rshift ctrl alt\n"
    "toggle M ...\tM: scrolllock numlock capslock insert\n"
    "wait S\tlet the program run for S emulated seconds\n"
    "settle\tlet it run until it waits for input\n"
    "screen / attrs\tprint the screen / its attributes\n"
    "sounds\tprint the tones since the last sounds\n"
    "png FILE\twrite the screen as a picture\n";

constexpr std::string_view kBroadcastOptions =
    "--feed=DIR\tthe board as text files in DIR: home.txt,\n"
    "\tvisitors.txt, home-name.txt, visitors-name.txt,\n"
    "\tclock.txt, period.txt and board.json\n"
    "--overlay=[ADDR:]PORT\ta web page of the board for browser sources, with\n"
    "\t/board.json and live /events (on 127.0.0.1 unless\n"
    "\tADDR says otherwise); /display: the board filling\n"
    "\ta browser window, for a TV; /report: the game\n"
    "\treport of --log's games so far\n"
    "--overlay-host=NAME,...\thost names the overlay answers to besides\n"
    "\tlocalhost (an IP address is always answered)\n"
    "--control\tthe overlay takes commands: POST /control with the\n"
    "\tcontrol token, and a scoring pad for phones at /pad\n"
    "\t(its address and QR code are shown at start)\n"
    "--control-new-token\t--control with a new token: devices pair again\n"
    "--overlay-cert=FILE\tthe overlay speaks HTTPS with this certificate\n"
    "--overlay-key=FILE\tand this key (both PEM)\n"
    "--log=FILE\tappend a line for every game event to FILE\n"
    "--mqtt=URL\tpublish the board to an MQTT broker:\n"
    "\t[mqtt://|mqtts://]HOST[:PORT][/PREFIX] (prefix\n"
    "\tqvane; topics PREFIX/board, /home, /event, ...)\n"
    "--mqtt-user=NAME\tthe broker's user name; the password comes from\n"
    "\t--mqtt-password-file=FILE or QVANE_MQTT_PASSWORD\n"
    "--mqtt-password-file=FILE\tthe password: the first line of FILE\n"
    "--mqtt-cafile=FILE\tthe certificates that vouch for an mqtts:// broker\n"
    "\t(default: the system's)\n"
    "--mqtt-connect-timeout=S\tgive up an attempt to connect after S seconds\n"
    "\t(default 30); the next comes after a pause\n"
    "--mqtt-discovery\tannounce the board's sensors for home automation\n"
    "\t(Home Assistant's MQTT discovery)\n"
    "--audience[=N]\tthe window front end: a second window with only\n"
    "\tthe board, full screen on display N (default: the\n"
    "\tfirst that is not the operator's); with one display\n"
    "\ta window to drag to a projector\n"
    "--audience-margin=PCT\tthe board's margin on each edge, in percent of\n"
    "\tthe screen (default 5, 0 to 25), out of reach of a\n"
    "\tprojector's or a TV's overscan\n"
    "--no-controller\tthe window front end leaves game controllers alone\n"
    "\t(shoulders: the Shift keys, A and B: the tap keys)\n";

constexpr std::string_view kStandaloneOptions =
    "--help\tthis text\n"
    "--version\tthe version\n";

constexpr std::string_view kBroadcastNote =
    "A bad broadcast option ends the start with status 64. A run whose board\n"
    "or events did not all reach the MQTT broker (refused by it, dropped while\n"
    "it was away, or not delivered at the end) ends with status 74.\n";

constexpr std::string_view kScriptNote =
    "The headless driver prints \"--- exit N\" when the program ends and exits\n"
    "with N, or \"--- stopped\" when the script ends first; a bad script line\n"
    "gives status 64.\n";

// Writes "name<tab>text" lines as two columns.
void WriteTable(std::ostream& out, std::string_view table) {
  // Each turn cuts one line off the front of the view; the text itself is not copied or changed.
  while (!table.empty()) {
    auto end = table.find('\n');
    std::string_view line = table.substr(0, end);
    // The last line may lack its newline. Without this test npos + 1 would wrap to 0, the table
    // would stay as it was and the loop would not end.
    table = end == std::string_view::npos ? std::string_view{} : table.substr(end + 1);
    auto tab = line.find('\t');
    std::string name(line.substr(0, tab));
    // A line without a tab is all name and gets an empty text.
    std::string_view text = tab == std::string_view::npos ? "" : line.substr(tab + 1);
    // A name of 25 characters or more gets a line of its own, and its text follows on the next.
    // "--mqtt-password-file=FILE" has 25 and is split off; "--mqtt-connect-timeout=S" has 24 and
    // stays beside its text with two blanks between. The test also keeps the subtraction below
    // from wrapping around for names longer than the column.
    if (name.size() + 1 >= kNameColumn) {
      out << "  " << name << "\n";
      name.clear();
    }
    out << "  " << name << std::string(kNameColumn - name.size(), ' ') << text << '\n';
  }
}

// Set by a launcher script that runs a program under another name.
constexpr const char* kLauncherVariable = "QVANE_COMMAND";

}  // namespace

// The sections hold views, not copies: of the constants above and of the strings info points to.
// They are good only as long as those strings live.
std::vector<UsageSection> UsageSections(const ProgramInfo& info) {
  // This returns before the broadcast flag is read, so a standalone program gets no broadcast
  // section even with the flag set.
  if (info.standalone) {
    return {{"PARAMETERS", "Parameters:", info.params, ""},
            {"OPTIONS", "Options:", kStandaloneOptions, ""}};
  }
  // The order of this vector is the order in which WriteUsage prints the sections.
  std::vector<UsageSection> sections = {
      {"PARAMETERS", "Parameters:", info.params, ""},
      {"HOST OPTIONS",
       "Host options (taken out before the program sees its parameters):", kHostOptions, ""}};
  if (info.broadcast) {
    sections.push_back({"BROADCAST OPTIONS",
                        "Broadcast options (the board for the audience, streaming software and "
                        "MQTT):",
                        kBroadcastOptions, kBroadcastNote});
  }
  sections.push_back({"HEADLESS SCRIPT COMMANDS",
                      "Headless script commands, one a line (# starts a comment):", kScriptCommands,
                      kScriptNote});
  return sections;
}

std::string InvokedName(const char* argv0, std::string_view fallback, bool wholeName) {
  const std::string* launcher = pc::environment::Variable(kLauncherVariable);
  // An empty variable counts as unset. The launcher's name is returned as it stands, with any
  // directories in it, even when wholeName is false.
  if (launcher != nullptr && !launcher->empty()) return *launcher;
  // argv[0] may be null when a program is started with no arguments at all; the empty path then
  // leads to the fallback.
  std::string_view path = argv0 != nullptr ? argv0 : "";
  // For "/opt/bin/qvane" rfind gives 8 and the name starts at 9: "qvane". With no slash, npos + 1
  // wraps to 0 and the whole name stays. A path that ends in a slash leaves nothing, and the
  // fallback is used.
  if (!wholeName) path = path.substr(path.rfind('/') + 1);
  return std::string(path.empty() ? fallback : path);
}

void WriteUsage(std::ostream& out, const ProgramInfo& info, std::string_view invoked) {
  // A standalone program takes no host options, so its usage line does not offer them.
  out << "Usage: " << (invoked.empty() ? info.name : invoked)
      << (info.standalone ? " " : " [host options] ") << info.paramSyntax << "\n"
      << info.summary << "\n";
  for (const UsageSection& section : UsageSections(info)) {
    out << '\n' << section.title << '\n';
    WriteTable(out, section.table);
    // No newline is added after the note, so each note must end with its own.
    if (!section.note.empty()) out << '\n' << section.note;
  }
}

void WriteVersion(std::ostream& out, const ProgramInfo& info) {
  out << info.name << ' ' << info.version << '\n';
}

}  // namespace host
