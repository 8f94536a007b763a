// Writes the manual pages of the scoreboard, the installer, the viewer and
// the wall and the game report, from the texts of their --help, as
// COMMAND.SECTION in a folder.
//   make-manual DIR
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host/main/programs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-manual DIR\n";
    return 2;
  }
  const std::vector<const host::ProgramInfo*> programs = {&host::kQvaneInfo, &host::kInstallInfo,
                                                          &host::kTorvelinInfo, &host::kWallInfo,
                                                          &host::kReportInfo};
  for (const host::ProgramInfo* info : programs) {
    std::vector<const host::ProgramInfo*> others;
    for (const host::ProgramInfo* other : programs) {
      if (other != info) others.push_back(other);
    }
    std::string path = std::string(argv[1]) + "/" + std::string(info->command) + "." +
                       std::to_string(info->section);
    std::ofstream out(path, std::ios::binary);
    host::WriteManual(out, *info, others);
    out.close();
    if (!out) {
      std::cerr << "make-manual: cannot write " << path << '\n';
      return 1;
    }
  }
  return 0;
}
