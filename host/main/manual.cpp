/*
 * Writes a program's manual page as roff source from its ProgramInfo. WriteManual prints the
 * headings in page order and sends the body through WriteTable and WriteParagraphs, which cut it
 * into lines with NextLine and pass their pieces through Escape, so that plain text is not read as
 * markup.
 */
#include <cctype>
#include <ostream>
#include <string>

#include "host/main/usage.h"

namespace host {
namespace {

// Text as roff reads it: backslashes and hyphens literal, and no line taken
// for a request.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      // roff takes a period or an apostrophe at the start of a line for a request. The zero-width
      // \& in front prevents that: .opt becomes \&.opt. The start of the text counts as a line
      // start too.
      if ((c == '.' || c == '\'') && (out.empty() || out.back() == '\n')) out += "\\&";
      out += c;
    }
  }
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Cuts the first line off text, without its newline. A newline at the very end leaves text empty,
// so the callers' loops see no extra blank line.
std::string_view NextLine(std::string_view& text) {
  auto end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  return line;
}

// "name<tab>text" rows, continued by rows that start with a tab, as tagged
// paragraphs.
void WriteTable(std::ostream& out, std::string_view table) {
  // Collects an entry's text until the next name or the end of the table, so that continuation
  // rows join into one output line.
  std::string text;
  auto flush = [&] {
    if (!text.empty()) out << Escape(text) << '\n';
    text.clear();
  };
  while (!table.empty()) {
    std::string_view line = NextLine(table);
    auto tab = line.find('\t');
    std::string_view name = line.substr(0, tab);
    std::string_view rest = tab == std::string_view::npos ? "" : line.substr(tab + 1);
    if (!name.empty()) {
      flush();
      out << ".TP\n\\fB" << Escape(name) << "\\fR\n";
    } else if (!text.empty()) {
      text += ' ';
    }
    text += rest;
  }
  flush();
}

// Paragraphs with a blank line between two.
void WriteParagraphs(std::ostream& out, std::string_view text) {
  bool first = true;
  while (!text.empty()) {
    std::string_view line = NextLine(text);
    if (line.empty()) {
      first = true;
      continue;
    }
    if (first) out << ".PP\n";
    first = false;
    out << Escape(line) << '\n';
  }
}

std::string_view SectionName(int section) {
  constexpr int kGames = 6;
  return section == kGames ? "Games" : "User Commands";
}

}  // namespace

void WriteManual(std::ostream& out, const ProgramInfo& info,
                 const std::vector<const ProgramInfo*>& others) {
  // Upper must run before Escape, or the escape \e would become \E. So qvane-wall gives
  // QVANE\-WALL.
  out << ".TH " << Escape(Upper(info.command)) << ' ' << info.section << " \"\" \""
      << Escape(Upper(info.command)) << ' ' << info.version << "\" \"" << SectionName(info.section)
      << "\"\n"
      << ".SH NAME\n"
      << Escape(info.command) << " \\- " << Escape(info.whatis) << '\n'
      << ".SH SYNOPSIS\n"
      << "\\fB" << Escape(info.command) << "\\fR "
      << (info.standalone ? "" : "[\\fIhost options\\fR] ") << Escape(info.paramSyntax) << '\n'
      << ".SH DESCRIPTION\n";
  WriteParagraphs(out, info.summary);
  WriteParagraphs(out, info.description);
  for (const UsageSection& section : UsageSections(info)) {
    out << ".SH " << section.heading << '\n';
    WriteTable(out, section.table);
    WriteParagraphs(out, section.note);
  }
  if (!info.files.empty()) {
    out << ".SH FILES\n";
    WriteTable(out, info.files);
  }
  if (others.empty()) return;
  out << ".SH SEE ALSO\n";
  for (std::size_t i = 0; i < others.size(); ++i) {
    // The .BR macro sets its arguments in bold and roman by turns with no space between them. A
    // comma follows each entry but the last.
    out << ".BR " << Escape(others[i]->command) << " (" << others[i]->section << ')'
        << (i + 1 < others.size() ? "," : "") << '\n';
  }
}

}  // namespace host
