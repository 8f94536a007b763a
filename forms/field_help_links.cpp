// Taking the inline links out of a help line.
#include <limits>

#include "forms/field_help.h"
#include "ui/strings.h"

namespace forms {
namespace {

// The decimal page number of a mark; 0 for anything else.
pc::Word Target(std::string_view text) {
  const std::int32_t n = ui::StrToInt(text);
  if (n < 0 || n > std::numeric_limits<pc::Word>::max()) return 0;
  return static_cast<pc::Word>(n);
}

}  // namespace

std::string TakeInlineLinks(std::string_view text, pc::Byte row, std::vector<InlineLink>& links) {
  std::string line(text);
  for (;;) {
    const auto open = line.find('[');
    if (open == std::string::npos) break;
    const auto bar = line.find('|', open);
    if (bar == std::string::npos) break;
    const auto close = line.find(']', bar);
    if (close == std::string::npos) break;
    if (links.size() < kPopupLinks) {
      links.push_back({static_cast<pc::Byte>(open + 1 + kPopupLineColumn), row,
                       line.substr(open + 1, std::min(bar - open - 1, kLinkTextMax)),
                       Target(std::string_view(line).substr(bar + 1, close - bar - 1))});
    }
    line.erase(bar, close - bar + 1);
    line.erase(open, 1);
  }
  return line;
}

}  // namespace forms
