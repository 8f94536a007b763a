/*
 * Splits the query part of the page's address into names and values and turns the two known names
 * into start settings. ReadQuery cuts at & and =, unescapes both halves, and passes the value to
 * TakeLines or TakeAdapter, which write into the PageStart it returns. A bad value only adds a
 * line to problems, so a setting made by an earlier pair stays.
 */
#include "host/web/query.h"

#include "host/common/adapters.h"

namespace host::web {
namespace {

constexpr std::string_view kExtendedLinesParam = "A";  // 43 or 50 lines at start-up

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes the address's escapes: %XX and + for a space.
std::string Unescape(std::string_view s) {
  constexpr int kHexDigits = 2, kHexBase = 16;
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out.push_back(' ');
    } else if (s[i] == '%' && i + kHexDigits < s.size() && HexValue(s[i + 1]) >= 0 &&
               HexValue(s[i + 2]) >= 0) {
      // "%2B" gives 2 * 16 + 11 = 43, a plus sign, which is not read again as a space.
      out.push_back(static_cast<char>(HexValue(s[i + 1]) * kHexBase + HexValue(s[i + 2])));
      i += kHexDigits;
    } else {
      // An escape that is cut short or has a bad digit, such as "%4" or "%zz", stays as typed.
      out.push_back(s[i]);
    }
  }
  return out;
}

void TakeLines(const std::string& value, PageStart& start) {
  if (value == "25") return;
  if (value == "43" || value == "50") {
    // Added once, even for "lines=43&lines=50".
    if (start.params.empty()) start.params.emplace_back(kExtendedLinesParam);
    return;
  }
  start.problems.push_back("lines=" + value +
                           " is not 25, 43 or 50: the screen starts with 25 lines.");
}

void TakeAdapter(const std::string& value, PageStart& start) {
  if (auto adapter = AdapterNamed(value)) {
    start.adapter = *adapter;
    return;
  }
  start.problems.push_back("adapter=" + value + " is none of " + std::string(kAdapterNames) +
                           ": the display is vga.");
}

}  // namespace

PageStart ReadQuery(std::string_view query) {
  PageStart start;
  if (query.starts_with('?')) query.remove_prefix(1);
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    std::size_t eq = pair.find('=');
    // Unescaped only after the split, so %26 or %3D in a value cannot end it early.
    std::string name = Unescape(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? "" : Unescape(pair.substr(eq + 1));
    if (name == "lines") TakeLines(value, start);
    if (name == "adapter") TakeAdapter(value, start);
  }
  return start;
}

}  // namespace host::web
