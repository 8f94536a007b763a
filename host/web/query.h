// The page's address parameters: ?lines=25|43|50 and ?adapter=KIND.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "pc/types.h"

namespace host::web {

struct PageStart {
  pc::Adapter adapter = pc::Adapter::kVgaColor;
  std::vector<std::string> params;    // the program's parameters
  std::vector<std::string> problems;  // one line for each bad value
};

// Reads the query part of the address ("?a=b&c=d", with or without "?").
// A bad value gets a line in problems and the default; other names are
// left alone.
PageStart ReadQuery(std::string_view query);

}  // namespace host::web
