// Reading the help source: directives, body lines and link marks.
#include "tools/help-compiler/source.h"

#include <charconv>
#include <map>

#include "host/common/cp437.h"

namespace helpc {
namespace {

// Splits the help source into pages and takes body lines apart into plain text and links.
// ReadSource feeds the lines one by one to a Reader, which picks a handler by the first character
// and adds to the page started last. Problems go into the caller's list and reading goes on, so
// one run can report several. Body text keeps its link marks here; ParseLinks is a separate step
// for a single line.
constexpr int kLastPage = 100;
constexpr char32_t kFirstPrintable = 0x20;

// Also takes off the CR of a CR LF line end, since ReadSource cuts at LF alone.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// UTF-8 to code page 437; a message for bytes that are not UTF-8 and for
// characters the code page cannot show.
std::optional<std::string> ToCp437(std::string_view s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    std::size_t n = 0;
    if (b < 0x80) {
      cp = b, n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F, n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07, n = 4;
    } else {
      return "not UTF-8 text";
    }
    // Checked first, so the loop below stays inside s when the text ends in the middle of a
    // character.
    if (i + n > s.size()) return "not UTF-8 text";
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return "not UTF-8 text";
      // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
      cp = (cp << 6) | (c & 0x3F);
    }
    i += n;
    std::uint8_t ch = 0;
    if (cp < kFirstPrintable) return "control character (a tab?) in the text";
    if (!host::UnicodeToCp437(cp, ch)) return "a character the PC code page cannot show";
    out += static_cast<char>(ch);
  }
  return std::nullopt;
}

// Five characters at most keep the value within int. The whole text must be a number, so "12x"
// fails, yet value is then already 12 and the callers in Reader set it back to 0. A minus sign
// passes, so the range is the caller's to check.
bool ParseNumber(std::string_view s, int& value) {
  if (s.empty() || s.size() > 5) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc{} && end == s.data() + s.size();
}

struct Reader {
  std::vector<Problem>& problems;
  std::vector<SourcePage> pages;
  std::map<int, int> firstLine;  // page number -> line of its @page
  int line = 0;

  void Report(std::string message, int pageLine = 0) {
    const int page = pages.empty() ? 0 : pages.back().number;
    problems.push_back({line, page, pageLine, std::move(message)});
  }
  SourcePage* Current() {
    if (pages.empty()) {
      Report("no @page before this line");
      return nullptr;
    }
    return &pages.back();
  }

  void StartPage(std::string_view rest) {
    const auto space = rest.find(' ');
    const std::string_view number = rest.substr(0, space);
    const std::string_view title =
        space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    SourcePage page;
    page.sourceLine = line;
    if (!ParseNumber(number, page.number) || page.number < 1 || page.number > kLastPage) {
      // Not through Report, which would name the page before, as the new one is not in pages yet.
      problems.push_back(
          {line, 0, 0, "page number \"" + std::string(number) + "\" is not 1 to 100"});
      // A page with a bad number is still added, so the lines after it do not land on the page
      // before.
      page.number = 0;
    } else if (auto [it, fresh] = firstLine.emplace(page.number, line); !fresh) {
      problems.push_back({line, page.number, 0,
                          "page given twice (first at line " + std::to_string(it->second) + ")"});
    }
    pages.push_back(page);
    if (auto e = ToCp437(title, pages.back().title)) Report(*e, 1);
  }

  void PageNumber(std::string_view rest, int& value, int& at, const char* what) {
    SourcePage* page = Current();
    if (!page) return;
    if (!ParseNumber(rest, value) || value < 0 || value > kLastPage) {
      Report(std::string(what) + " page \"" + std::string(rest) + "\" is not 0 to 100");
      value = 0;
    }
    at = line;
  }

  void Directive(std::string_view text) {
    const auto space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view{} : TrimRight(text.substr(space + 1));
    if (word == "@page") {
      StartPage(rest);
    } else if (word == "@prev") {
      if (SourcePage* p = Current()) PageNumber(rest, p->prev, p->prevLine, "previous");
    } else if (word == "@next") {
      if (SourcePage* p = Current()) PageNumber(rest, p->next, p->nextLine, "next");
    } else if (word == "@popup") {
      if (SourcePage* p = Current()) p->popup = true;
    } else {
      Report("unknown directive " + std::string(word));
    }
  }

  void Body(std::string_view text) {
    SourcePage* page = Current();
    if (!page) return;
    text.remove_prefix(1);
    // Only one blank goes; further ones stay as indentation.
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    BodyLine body{{}, line};
    if (auto e = ToCp437(text, body.text)) Report(*e, static_cast<int>(page->body.size()) + 2);
    // Added even after a problem, so the lines below it keep their numbers.
    page->body.push_back(std::move(body));
  }

  void Line(std::string_view text) {
    // Counted before empty lines and comments drop out, so that problems name the true source
    // line.
    ++line;
    text = TrimRight(text);
    if (text.empty() || text.front() == '#') return;
    if (text.front() == '@') return Directive(text);
    if (text.front() == '|') return Body(text);
    Report("expected @page, @prev, @next, @popup, a \"|\" body line or a # comment");
  }
};

}  // namespace

std::vector<SourcePage> ReadSource(std::string_view source, std::vector<helpc::Problem>& problems) {
  Reader reader{problems, {}, {}, 0};
  while (!source.empty()) {
    const auto end = source.find('\n');
    reader.Line(source.substr(0, end));
    if (end == std::string_view::npos) break;
    source.remove_prefix(end + 1);
  }
  return reader.pages;
}

// Copies the text between links as it is and each link's text without its marks. "See [A|3] or
// [B|4]" gives the plain text "See A or B"; B starts at column 9 there and at column 14 as
// written. The first malformed mark ends the work, with plain and links holding what came before
// it.
ParsedLine ParseLinks(std::string_view line, std::optional<std::string>& error) {
  ParsedLine parsed;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const auto open = line.find('[', pos);
    parsed.plain += line.substr(pos, open - pos);
    if (open == std::string_view::npos) break;
    const auto bar = line.find('|', open);
    const auto close = bar == std::string_view::npos ? bar : line.find(']', bar);
    if (close == std::string_view::npos) {
      error = "\"[\" opens no link; write [text|page] within one line";
      return parsed;
    }
    Link link;
    link.text = std::string(line.substr(open + 1, bar - open - 1));
    // The bar is looked for before the "]", so "[x] or [y|3]" yields the text "x] or [y" and is
    // refused here.
    if (link.text.empty() || link.text.find_first_of("[]") != std::string::npos) {
      error = "link text must be one or more characters without [ and ]";
      return parsed;
    }
    if (!ParseNumber(line.substr(bar + 1, close - bar - 1), link.target)) {
      error = "link target \"" + std::string(line.substr(bar + 1, close - bar - 1)) +
              "\" is not a page number";
      return parsed;
    }
    link.plainColumn = parsed.plain.size();
    link.markedColumn = open + 1;
    parsed.plain += link.text;
    parsed.links.push_back(std::move(link));
    pos = close + 1;
  }
  return parsed;
}

}  // namespace helpc
