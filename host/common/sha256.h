// SHA-256 of a byte string, and the base64 text of a digest: what a
// Content-Security-Policy names an inline script or style by.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::common {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view bytes);

// Standard base64 with padding.
std::string Base64(const std::uint8_t* bytes, std::size_t size);

}  // namespace host::common
