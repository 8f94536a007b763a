// The tournament hall's wall (qvane-wall): every court under a prefix of
// one broker on one web page, /courts.json with the same as data, and the
// results of the games that ended in /results.csv, kept in a file.
#pragma once
#include <string_view>
#include <vector>

namespace wall {

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 64;  // a bad option, or the port cannot be had
inline constexpr int kExitData = 65;   // a courts or results file that is no such file

// Runs until SIGINT or SIGTERM. args: the options (no --help or --version).
int Run(const std::vector<std::string_view>& args);

}  // namespace wall
