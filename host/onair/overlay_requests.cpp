// Each request: its headers within bounds, its Host this machine, a read,
// and one of the routes. Nothing a request says changes the board.
#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "host/onair/overlay_server.h"

namespace host::onair {
namespace {

// Bounds of a request's headers; the connection's memory bounds them too.
constexpr std::size_t kHeaderLineMax = 8 * 1024;
constexpr std::size_t kHeaderBytesMax = 32 * 1024;
constexpr std::size_t kHeaderLinesMax = 100;
constexpr std::size_t kLineFraming = 4;  // ": " and the line end
constexpr unsigned char kDelete = 0x7f;

constexpr std::string_view kLocalhost = "localhost";
constexpr std::string_view kHtml = "text/html; charset=utf-8";
constexpr std::string_view kJson = "application/json";
constexpr std::string_view kText = "text/plain";
constexpr std::string_view kFont = "font/ttf";

struct HeaderTally {
  std::size_t lines = 0;
  std::size_t bytes = 0;
  std::size_t longest = 0;
  int hosts = 0;
  bool badName = false;
  bool badLength = false;  // not a number, or two that differ
  std::string length;      // the first Content-Length
};

// A header's name is a token: no space before its colon, no separators.
bool IsToken(std::string_view name) {
  constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || kMarks.find(c) != std::string_view::npos;
  });
}

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void TallyLength(HeaderTally& t, std::string_view value) {
  if (!IsDigits(value)) {
    t.badLength = true;
  } else if (t.length.empty()) {
    t.length = value;
  } else if (t.length != value) {
    t.badLength = true;
  }
}

MHD_Result Count(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto& t = *static_cast<HeaderTally*>(cls);
  const std::size_t line = std::strlen(key) + (value ? std::strlen(value) : 0) + kLineFraming;
  ++t.lines;
  t.bytes += line;
  t.longest = std::max(t.longest, line);
  if (!IsToken(key)) t.badName = true;
  if (strcasecmp(key, MHD_HTTP_HEADER_HOST) == 0) ++t.hosts;
  if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) TallyLength(t, value ? value : "");
  return MHD_YES;
}

bool IsControl(unsigned char c) { return c < ' ' || c == kDelete; }

// The sizes must be compared first, since std::equal reads as many characters of b as a has. The
// casts keep negative chars out of tolower, where they are undefined.
bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Checks the form only, one to five digits; the number is not compared with the port served.
bool IsPort(std::string_view s) {
  return !s.empty() && s.size() <= 5 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// inet_pton needs a terminated string, which a view does not promise, hence the copy. The buffer
// has the size of an IPv6 address, so the four bytes of an IPv4 one fit as well.
bool IsAddress(int family, std::string_view text) {
  std::array<unsigned char, sizeof(in6_addr)> bytes{};
  return inet_pton(family, std::string(text).c_str(), bytes.data()) == 1;
}

enum class HostVerdict { kFine, kOtherName, kMalformed };

// An IP address is always fine (a name is what a rebinding page gives);
// of the names, localhost and those the operator allowed.
HostVerdict JudgeHost(std::string_view host, const std::vector<std::string>& names) {
  // What follows the name or address: empty, or a colon and a port. "[::1]:8080" leaves ":8080"
  // here.
  std::string_view rest;
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string_view::npos || !IsAddress(AF_INET6, host.substr(1, close - 1))) {
      return HostVerdict::kMalformed;
    }
    rest = host.substr(close + 1);
    // The bracketed address has passed its check, so the emptied host takes the fine branch below
    // once the port is checked.
    host = {};
  } else if (const auto colon = host.find(':'); colon != std::string_view::npos) {
    // The colon stays in rest, as in the bracketed case. An IPv6 address without brackets fails
    // here: "::1" splits into an empty host and rest "::1", and ":1" is no port.
    rest = host.substr(colon);
    host = host.substr(0, colon);
  }
  if (!rest.empty() && (rest.front() != ':' || !IsPort(rest.substr(1)))) {
    return HostVerdict::kMalformed;
  }
  // Empty here means a bracketed address that passed above, or a Host header without a name.
  if (host.empty() || IsAddress(AF_INET, host) || SameNoCase(host, kLocalhost)) {
    return HostVerdict::kFine;
  }
  const bool allowed = std::any_of(names.begin(), names.end(),
                                   [&](const std::string& n) { return SameNoCase(host, n); });
  return allowed ? HostVerdict::kFine : HostVerdict::kOtherName;
}

