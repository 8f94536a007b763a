/*
 * Turns a control request into key input for the emulated program. ParseCommand reads the body
 * into a Command and checks its fields; Perform then looks up the key and queues a keystroke, or
 * holds and releases shift bits, through remote. Both outcomes come back as a Verdict with an HTTP
 * status and a body. Authorized checks the token and TakeTurn the rate, but neither ParseCommand
 * nor Perform calls them, so the caller has to do so first. The key table is built once and
 * shared; the rate limit's state belongs to the caller.
 */
#include "host/onair/control.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

#include "host/common/cp437.h"
#include "host/common/keys.h"
#include "host/common/remote.h"

namespace host::onair {
namespace {

constexpr std::size_t kDeviceMax = 32;  // characters
constexpr std::size_t kHolderMax = 64;
constexpr std::string_view kBearer = "Bearer ";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kUtf8Continuation = 0xC0;
constexpr unsigned char kUtf8ContinuationMark = 0x80;
constexpr std::size_t kClientsKept = 4096;  // the rate limit forgets idle clients beyond
constexpr auto kRateWindow = std::chrono::seconds(1);

// A key that is only pressed: no hold bits, no side and no Ctrl stroke. Perform dereferences the
// stroke without a test, so KeyByName must know each name used in the table.
ControlKey Pressed(std::string_view name, std::string_view key) {
  return {name, KeyByName(key), 0, {}, std::nullopt};
}

// A scoring key, tapped as z or n, or with Ctrl to take a point back. A hold of 0 makes a key that
// can be tapped but not held, as home-tap is.
ControlKey Side(std::string_view name, pc::Byte hold, std::string_view side) {
  const bool home = side == "home";
  return {name, KeyByName(home ? "z" : "n"), hold, side, KeyByName(home ? "Ctrl-Z" : "Ctrl-N")};
}

std::vector<ControlKey> MakeKeys() {
  return {
      Side("home", pc::kShiftLeft, "home"),
      Side("visitors", pc::kShiftRight, "visitors"),
      Side("home-tap", 0, "home"),
      Side("visitors-tap", 0, "visitors"),
      Pressed("start", "Enter"),
      Pressed("stop", "-"),
      Pressed("period", "p"),
      Pressed("buzzer", "b"),
      Pressed("sound", "s"),
      Pressed("help", "F1"),
      Pressed("set-clock", "F2"),
      Pressed("count-direction", "F4"),
      Pressed("reset", "Ctrl-R"),
      Pressed("reset-clock", "Ctrl-C"),
      Pressed("reset-home", "Ctrl-H"),
      Pressed("reset-visitors", "Ctrl-V"),
      Pressed("quit", "Alt-X"),
      Pressed("enter", "Enter"),
      Pressed("esc", "Esc"),
      Pressed("up", "Up"),
      Pressed("down", "Down"),
      Pressed("left", "Left"),
      Pressed("right", "Right"),
  };
}

// ---- the body: one flat object of strings and true/false ----

struct Reader {
  // The position never passes the end of s, which keeps the substr in Word from throwing. Take and
  // Word skip blanks first, and when they fail they consume nothing else.
  std::string_view s;
  std::size_t at = 0;
  void Blanks() {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) {
      ++at;
    }
  }
  bool Take(char c) {
    Blanks();
    if (at >= s.size() || s[at] != c) return false;
    ++at;
    return true;
  }
  bool Word(std::string_view w) {
    Blanks();
    // What follows the word is not looked at: "truex" reads as true, and the x then fails where
    // ParseCommand wants a comma or a brace.
    if (s.substr(at, w.size()) != w) return false;
    at += w.size();
    return true;
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads what follows a backslash that String has already taken.
bool Escape(Reader& r, std::string& out) {
  if (r.at >= r.s.size()) return false;
  const char c = r.s[r.at++];
  switch (c) {
    case '"':
    case '\\':
    case '/': out += c; return true;
    case 'n':
    case 't':
    case 'r':
    case 'b':
    case 'f': out += ' '; return true;  // a label has no line breaks
    case 'u': break;
    default: return false;
  }
  if (r.at + 4 > r.s.size()) return false;
  char32_t cp = 0;
  for (int i = 0; i < 4; ++i) {
    const int d = HexDigit(r.s[r.at++]);
    if (d < 0) return false;
    cp = cp * 16 + static_cast<char32_t>(d);
  }
  AppendUtf8(out, cp);
  return true;
}

// Appends to out without clearing it, so callers pass an empty string. Raw control characters and
// a missing closing quote are refused.
bool String(Reader& r, std::string& out) {
  if (!r.Take('"')) return false;
  while (r.at < r.s.size()) {
    const char c = r.s[r.at++];
    if (c == '"') return true;
    if (static_cast<unsigned char>(c) < kFirstPrintable) return false;
    if (c != '\\') {
      out += c;
    } else if (!Escape(r, out)) {
      return false;
    }
  }
  return false;
}

// A value: a string, true or false (anything else refused).
bool Value(Reader& r, std::string& text, bool& flag, bool& isFlag) {
  isFlag = true;
  if (r.Word("true")) return flag = true;
  // The assignment yields false and the negation makes it true: the return value says that a value
  // was read, not which one.
  if (r.Word("false")) return !(flag = false);
  isFlag = false;
  return String(r, text);
}

// Stores one field in c; a field given twice keeps its last value. An unknown name is ignored, but
// Value has read its value by then, so a number or a nested object still fails the body.
bool Assign(Command& c, const std::string& name, const std::string& text, bool flag, bool isFlag,
            std::string& error) {
  if (name == "ctrl") {
    if (!isFlag) error = "\"ctrl\" is true or false";
    c.ctrl = flag;
    return isFlag;
  }
  std::string* into = name == "key"      ? &c.key
                      : name == "action" ? &c.action
                      : name == "device" ? &c.device
                      : name == "holder" ? &c.holder
                                         : nullptr;
  if (into == nullptr) return true;  // other fields are left alone
  if (isFlag) {
    error = "\"" + name + "\" is a string";
    return false;
  }
  *into = text;
  return true;
}

// Counts the bytes that do not continue a character, those whose top two bits are not 10. "é" is
// C3 A9: C3 counts and A9 does not, so two bytes make one character.
std::size_t Characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & kUtf8Continuation) != kUtf8ContinuationMark;
  }));
}

