// The game log reader and every report made from what it read: any bytes
// give games whose figures, charts, page and data are made without fault,
// and a section for each game.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "report/log.h"
#include "report/report.h"

namespace {

constexpr std::size_t kMaxLog = 16384;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxLog) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const report::Log log = report::ReadLog(text);
  const std::string html = report::HtmlReport(log);
  for (const report::Game& g : log.games) {
    if (html.find("id=\"game-" + std::to_string(g.number) + "\"") == std::string::npos)
      std::abort();
  }
  report::CsvReport(log);
  report::JsonReport(log);
  return 0;
}
