// help-compiler SOURCE OUTPUT: checks the help source and writes the help
// file; on any problem it names each one and writes nothing.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/help-compiler/help_compiler.h"

// Hands the whole source to CompileHelp and prints the problems it returns; with none, it writes
// the bytes to a .new file beside the output and renames that into place, so a failed write leaves
// the help file already there untouched. The exit status is 2 for wrong usage, 1 for a failure and
// 0 for success.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: help-compiler SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot read the help source\n";
    return 1;
  }
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const helpc::Compiled compiled = helpc::CompileHelp(source);
  for (const helpc::Problem& p : compiled.problems) {
    std::cerr << helpc::Describe(argv[1], p) << "\n";
  }
  if (!compiled.problems.empty()) return 1;
  const std::string temporary = std::string(argv[2]) + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(compiled.file.data(), static_cast<std::streamsize>(compiled.file.size()));
    // Flushing brings a late write error to light before the rename.
    if (!out.flush()) {
      std::cerr << argv[2] << ": cannot write the help file\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    std::cerr << argv[2] << ": cannot write the help file\n";
    return 1;
  }
  return 0;
}