bool Printable(std::string_view utf8) {
  return std::none_of(utf8.begin(), utf8.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < kFirstPrintable || u == kDelete;
  });
}

bool HolderCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// The result is whether error is still empty, so error must be empty on entry. ParseCommand passes
// its caller's string straight through.
bool CheckFields(const Command& c, std::string& error) {
  if (c.key.empty()) {
    error = "no \"key\"";
  } else if (c.action != "press" && c.action != "down" && c.action != "up") {
    error = "\"action\" is press, down or up";
  } else if (Characters(c.device) > kDeviceMax || !Printable(c.device)) {
    error = "\"device\" is a label of at most 32 printable characters";
  } else if (c.holder.size() > kHolderMax ||
             !std::all_of(c.holder.begin(), c.holder.end(), HolderCharacter)) {
    error = "\"holder\" is at most 64 letters, digits, - and _";
  }
  return error.empty();
}

// ---- carrying out ----

// "pad 'referee 1': " or "control: ", in the code page of the log.
std::string Who(const Command& c) {
  if (c.device.empty()) return "control: ";
  return Utf8ToCp437("pad '" + c.device + "': ");
}

Verdict Done() { return {200, "{\"ok\":true}\n"}; }
Verdict Busy() { return {503, "too many keys waiting; try again\n"}; }

// Only for keys made by Side, since the others have no ctrlStroke to dereference; Perform sees to
// that. The note in the log reads "home +1", or "home -1" with Ctrl.
Verdict Tap(const ControlKey& key, const Command& c) {
  const pc::KeyStroke stroke = c.ctrl ? *key.ctrlStroke : *key.stroke;
  const std::string note = Who(c) + std::string(key.side) + (c.ctrl ? " -1" : " +1");
  return remote::PostKey(stroke, note) ? Done() : Busy();
}

Verdict HoldOrRelease(const ControlKey& key, const Command& c, const std::string& client) {
  // Client, holder, device and key together name the hold. An up must repeat all four as the down
  // gave them, or it names another hold.
  const std::string holder = client + "|" + c.holder + "|" + c.device + "|" + std::string(key.name);
  const std::string who = Who(c) + std::string(key.name);
  // An up is answered with 200 whatever was held, so a client may send it twice.
  if (c.action == "up") {
    remote::Release(holder, who + " released");
    return Done();
  }
  const auto bits = static_cast<pc::Byte>(key.holdBits | (c.ctrl ? pc::kShiftCtrl : 0));
  const std::string held = who + (c.ctrl ? " held with Ctrl" : " held");
  // The last text is the note for a hold that runs out because it was not renewed. The answer
  // tells the client the lease in milliseconds, so it knows how soon to renew.
  if (!remote::Hold(holder, bits, held, who + " let go (not renewed)")) {
    return {503, "too many keys held; try again\n"};
  }
  return {200, "{\"ok\":true,\"lease_ms\":" + std::to_string(remote::kLeaseMicros / 1000) + "}\n"};
}

}  // namespace

