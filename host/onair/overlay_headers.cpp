// The headers every answer carries. A page's policy names each of its
// inline scripts by its hash, so a script that found its way into the page
// by other means does not run; styles stay inline-allowed (a page may set
// them from its script), and nothing is loaded from or sent to elsewhere.
#include <algorithm>
#include <cctype>
#include <string>

#include "host/common/sha256.h"
#include "host/onair/overlay_server.h"

namespace host::onair {
namespace {

constexpr std::string_view kHtmlType = "text/html";
constexpr std::string_view kScriptOpen = "<script";
constexpr std::string_view kScriptClose = "</script>";
constexpr std::string_view kSourceAttribute = "src=";

// Nothing at all: data, text and event streams.
constexpr std::string_view kDataPolicy = "default-src 'none'; frame-ancestors 'none'";

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// 'sha256-...' for each inline script of the page, in order.
std::string ScriptHashes(std::string_view html) {
  const std::string lower = Lower(html);
  std::string hashes;
  std::size_t at = 0;
  while ((at = lower.find(kScriptOpen, at)) != std::string::npos) {
    const std::size_t tagEnd = lower.find('>', at);
    if (tagEnd == std::string::npos) break;
    const std::size_t close = lower.find(kScriptClose, tagEnd);
    if (close == std::string::npos) break;
    const std::string_view tag(lower.data() + at, tagEnd - at);
    if (tag.find(kSourceAttribute) == std::string_view::npos) {
      const auto digest = common::Sha256(html.substr(tagEnd + 1, close - tagEnd - 1));
      hashes += " 'sha256-" + common::Base64(digest.data(), digest.size()) + "'";
    }
    at = close + kScriptClose.size();
  }
  return hashes;
}

std::string PagePolicy(std::string_view html) {
  return "default-src 'none'; script-src 'self'" + ScriptHashes(html) +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data:; font-src 'self' data:; "
         "connect-src 'self'; manifest-src 'self'; base-uri 'none'; form-action 'self'; "
         "frame-ancestors 'none'";
}

}  // namespace

void AddCommonHeaders(MHD_Response* response, std::string_view type, std::string_view body) {
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, std::string(type).c_str());
  MHD_add_response_header(response, MHD_HTTP_HEADER_X_CONTENT_TYPE_OPTIONS, "nosniff");
  MHD_add_response_header(response, MHD_HTTP_HEADER_X_FRAME_OPTIONS, "DENY");
  const bool page = type.substr(0, kHtmlType.size()) == kHtmlType;
  const std::string policy = page ? PagePolicy(body) : std::string(kDataPolicy);
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_SECURITY_POLICY, policy.c_str());
}

}  // namespace host::onair
