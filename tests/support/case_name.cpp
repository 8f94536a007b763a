/*
 * Turns text, numbers and display adapters into strings that can serve as test names. CaseName
 * drops the characters that do not fit and uses them only as word breaks, while Spelled puts a
 * word in their place, so that punctuation still shows in the name. The functions keep no state
 * between calls and can be used in any order.
 */
#include "tests/support/case_name.h"

#include <array>
#include <cctype>
#include <utility>

namespace qvtest {
namespace {

// The cast is needed because std::isalnum is undefined for negative values, which a plain char
// above 127 can be.
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

constexpr std::array<std::pair<char, const char*>, 32> kSpelled = {{
    {' ', "Space"},      {'!', "Bang"},         {'"', "Quote"}, {'#', "Hash"},
    {'$', "Dollar"},     {'%', "Percent"},      {'&', "And"},   {'\'', "Apostrophe"},
    {'(', "Open"},       {')', "Close"},        {'*', "Star"},  {'+', "Plus"},
    {',', "Comma"},      {'-', "Minus"},        {'.', "Dot"},   {'/', "Slash"},
    {':', "Colon"},      {';', "Semicolon"},    {'<', "Less"},  {'=', "Equals"},
    {'>', "Greater"},    {'?', "Question"},     {'@', "At"},    {'[', "OpenBracket"},
    {'\\', "Backslash"}, {']', "CloseBracket"}, {'^', "Caret"}, {'_', "Underscore"},
    {'`', "Backquote"},  {'{', "OpenBrace"},    {'|', "Bar"},   {'~', "Tilde"},
}};

}  // namespace

std::string CaseName(std::string_view text) {
  std::string name;
  bool wordStart = true;
  for (char c : text) {
    // An underscore does not begin a new word, so the letter after it keeps its case: "a_b c"
    // gives "A_bC".
    if (c == '_') {
      name += c;
      wordStart = false;
    } else if (IsAlnum(c)) {
      name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return name;
}

std::string Spelled(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (char c : text) {
    if (IsAlnum(c)) {
      name += c;
      continue;
    }
    // Stays for a character the table lacks, such as a tab, so that it still leaves a mark in the
    // name.
    const char* word = "Other";
    for (const auto& [ch, spelled] : kSpelled) {
      if (ch == c) word = spelled;
    }
    name += word;
  }
  return name;
}

std::string Number(long long n) { return (n < 0 ? "Minus" : "") + std::to_string(n < 0 ? -n : n); }

std::string AdapterName(pc::Adapter adapter) {
  switch (adapter) {
    case pc::Adapter::kMda: return "Mda";
    case pc::Adapter::kCga: return "Cga";
    case pc::Adapter::kEgaMono: return "EgaMono";
    case pc::Adapter::kEgaColor: return "Ega";
    case pc::Adapter::kVgaMono: return "VgaMono";
    case pc::Adapter::kVgaColor: return "Vga";
    case pc::Adapter::kMcgaMono: return "McgaMono";
    case pc::Adapter::kMcgaColor: return "Mcga";
  }
  return "Adapter";
}

}  // namespace qvtest
