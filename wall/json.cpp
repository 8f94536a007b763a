/*
 * Reads one JSON object into a flat map and hands quoting to the host's text helper. ParseObject
 * walks the top-level members with a Reader whose position moves only forward; String, Word and
 * Container each take one kind of value from it, and Value chooses among them by the first
 * character. A failure anywhere returns false up to ParseObject, which then gives nullopt, so
 * half-read members never reach the caller.
 */
#include "wall/json.h"

#include <cstdio>
#include <cstdlib>

#include "host/onair/text.h"

namespace wall {
namespace {

// Deeper nesting than this is refused rather than followed.
constexpr int kMaxDepth = 32;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned kSurrogateFirst = 0xD800, kSurrogateLow = 0xDC00, kSurrogateEnd = 0xE000;
constexpr unsigned kSurrogateBase = 0x10000;
constexpr int kSurrogateShift = 10;

struct Reader {
  std::string_view text;
  std::size_t at = 0;

  bool End() const { return at >= text.size(); }
  // The zero at the end matches no character the grammar asks for, so Take and Value need no check
  // of their own for the end.
  char Peek() const { return End() ? '\0' : text[at]; }
  void Blank() {
    while (!End() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
      ++at;
  }
  bool Take(char c) {
    Blank();
    if (Peek() != c) return false;
    ++at;
    return true;
  }
};

// Writes one to four bytes by the size of the code: 0xE9 becomes C3 A9. Escape has already joined
// or refused surrogates, so none comes here.
void PutUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Checks for four characters up front, so the loop cannot run past the text. After a bad digit the
// position is left in the middle, which does no harm as the whole parse is given up.
bool Hex4(Reader& r, unsigned& code) {
  if (r.at + 4 > r.text.size()) return false;
  code = 0;
  for (int i = 0; i < 4; ++i) {
    char c = r.text[r.at++];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    code = code * 16 + digit;
  }
  return true;
}

bool Escape(Reader& r, std::string& out) {
  if (r.End()) return false;
  char c = r.text[r.at++];
  switch (c) {
    case '"':
    case '\\':
    case '/': out += c; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': break;
    default: return false;
  }
  unsigned code = 0;
  if (!Hex4(r, code)) return false;
  // A code beyond 0xFFFF comes as two escapes, and a half without its partner is refused. For D83D
  // and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  if (code >= kSurrogateFirst && code < kSurrogateLow) {
    unsigned low = 0;
    if (r.text.substr(r.at, 2) != "\\u") return false;
    r.at += 2;
    if (!Hex4(r, low) || low < kSurrogateLow || low >= kSurrogateEnd) return false;
    code = kSurrogateBase + ((code - kSurrogateFirst) << kSurrogateShift) + (low - kSurrogateLow);
  } else if (code >= kSurrogateLow && code < kSurrogateEnd) {
    return false;
  }
  PutUtf8(out, code);
  return true;
}

// Appends the decoded text to out, which the caller passes in empty. Raw control characters are
// refused, bytes from 0x80 up are copied unchanged, and a text that ends before the closing quote
// fails.
bool String(Reader& r, std::string& out) {
  if (!r.Take('"')) return false;
  while (!r.End()) {
    char c = r.text[r.at++];
    if (c == '"') return true;
    if (static_cast<unsigned char>(c) < kFirstPrintable) return false;
    if (c == '\\') {
      if (!Escape(r, out)) return false;
    } else {
      out += c;
    }
  }
  return false;
}

// Takes the longest run of the characters below, so a comma, bracket or blank ends it, and an
// absent value gives an empty run and fails. The copy in out also gives strtod the closing zero
// that a string_view lacks.
bool Word(Reader& r, std::string& out) {
  std::size_t start = r.at;
  while (!r.End()) {
    char c = r.text[r.at];
    bool part = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '+' ||
                c == '.' || c == 'E';
    if (!part) break;
    ++r.at;
  }
  out = r.text.substr(start, r.at - start);
  if (out == "true" || out == "false" || out == "null") return true;
  // A number: what strtod takes whole.
  if (out.empty() || out.size() > 64) return false;
  char* end = nullptr;
  (void)std::strtod(out.c_str(), &end);
  return end == out.c_str() + out.size() && out.front() != '+' && out.front() != '.';
}

bool Value(Reader& r, JsonValue* into, int depth);

// Checks what follows an opening bracket already taken. After a comma another member must come, so
// [1,] fails: Value finds the bracket and Word gets nothing. The depth limit bounds the recursion
// between here and Value.
bool Container(Reader& r, char close, int depth) {
  if (depth > kMaxDepth) return false;
  if (r.Take(close)) return true;
  for (;;) {
    if (close == '}') {
      std::string key;
      if (!String(r, key) || !r.Take(':')) return false;
    }
    if (!Value(r, nullptr, depth + 1)) return false;
    if (r.Take(close)) return true;
    if (!r.Take(',')) return false;
  }
}

// A value; a scalar is kept in into when given, a container only checked.
bool Value(Reader& r, JsonValue* into, int depth) {
  r.Blank();
  JsonValue scratch;
  JsonValue& v = into ? *into : scratch;
  char c = r.Peek();
  if (c == '{' || c == '[') {
    ++r.at;
    // A nested value stays in the map under its key, but with empty text.
    if (into) into->text.clear();
    return Container(r, c == '{' ? '}' : ']', depth);
  }
  if (c == '"') {
    v.string = true;
    return String(r, v.text);
  }
  v.string = false;
  return Word(r, v.text);
}

}  // namespace

std::optional<JsonObject> ParseObject(std::string_view text) {
  Reader r{text};
  JsonObject object;
  if (!r.Take('{')) return std::nullopt;
  if (!r.Take('}')) {
    for (;;) {
      std::string key;
      JsonValue value;
      if (!String(r, key) || !r.Take(':') || !Value(r, &value, 1)) return std::nullopt;
      // When a key comes twice, the later value replaces the earlier.
      object[key] = std::move(value);
      if (r.Take('}')) break;
      if (!r.Take(',')) return std::nullopt;
    }
  }
  r.Blank();
  // Only blanks may follow the closing brace.
  if (!r.End()) return std::nullopt;
  return object;
}

std::string Quote(std::string_view text) { return host::onair::JsonString(text); }

}  // namespace wall