// Built on the first call and not changed after, so the pointers FindControlKey returns stay good
// for the rest of the run.
const std::vector<ControlKey>& ControlKeys() {
  static const std::vector<ControlKey> keys = MakeKeys();
  return keys;
}

const ControlKey* FindControlKey(std::string_view name) {
  const auto& keys = ControlKeys();
  auto it =
      std::find_if(keys.begin(), keys.end(), [&](const ControlKey& k) { return k.name == name; });
  return it == keys.end() ? nullptr : &*it;
}

std::string ControlKeyNames() {
  std::string names;
  for (const ControlKey& k : ControlKeys())
    names += (names.empty() ? "" : " ") + std::string(k.name);
  return names;
}

bool ParseCommand(std::string_view body, Command& c, std::string& error) {
  Reader r{body};
  bool ok = r.Take('{');
  // An empty object skips the loop and goes on to CheckFields with c as it came.
  if (ok && !r.Take('}')) {
    // After a comma another name must follow, so a trailing comma before the brace is refused.
    do {
      std::string name, text;
      bool flag = false, isFlag = false;
      ok = String(r, name) && r.Take(':') && Value(r, text, flag, isFlag);
      // Assign has set its own message, and returning here keeps the general one below from
      // replacing it.
      if (ok && !Assign(c, name, text, flag, isFlag, error)) return false;
    } while (ok && r.Take(','));
    ok = ok && r.Take('}');
  }
  r.Blanks();
  // Only blanks may follow the closing brace; a second object or stray text fails the whole body.
  if (!ok || r.at != body.size()) {
    error = "the body is not one JSON object of strings and true/false";
    return false;
  }
  return CheckFields(c, error);
}

Verdict Perform(const Command& c, const std::string& client) {
  const ControlKey* key = FindControlKey(c.key);
  if (key == nullptr) {
    return {400, "unknown key; the keys are: " + ControlKeyNames() + "\n"};
  }
  // A press of home or visitors passes this test and becomes a tap below. A down or up of any key
  // without hold bits, home-tap among them, is refused by the next line.
  if (key->holdBits != 0 && c.action != "press") return HoldOrRelease(*key, c, client);
  if (c.action != "press") return {400, "only home and visitors are held (down and up)\n"};
  if (!key->side.empty()) return Tap(*key, c);
  const std::string note = Who(c) + std::string(key->name);
  return remote::PostKey(*key->stroke, note) ? Done() : Busy();
}

bool TakeTurn(RateLimit& limit, const std::string& client,
              std::chrono::steady_clock::time_point now) {
  // Cleaning up only above the limit spares the walk over the map on most calls. Clients active
  // within the last second stay, so the map can grow beyond the limit while they are. Times are
  // added in order, so back() is a client's latest.
  if (limit.sent.size() > kClientsKept) {
    std::erase_if(limit.sent, [&](const auto& entry) {
      return entry.second.empty() || now - entry.second.back() >= kRateWindow;
    });
  }
  auto& sent = limit.sent[client];
  // The window slides: a command exactly one second old no longer counts.
  std::erase_if(sent, [&](auto t) { return now - t >= kRateWindow; });
  // A refused command is not recorded, so a client that keeps trying does not lengthen its own
  // wait.
  if (sent.size() >= static_cast<std::size_t>(kCommandsPerSecond)) return false;
  sent.push_back(now);
  return true;
}

bool Authorized(const char* authorization, const std::string& token) {
  // With an empty token nobody is let in; otherwise "Bearer " with nothing after it would match.
  if (authorization == nullptr || token.empty()) return false;
  std::string_view given = authorization;
  // The scheme is compared without regard to case, so "bearer " is accepted too.
  if (given.size() < kBearer.size() ||
      strncasecmp(given.data(), kBearer.data(), kBearer.size()) != 0) {
    return false;
  }
  given.remove_prefix(kBearer.size());
  // The same work whatever the length given: the token against itself.
  const bool sameLength = given.size() == token.size();
  // CRYPTO_memcmp reads token.size() bytes from both sides, so a shorter given text must not reach
  // it.
  const char* against = sameLength ? given.data() : token.data();
  // sameLength comes last so that the comparison runs in either case; put first, it would skip the
  // work for a wrong length. It is still needed, as the token always equals itself.
  return (CRYPTO_memcmp(against, token.data(), token.size()) == 0) && sameLength;
}

}  // namespace host::onair
