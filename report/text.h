// Text helpers of the report: valid UTF-8, HTML and JSON escapes, times.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace report {

// s with every byte that is not part of valid UTF-8 as U+FFFD.
std::string ValidUtf8(std::string_view s);
// Text for HTML content and attribute values: & < > " ' escaped.
std::string Html(std::string_view s);
// A JSON string, quotes and all.
std::string Json(std::string_view s);
// Tenths of a second as "M:SS" (or "H:MM:SS"), with ".t" when shown.
std::string Duration(std::int64_t tenths, bool showTenths = false);

}  // namespace report
