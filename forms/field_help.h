// Inline links of the field help popup: a help line marks a link as
// [text|page]; the popup shows the text alone and lists where it stands.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pc/types.h"

namespace forms {

inline constexpr std::size_t kPopupLinks = 30;   // links the popup lists
inline constexpr std::size_t kLinkTextMax = 20;  // characters it highlights
inline constexpr pc::Byte kPopupLineColumn = 4;  // window column of a line's character 1, less 1

struct InlineLink {
  pc::Byte Column = 0;  // window column of the link text
  pc::Byte Row = 0;     // window row
  std::string Text;     // at most 20 characters
  pc::Word Target = 0;  // 0 when the mark names no page
  bool operator==(const InlineLink&) const = default;
};

// The line with every [text|page] mark replaced by its text; each link goes
// into links, as long as it holds fewer than 30. A "[" without a following
// "|" and "]" is shown as written.
std::string TakeInlineLinks(std::string_view line, pc::Byte row, std::vector<InlineLink>& links);

}  // namespace forms
