/*
 * Answers the first --help or --version among the arguments with status 0; without either,
 * wall::Run gets all the arguments and its result is the exit status.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "host/main/programs.h"
#include "wall/wall.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::string_view arg : args) {
    if (arg == "--help") {
      host::WriteUsage(std::cout, host::kWallInfo);
      return 0;
    }
    if (arg == "--version") {
      host::WriteVersion(std::cout, host::kWallInfo);
      return 0;
    }
  }
  return wall::Run(args);
}
