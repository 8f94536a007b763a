/*
 * Runs the keyboard loop behind ChooseLink, with the selection held in a local number and all
 * drawing and target lookup done through the caller's functions. Each turn highlights the
 * selection, waits for a key, takes the highlight off if that key calls for it, and only then
 * changes the number. At least one link is needed, since link 1 is drawn without a check of the
 * count.
 */
#include "help/link_choice.h"

#include "ui/keyboard.h"
#include "ui/sound.h"

namespace help {
namespace {

constexpr std::uint16_t kRefusedKey = 1000;  // Hz

bool IsMoveKey(ui::Scan scan) {
  switch (scan) {
    case ui::Scan::kHome:
    case ui::Scan::kUp:
    case ui::Scan::kPgUp:
    case ui::Scan::kLeft:
    case ui::Scan::kRight:
    case ui::Scan::kEnd:
    case ui::Scan::kDown:
    case ui::Scan::kPgDn: return true;
    default: return false;
  }
}

// Extended decides how Code is read, as the same number can be a scan code or a character.
bool RedrawsSelection(const ui::Key& key, const LinkKeys& keys) {
  if (key.Extended) return IsMoveKey(ui::ScanOf(key.Code));
  return key.Code == ui::kKeySpace ||
         keys.redrawChars.find(static_cast<char>(key.Code)) != std::string_view::npos;
}

void Refuse(const LinkKeys& keys) {
  if (keys.beepOthers) ui::Beep(kRefusedKey);
}

}  // namespace

Word ChooseLink(const LinkList& links, const LinkKeys& keys) {
  const Byte last = links.count;
  Byte selected = 1;
  for (Byte n = 1; n <= last; ++n) links.draw(n, n == selected);
  for (;;) {
    links.draw(selected, true);
    const ui::Key key = ui::GetKey();
    if (RedrawsSelection(key, keys)) links.draw(selected, false);
    // Both wrap round: of 3 links, 3 goes on to 1 and 1 goes back to 3; a single link stays 1
    // either way.
    const Byte next = selected == last ? 1 : static_cast<Byte>(selected + 1);
    const Byte previous = selected == 1 ? last : static_cast<Byte>(selected - 1);
    if (key.Extended) {
      switch (ui::ScanOf(key.Code)) {
        case ui::Scan::kHome: selected = 1; break;
        case ui::Scan::kEnd: selected = last; break;
        case ui::Scan::kUp:
        case ui::Scan::kLeft: selected = previous; break;
        case ui::Scan::kDown:
        case ui::Scan::kRight: selected = next; break;
        case ui::Scan::kPgUp:
        case ui::Scan::kPgDn:
        case ui::Scan::kF1: return 0;
        default: Refuse(keys); break;
      }
      continue;
    }
    switch (key.Code) {
      case ui::kKeySpace: selected = next; break;
      case ui::kKeyEsc: return 0;
      case ui::kKeyEnter: {
        // A link to page 0 leads nowhere.
        const Word target = links.target(selected);
        // 0 already tells the caller that another key ended the choice, so the loop goes on
        // instead of returning it.
        if (target != 0) return target;
        ui::Beep(kRefusedKey);
        break;
      }
      default: Refuse(keys); break;
    }
  }
}

}  // namespace help
