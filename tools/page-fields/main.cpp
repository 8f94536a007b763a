// Writes a page with the board's keys put in at its marker line: a frozen
// object `field` whose members (the names in camelCase) hold the keys of
// the board's JSON, from the board's table of fields.
//   page-fields INPUT OUTPUT
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "pc/board_fields.h"

namespace {

constexpr std::string_view kMarker = "/* @board-fields@ */";

std::string_view KindName(pc::board::Kind kind) {
  switch (kind) {
    case pc::board::Kind::kText: return "text";
    case pc::board::Kind::kNumber: return "number";
    case pc::board::Kind::kFlag: return "flag";
  }
  return "";
}

// "minute-tens-shown" as "minuteTensShown".
std::string CamelName(std::string_view name) {
  std::string out;
  bool upper = false;
  for (char c : name) {
    if (c == '-') {
      upper = true;
      continue;
    }
    out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return out;
}

// The declaration, each line after indent; empty when two names meet in
// one member.
std::string Declaration(const std::string& indent) {
  std::string out =
      indent + "// The board's keys, from its table of fields (put in by the build).\n";
  out += indent + "const field = Object.freeze({\n";
  std::set<std::string> members;
  auto add = [&](std::string_view name, std::string_view comment) {
    std::string member = CamelName(name);
    if (!members.insert(member).second) return false;
    out += indent + "  " + member + ": \"" + std::string(name) + "\",";
    if (!comment.empty()) out += "  // " + std::string(comment);
    out += '\n';
    return true;
  };
  bool ok = true;
  for (const auto& m : pc::board::kMarks) {
    ok = ok && add(m.name, std::string(KindName(m.kind)) + ": " + std::string(m.meaning));
  }
  for (const auto& f : pc::board::kFields) {
    ok = ok && add(f.name, std::string(KindName(f.kind)) + ": " + std::string(f.meaning));
  }
  out += indent + "});\n";
  return ok ? out : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: page-fields INPUT OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  if (!in) {
    std::cerr << "page-fields: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string text = read.str();
  std::string page;
  int markers = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + start, end - start);
    start = end;
    const std::size_t at = line.find(kMarker);
    if (at == std::string_view::npos || line.find_first_not_of(' ') != at ||
        line.substr(at + kMarker.size()) != "\n") {
      page += line;
      continue;
    }
    ++markers;
    const std::string declaration = Declaration(std::string(line.substr(0, at)));
    if (declaration.empty()) {
      std::cerr << "page-fields: two fields' names make one member of field\n";
      return 1;
    }
    page += declaration;
  }
  if (markers != 1) {
    std::cerr << "page-fields: " << argv[1] << " needs one line " << kMarker << ", it has "
              << markers << "\n";
    return 1;
  }
  // Written only when it differs, so what embeds it is not built again.
  std::ifstream old(argv[2], std::ios::binary);
  std::ostringstream before;
  before << old.rdbuf();
  if (old && before.str() == page) return 0;
  old.close();
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << page;
  out.close();
  if (!out) {
    std::cerr << "page-fields: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
