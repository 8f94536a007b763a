// Requests to the control API: POST with a JSON body of at most 1 KB, the
// control token in an Authorization header, at most 50 a second from one
// address. A refused request changes nothing; no answer carries a CORS
// header, so a page elsewhere gets no preflight through.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <charconv>
#include <cstring>
#include <memory>

#include "host/onair/overlay_server.h"

namespace host::onair {
namespace {

constexpr std::string_view kText = "text/plain; charset=utf-8";
constexpr std::string_view kJson = "application/json";

// What one POST carries from call to call: BeginControl makes it once the headers pass,
// ContinueControl fills it piece by piece, and EndControl frees it.
struct ControlRequest {
  std::string client;  // the address it came from
  std::string body;
  // Once set it stays set, so a later, smaller piece that still fits the body cannot get the
  // incomplete text parsed.
  bool tooLarge = false;
};

MHD_Result AnswerControl(MHD_Connection* connection, unsigned status, std::string_view body,
                         std::string_view type = kText) {
  // The library must copy the body, because callers pass temporaries such as error + "\n" that are
  // gone before the answer is sent.
  MHD_Response* response = MHD_create_response_from_buffer(
      body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  AddCommonHeaders(response, type, body);
  MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
  if (status == MHD_HTTP_METHOD_NOT_ALLOWED) {
    MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "POST");
  }
  if (status == MHD_HTTP_UNAUTHORIZED) {
    MHD_add_response_header(response, MHD_HTTP_HEADER_WWW_AUTHENTICATE, "Bearer");
  }
  // A refusal may be queued before the body was read; closing keeps its remaining bytes from being
  // taken for another request.
  if (status >= MHD_HTTP_BAD_REQUEST) {
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  }
  const MHD_Result queued = MHD_queue_response(connection, status, response);
  // This gives up only our own reference; a queued response is kept by the library until it is
  // sent.
  MHD_destroy_response(response);
  return queued;
}

std::string ClientAddress(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (info == nullptr || info->client_addr == nullptr) return "?";
  // Zero-filled, so an address of another family comes back as an empty string.
  std::array<char, INET6_ADDRSTRLEN> text{};
  const sockaddr* a = info->client_addr;
  if (a->sa_family == AF_INET) {
    sockaddr_in v4{};
    std::memcpy(&v4, a, sizeof v4);
    ::inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size());
  } else if (a->sa_family == AF_INET6) {
    sockaddr_in6 v6{};
    std::memcpy(&v6, a, sizeof v6);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text.data(), text.size());
  }
  return text.data();
}

const char* Header(MHD_Connection* connection, const char* name) {
  return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
}

// application/json, with parameters (a charset) or without.
bool IsJson(const char* type) {
  if (type == nullptr) return false;
  std::string_view t = type;
  // Without a ';' find gives npos and the whole text stays; "application/json ; charset=utf-8" is
  // cut to "application/json " and then loses its space.
  t = t.substr(0, t.find(';'));
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  // The sizes are compared first, as strncasecmp alone would also accept a longer type that merely
  // begins the same way.
  return t.size() == kJson.size() && strncasecmp(t.data(), kJson.data(), kJson.size()) == 0;
}

// The length a request declares is above the bound.
bool DeclaredTooLarge(MHD_Connection* connection) {
  const char* length = Header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
  // A body sent without a length (chunked) passes here; ContinueControl counts it as it arrives.
  if (length == nullptr) return false;
  std::string_view v = length;
  unsigned long long n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole text must be a number: "12a" leaves end at the 'a', and an empty or overflowing
  // value sets ec, so each counts as too large.
  return ec != std::errc{} || end != v.data() + v.size() || n > kControlBodyMax;
}

}  // namespace

// Judges the headers before any body is taken. MHD_YES without a queued answer lets the library go
// on to the body; a refusal leaves requestState as it was.
MHD_Result BeginControl(Overlay& o, MHD_Connection* connection, std::string_view method,
                        void** requestState) {
  const std::string client = ClientAddress(connection);
  if (method != MHD_HTTP_METHOD_POST) {
    return AnswerControl(connection, MHD_HTTP_METHOD_NOT_ALLOWED,
                         "the control API takes POST with a JSON body\n");
  }
  // The turn is taken before the token is checked, so requests with a wrong token use up their
  // address's share too.
  if (!TakeTurn(o.rate, client, std::chrono::steady_clock::now())) {
    return AnswerControl(connection, MHD_HTTP_TOO_MANY_REQUESTS,
                         "more than 50 commands a second\n");
  }
  if (DeclaredTooLarge(connection)) {
    return AnswerControl(connection, MHD_HTTP_CONTENT_TOO_LARGE, "a body of at most 1 KB\n");
  }
  if (!Authorized(Header(connection, MHD_HTTP_HEADER_AUTHORIZATION), o.controlToken)) {
    return AnswerControl(connection, MHD_HTTP_UNAUTHORIZED,
                         "the control token is missing or wrong\n");
  }
  if (!IsJson(Header(connection, MHD_HTTP_HEADER_CONTENT_TYPE))) {
    return AnswerControl(connection, MHD_HTTP_UNSUPPORTED_MEDIA_TYPE,
                         "the body is application/json\n");
  }
  auto request = std::make_unique<ControlRequest>();
  request->client = client;
  *requestState = request.release();  // EndControl frees it
  return MHD_YES;
}

// The library calls this for each piece of the body, then once with a size of zero, and only that
// last call answers. Setting the size to zero tells the library the piece was consumed, even when
// it was dropped for being too large.
MHD_Result ContinueControl(Overlay&, MHD_Connection* connection, const char* uploadData,
                           std::size_t* uploadSize, void** requestState) {
  auto& request = *static_cast<ControlRequest*>(*requestState);
  if (*uploadSize != 0) {
    if (request.body.size() + *uploadSize > kControlBodyMax) {
      request.tooLarge = true;
    } else {
      request.body.append(uploadData, *uploadSize);
    }
    *uploadSize = 0;
    return MHD_YES;
  }
  if (request.tooLarge) {
    return AnswerControl(connection, MHD_HTTP_CONTENT_TOO_LARGE, "a body of at most 1 KB\n");
  }
  Command command;
  std::string error;
  if (!ParseCommand(request.body, command, error)) {
    return AnswerControl(connection, MHD_HTTP_BAD_REQUEST, error + "\n");
  }
  const Verdict verdict = Perform(command, request.client);
  return AnswerControl(connection, verdict.status, verdict.body,
                       verdict.status == MHD_HTTP_OK ? kJson : kText);
}

// NoteCompleted calls this when a request ends, answered or broken off. After a refusal in
// BeginControl the state may be null, which delete accepts.
void EndControl(void** requestState) {
  delete static_cast<ControlRequest*>(*requestState);
  *requestState = nullptr;
}

}  // namespace host::onair
