/*
 * Describes the programs as plain data for the usage text, the version answer, the manual pages
 * and Launch. The entries are filled by position, so a value added or moved must follow the order
 * of ProgramInfo's members. In the tables a tab parts name from text, and a row that starts with a
 * tab continues the one before; in a description a blank line starts a new paragraph. An edit here
 * can change behaviour as well as wording, since Launch takes the window title and the broadcast
 * and held-Shift settings from the entry it is given.
 */
#include "host/main/programs.h"

#include "app/program.h"

namespace host {

// WriteManual titles section 6 Games and any other number User Commands, so this value must stay
// equal to kGames in manual.cpp.
constexpr int kGamesSection = 6;

// In the files table the second line starts with a tab, so the manual joins it to the first: "the
// user's copy of the distribution, where the scoreboard runs". Without that tab it would become an
// entry of its own. The Z and N in the description are plain text and must be kept in step with
// kHomeTapKey and kVisitorsTapKey in typeahead.h, as must the part Ctrl plays with them.
const ProgramInfo kQvaneInfo = {
    "QVANE",
    app::kVersion,
    "The scoreboard: clock, scores and periods on the PC text screen.",
    "A\tas first or second parameter, A or a: 43 or 50\n"
    "\tlines at start-up on EGA and VGA (the option file\n"
    "\tthen decides again)\n",
    "[A]",
    true,
    "qvane",
    kGamesSection,
    "keyboard-driven sports scoreboard for the PC text screen",
    "qvane runs the scoreboard from the user's own copy of the distribution,\n"
    "in $XDG_DATA_HOME/qvane (~/.local/share/qvane where XDG_DATA_HOME is\n"
    "unset or not an absolute path). On the first start, and whenever the\n"
    "distribution in /usr/share/qvane/dist is newer than that copy, it installs\n"
    "it there with qvane-install, keeping the option file TOVIK.OPT, then\n"
    "starts QVANE.EXE in that folder with the arguments given.\n"
    "\n"
    "In the scoreboard hold the left Shift key to score for the home side and\n"
    "the right Shift key for the visitors; with Ctrl held a point is taken\n"
    "away. Where a terminal cannot report held Shift keys (xterm, the VTE\n"
    "terminals, tmux, screen), tap Z for the home side and N for the\n"
    "visitors, with Ctrl to take a point away; they work everywhere. Start\n"
    "the clock with Enter or the keypad's + (the + of the main keyboard needs\n"
    "Shift, which scores). F1 shows every key.\n",
    "$XDG_DATA_HOME/qvane\tthe user's copy of the distribution, where the\n"
    "\tscoreboard runs\n"
    "$XDG_DATA_HOME/qvane/TOVIK.OPT\tthe options, kept by every update\n"
    "$XDG_DATA_HOME/qvane/QVANE.DOC\tthe manual, shown by torvelin QVANE.DOC\n"
    "/usr/share/qvane/dist\tthe distribution diskette\n",
    true,
};

// Name and command differ here: Launch uses install as the title, while the manual page is headed
// and named by qvane-install. The /T parameter starts with a slash, so Launch passes it on instead
// of reading it as a host option. The limit of 67 characters and the rule that TOVIK.OPT survives
// are only stated here, so a change in the installer needs the same change in this text.
const ProgramInfo kInstallInfo = {
    "install",
    app::kVersion,  // the scoreboard's version, which the installer brings
    "The installer: copies the distribution files from its own folder.",
    "DIR\tthe folder to install into (made when missing)\n"
    "/T\tadd up the sizes of the distribution files\n",
    "DIR | /T",
    false,
    "qvane-install",
    kGamesSection,
    "install the scoreboard's distribution into a folder",
    "qvane-install runs the installer of the distribution diskette in\n"
    "/usr/share/qvane/dist. It copies the distribution into DIR, which is made\n"
    "when missing (its parent must exist). DIR is a host path (~ is the home\n"
    "folder; a relative path starts at the current folder) or a DOS name,\n"
    "where C: is the host's root; its full DOS name may be at most 67\n"
    "characters long. A second installation replaces every file but an\n"
    "existing TOVIK.OPT. The installer writes plain lines; Esc between two\n"
    "files stops it.\n"
    "\n"
    "qvane runs it for the user's own copy.\n",
    "/usr/share/qvane/dist\tthe distribution diskette the files come from\n",
};

// Section 1 puts this page under User Commands, unlike the scoreboard and its installer. The keys
// are listed both in the parameter row and in the description, so a change to one list belongs in
// the other too.
const ProgramInfo kTorvelinInfo = {
    "TORVELIN",
    app::kVersion,  // comes with the scoreboard's distribution
    "The text-file viewer: one code page 437 text file in a framed window.",
    "FILE\tthe text file to show (arrows, PgUp, PgDn, Home,\n"
    "\tEnd; Esc leaves)\n",
    "FILE",
    false,
    "torvelin",
    1,
    "show a text file in a framed window on the PC text screen",
    "torvelin shows FILE, a text file in code page 437 such as the manual\n"
    "QVANE.DOC of the distribution, in a framed window: the arrow keys, PgUp,\n"
    "PgDn, Home and End move through it, and Esc leaves.\n",
    "",
};

// This entry closes with two flags where the scoreboard's has one: values are matched by position,
// so the last can be set only when the one before it is written out. Escape turns the synopsis
// into \-\-mqtt=URL [options] in the roff source. The defaults, the 10 seconds, the 24 courts and
// the exit statuses are literal text, not taken from the constants of the program, and must be
// updated by hand with them.
const ProgramInfo kWallInfo = {
    "qvane-wall",
    app::kVersion,  // comes with the scoreboard
    "The tournament hall's wall: every court of one MQTT broker on one page.",
    "--mqtt=URL\tthe broker and the prefix the courts publish\n"
    "\tunder: [mqtt://|mqtts://]HOST[:PORT][/PREFIX]\n"
    "\t(prefix qvane; court PREFIX/NAME)\n"
    "--port=[ADDR:]PORT\twhere the page is served (default 127.0.0.1:8088)\n"
    "--host-name=NAME,...\thost names the page answers to besides\n"
    "\tlocalhost (an IP address is always answered)\n"
    "--courts=FILE\tthe courts' shown names and report addresses,\n"
    "\tone court a line: NAME-LEVEL SHOWN NAME [URL]\n"
    "--results=FILE\tthe results of the games that ended (default\n"
    "\tresults.csv in the current folder)\n"
    "--mqtt-user=NAME\tthe broker's user name; the password comes from\n"
    "\t--mqtt-password-file=FILE or QVANE_MQTT_PASSWORD\n"
    "--mqtt-password-file=FILE\tthe password: the first line of FILE\n"
    "--mqtt-cafile=FILE\tthe certificates that vouch for an mqtts:// broker\n"
    "\t(default: the system's)\n",
    "--mqtt=URL [options]",
    false,
    "qvane-wall",
    1,
    "show every court of a tournament on one web page",
    "qvane-wall subscribes to every court under PREFIX on the broker (each\n"
    "scoreboard started with --mqtt=URL/PREFIX/NAME) and serves a page that\n"
    "shows them all at once: the court's name, both teams, both scores, the\n"
    "clock, the period and the court's state: live, clock stopped, between\n"
    "games, stale (online, but nothing heard for 10 s), offline, or conflict\n"
    "(two scoreboards publish under one name). Up to 24 courts share a page;\n"
    "more turn pages every 10 s. /courts.json gives the same as data.\n"
    "\n"
    "When a court's scoreboard closes, its final board goes into the results:\n"
    "on the page, in /results.csv and in the results file, which is written\n"
    "whole after every game and read again at the next start.\n"
    "\n"
    "It runs until interrupted (Ctrl-C, SIGTERM). A bad option exits with\n"
    "status 64, a courts or results file that cannot be read as one with 65.\n",
    "results.csv\tthe results, unless --results names another file\n",
    false,
    true,
};

// Only a tab ends a row's name, so "-o FILE" with its blank is one name. The CSV columns and the
// exit statuses are promises to scripts that read the report: the column list must keep the order
// in which the rows are written, and a new status needs its own words here. The blank lines split
// the description into three paragraphs: the page, the data formats, and damaged input with the
// statuses.
const ProgramInfo kReportInfo = {
    "qvane-report",
    app::kVersion,
    "The game report: a game log written by --log as one HTML page, CSV or JSON.",
    "LOG\tthe game log, as the scoreboard's --log writes it\n"
    "-o FILE\twrite to FILE (default: standard output)\n"
    "--csv\tevery point as a row of CSV, not the page\n"
    "--json\teach game as one JSON document a line, not the page\n",
    "LOG [-o FILE] [--csv | --json]",
    false,
    "qvane-report",
    1,
    "a report of the games in the scoreboard's game log",
    "qvane-report reads a game log, as the scoreboard's --log option writes it,\n"
    "and writes one self-contained HTML page with a section for each game: the\n"
    "result, the score over game time and the lead as charts, the points of\n"
    "each period, the lead changes, the times tied, the largest leads, the\n"
    "longest run of unanswered points, and a timeline of every point, point\n"
    "taken away and period. The page prints one game a page on A4 or Letter.\n"
    "\n"
    "With --csv it writes a row for every point instead (game, wall_time,\n"
    "game_clock, period, side, change, home, visitors, game_time), with --json\n"
    "one JSON document for each game, a line each.\n"
    "\n"
    "Lines of kinds it does not know are skipped; a damaged line (a write cut\n"
    "by a crash) is skipped with a warning naming its number. The exit status\n"
    "is 0 when the report is written, 64 for a bad command line, 65 when LOG\n"
    "is not a game log, 66 when it cannot be read and 73 when FILE cannot be\n"
    "written.\n",
    "",
    false,
    true,
};

}  // namespace host
