// The wall's command line and its courts file.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/onair/mqtt_topics.h"
#include "wall/courts.h"

namespace wall {

inline constexpr int kDefaultPort = 8088;

struct Options {
  host::onair::BrokerAddress broker;
  std::string user, passwordFile, caFile;
  std::string address = "127.0.0.1";
  int port = kDefaultPort;
  std::vector<std::string> hostNames;
  std::string courtsFile;
  std::string resultsFile = "results.csv";
  bool help = false, version = false;
};

// The arguments after the program's name. False with a message (one line)
// when one of them is wrong.
bool ParseOptions(const std::vector<std::string_view>& args, Options& options, std::string& error);

// The courts file: one court a line, its prefix level, then the name the
// wall shows, and last, when given, the address of its report
// (http:// or https://); # starts a comment. False with a message naming
// the line when it is wrong.
bool ParseCourtsFile(std::string_view text, std::map<std::string, CourtInfo, std::less<>>& courts,
                     std::string& error);

}  // namespace wall
