// The running text of the information and closing screens.
#pragma once
#include <array>
#include <string_view>

namespace app {

// Holds the fixed text that the concept, author and closing screens write out line by line, in
// array order. Line breaks are part of the data, so rewording a paragraph means breaking its lines
// again by hand. The concept and author texts are measured by static assertions in app/about.cpp.
inline constexpr std::array<std::string_view, 6> kConceptIntro = {
    "Quorvane is shareware. You may copy this keyboard scoreboard,",
    "hand it on to other clubs and keep score with it at your own",
    "games for thirty days without charge. If it earns its place at",
    "the scoring table, please register your copy: registration",
    "keeps the work going and brings you the next edition, a printed",
    "key card and an answer by mail when a game raises a question.",
};

// Kept apart from kConceptIntro because ShowConceptScreen writes a blank line between the two.
inline constexpr std::array<std::string_view, 5> kConceptTerms = {
    "Shareware is not a demonstration: this is the whole program,",
    "with nothing locked away. You pay only if you keep using it.",
    "Please pass the diskette on as you received it, with all of its",
    "files and unchanged, and do not sell it or bundle it with other",
    "goods without our written consent.",
};

// A label (right-aligned in its column) and its detail; an empty label
// continues the detail above.
struct AuthorLine {
  std::string_view label;
  std::string_view detail;
};

// The entry count is part of the type: an extra entry does not compile, while a missing one leaves
// an empty row at the end. Entries with both parts empty make the gaps between topics.
inline constexpr std::array<AuthorLine, 10> kAuthorLines = {{
    {"Written by", "Quorvane Sports Software: three volunteers"},
    {"", "who keep score for a small-town youth league"},
    {"", ""},
    {"Begun", "in 1993, after one flip card too many"},
    {"", ""},
    {"Tested", "at the home games of four winter seasons,"},
    {"", "by scorers who had never used a computer"},
    {"", ""},
    {"Works on it", "evenings and weekends, outside the season"},
    {"Welcomes", "ideas from scorers, coaches and referees"},
}};

// No assertion measures these lines; empty strings are written as blank lines.
inline constexpr std::array<std::string_view, 8> kClosingLines = {
    "Thank you for keeping score with Quorvane.",
    "",
    "If the scoreboard has served you well at the table, please",
    "register your copy. Registered scorers receive the next edition,",
    "a printed key card and help by mail when a game night does not",
    "go to plan.",
    "",
    "Pass the diskette on as you received it. Good games!",
};

}  // namespace app