// Whether the request's path or query held a control byte; the note is
// taken, so the next request on the connection starts clean.
bool TakeBadTarget(Overlay& o, MHD_Connection* connection) {
  const auto it = o.connections.find(connection);
  if (it == o.connections.end()) return false;
  return std::exchange(it->second.badTarget, false);
}

// 0 when the request may be routed, else the status it gets. The control
// API judges its own methods.
unsigned Screen(Overlay& o, MHD_Connection* connection, std::string_view method,
                std::string_view version, bool control) {
  HeaderTally tally;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &Count, &tally);
  if (tally.lines > kHeaderLinesMax || tally.bytes > kHeaderBytesMax ||
      tally.longest > kHeaderLineMax) {
    return MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE;
  }
  const bool badTarget = TakeBadTarget(o, connection);
  if (tally.hosts > 1 || tally.badName || tally.badLength || badTarget) return MHD_HTTP_BAD_REQUEST;
  const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST);
  // HTTP/1.1 requires a Host; an older client may name none.
  if (host == nullptr && version != MHD_HTTP_VERSION_1_0) return MHD_HTTP_BAD_REQUEST;
  if (host != nullptr) {
    if (*host == '\0') return MHD_HTTP_BAD_REQUEST;
    switch (JudgeHost(host, o.hostNames)) {
      case HostVerdict::kFine: break;
      case HostVerdict::kOtherName: return MHD_HTTP_MISDIRECTED_REQUEST;
      case HostVerdict::kMalformed: return MHD_HTTP_BAD_REQUEST;
    }
  }
  if (!control && method != MHD_HTTP_METHOD_GET && method != MHD_HTTP_METHOD_HEAD) {
    return MHD_HTTP_METHOD_NOT_ALLOWED;
  }
  return 0;
}

MHD_Result Refuse(MHD_Connection* connection, unsigned status) {
  const char* text = MHD_get_reason_phrase_for(status);
  return Answer(connection, status, std::string(text) + "\n", kText);
}

MHD_Result NotFound(MHD_Connection* connection) {
  return Answer(connection, MHD_HTTP_NOT_FOUND, "Not found\n", kText);
}

// One of the program's pages; one it did not hand over is not found.
MHD_Result ServeAsset(MHD_Connection* connection, const std::string& body, std::string_view type) {
  if (body.empty()) return NotFound(connection);
  return Answer(connection, MHD_HTTP_OK, body, type);
}

MHD_Result ServePage(Overlay& o, MHD_Connection* connection) {
  return ServeAsset(connection, o.pages.page, kHtml);
}

MHD_Result ServeDisplay(Overlay& o, MHD_Connection* connection) {
  return ServeAsset(connection, o.pages.display, kHtml);
}

// The scoring pad and its script: only with the control API.
MHD_Result ServePad(Overlay& o, MHD_Connection* connection) {
  if (o.controlToken.empty()) return NotFound(connection);
  return ServeAsset(connection, o.pages.pad, kHtml);
}

MHD_Result ServePadScript(Overlay& o, MHD_Connection* connection) {
  if (o.controlToken.empty()) return NotFound(connection);
  return ServeAsset(connection, o.pages.padScript, "text/javascript");
}

MHD_Result ServeFont(Overlay& o, MHD_Connection* connection) {
  return ServeAsset(connection, o.pages.font, kFont);
}

// The lock covers only the copy, so the program's thread never waits while an answer is built.
// This reads json itself, not the loop's message, and so may be newer than what the event streams
// have sent.
MHD_Result ServeBoard(Overlay& o, MHD_Connection* connection) {
  std::string json;
  {
    std::lock_guard lock(o.mutex);
    json = o.json;
  }
  return Answer(connection, MHD_HTTP_OK, json, kJson, true);
}

// Made from the log on the disk at each request, on this thread.
MHD_Result ServeReport(Overlay& o, MHD_Connection* connection) {
  if (!o.report) return Answer(connection, MHD_HTTP_NOT_FOUND, "Not found\n", kText);
  return Answer(connection, MHD_HTTP_OK, o.report(), kHtml, true);
}

// What the overlay serves, by exact path: a page is one more row, served
// like ServePage. Every route answers GET and HEAD alike.
struct Route {
  std::string_view path;
  MHD_Result (*serve)(Overlay&, MHD_Connection*);
};

constexpr std::array<Route, 8> kRoutes = {{
    {"/", &ServePage},
    {"/display", &ServeDisplay},
    {"/pc-font.ttf", &ServeFont},
    {"/pad", &ServePad},
    {"/pads.js", &ServePadScript},
    {"/board.json", &ServeBoard},
    {"/events", &ServeEvents},
    {"/report", &ServeReport},
}};

// A route another program gave.
MHD_Result ServeRoute(Overlay& o, const OverlayRoute& route, MHD_Connection* connection) {
  switch (route.kind) {
    case OverlayRoute::Kind::kDocument: {
      std::string document;
      {
        std::lock_guard lock(o.mutex);
        document = o.json;
      }
      return Answer(connection, MHD_HTTP_OK, document, route.type, true);
    }
    case OverlayRoute::Kind::kEvents: return ServeEvents(o, connection);
    case OverlayRoute::Kind::kMade: break;
  }
  return Answer(connection, MHD_HTTP_OK, route.make ? route.make() : std::string(), route.type,
                true);
}

}  // namespace

std::size_t UnescapeTarget(void* cls, MHD_Connection* connection, char* text) {
  const std::size_t size = MHD_http_unescape(text);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (std::any_of(bytes, bytes + size, IsControl)) {
    Overlay& o = *static_cast<Overlay*>(cls);
    if (auto it = o.connections.find(connection); it != o.connections.end()) {
      it->second.badTarget = true;
    }
  }
  return size;
}

MHD_Result Answer(MHD_Connection* connection, unsigned status, std::string_view body,
                  std::string_view type, bool noCache) {
  MHD_Response* response = MHD_create_response_from_buffer(
      body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  AddCommonHeaders(response, type, body);
  if (noCache) MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
  if (status == MHD_HTTP_METHOD_NOT_ALLOWED) {
    MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
  }
  if (status >= MHD_HTTP_BAD_REQUEST && status != MHD_HTTP_NOT_FOUND) {
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  }
  const MHD_Result queued = MHD_queue_response(connection, status, response);
  MHD_destroy_response(response);
  return queued;
}

// Called once the headers are in, then for each piece of a body, then once
// the request is whole. A refused request is answered at once, and its
// connection ends after the answer; a body is let go.
MHD_Result AnswerRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                         const char* version, const char* uploadData, std::size_t* uploadSize,
                         void** requestState) {
  Overlay& o = *static_cast<Overlay*>(cls);
  if (*requestState == nullptr) {
    *requestState = &o;
    const bool control = !o.controlToken.empty() && url == kControlPath;
    const unsigned status = Screen(o, connection, method, version, control);
    if (status != 0) return Refuse(connection, status);
    return control ? BeginControl(o, connection, method, requestState) : MHD_YES;
  }
  if (*requestState != &o) {
    return ContinueControl(o, connection, uploadData, uploadSize, requestState);
  }
  if (*uploadSize != 0) {
    *uploadSize = 0;
    return MHD_YES;
  }
  if (auto it = o.connections.find(connection); it != o.connections.end()) {
    it->second.deadline = OverlayClock::time_point::max();  // the request is whole
  }
  for (const OverlayRoute& route : o.routes) {
    if (route.path == url) return ServeRoute(o, route, connection);
  }
  for (const Route& route : kRoutes) {
    if (o.routes.empty() && route.path == url) return route.serve(o, connection);
  }
  return Answer(connection, MHD_HTTP_NOT_FOUND, "Not found\n", kText);
}

}  // namespace host::onair
