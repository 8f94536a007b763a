// The field help popup behind F1 in a form: the help pages of every field of
// the form page as one sequence, paged with PgUp and PgDn, with the pages'
// inline links to follow.
#include <algorithm>
#include <string>
#include <vector>

#include "forms/field_help.h"
#include "forms/form.h"
#include "help/help.h"
#include "help/link_choice.h"
#include "pc/program.h"
#include "sys/ioerror.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/strings.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace forms {
namespace {

constexpr std::int16_t kTextOnlyType = CodeOf(FieldKind::kTextRow);  // never current, no help

constexpr Byte kLeft = 29, kTop = 2, kRight = 76, kBottom = 21;
constexpr Byte kTextColumn = 5;
constexpr Byte kHeadingRow = 2;
constexpr Byte kLineRowShift = 2;  // window row of page line j is j + 2
constexpr Byte kBottomRow = 19;
constexpr Byte kIndicatorColumn = 37;
constexpr std::size_t kHeadingWidth = 40;
constexpr char kDownArrow = 25;
constexpr Byte kLinkForeground = 15;  // bright white on cyan
constexpr Byte kLinkBackground = 3;

constexpr std::uint16_t kNoFurtherPage = 800;  // Hz
constexpr std::uint16_t kRefusedKey = 1000;

constexpr std::string_view kReadingNotice = "Reading help, please wait...";
constexpr std::string_view kNoHelp = "No help for this page";
constexpr std::string_view kInternalError = "Internal Help Error";
constexpr std::string_view kSystemError = "Error in help system";
constexpr int kExitAfterHelpError = 0;

const FieldDef kNoRecord{};

struct Popup {
  std::span<const FieldDef> fields;
  Word current = 0;  // record whose help is shown
  Word first = 0;    // first record of the page with help
  Byte subPage = 1;  // page within the current field's help
  Word pageNumber = 1;
  Word total = 0;
  std::vector<Byte> counts;  // help pages of each record, by record number
  std::vector<InlineLink> links;
  Byte selected = 0;
  help::HelpPage page;
  Word linked = 0;  // a page reached through a link; 0 while showing field help

  // Record j (1-based); a zero record outside the array.
  const FieldDef& Record(Word j) const {
    return j >= 1 && j <= fields.size() ? fields[j - 1u] : kNoRecord;
  }
  bool OnPage(Word j) const { return j >= 1 && Record(j).Page == formState.CurrentPage; }
  bool HasHelp(Word j) const {
    return Record(j).HelpTopic != 0 && Record(j).FieldType != kTextOnlyType;
  }
  Word Topic(Word j) const { return static_cast<Word>(Record(j).HelpTopic); }
  Byte Count(Word j) const { return j < counts.size() ? counts[j] : 0; }
};

// Reads page `number` into the popup's page; false when it could not be read.
bool Read(Popup& p, Word number) {
  help::helpState.HelpContext = number;
  help::ReadHelpPage(p.page, help::helpState.HelpContext, help::helpState.HelpFileName);
  return sys::ioErrorState.IOError == 0;
}

// Closes the window opened last and the help file after a failed read.
void Abandon() {
  ui::CloseWindow();
  ui::NormalCursor();
  help::CloseHelpFile();
}

[[noreturn]] void HelpFailure(std::string_view message) {
  ui::MessageBox(message);
  pc::Halt(kExitAfterHelpError);
}

// The counting pass: the first field with help, the number of help pages of
// each field and of the whole form page, and the position of the current
// field's first page. False after a failed read (the popup is then over).
bool CountPages(Popup& p) {
  ui::ShowNotice(kReadingNotice, ui::paletteState.StatusAttr);
  p.current = static_cast<Word>(formState.TopRecord + formState.FieldOffset);
  while (p.current > 1 && p.OnPage(p.current - 1u) && !p.HasHelp(p.current)) --p.current;
  const Word last = static_cast<Word>(std::min<std::size_t>(formState.FieldCount, p.fields.size()));
  p.counts.assign(last + 1u, 0);
  for (Word j = 1; j <= last; ++j) {
    if (!p.OnPage(j) || !p.HasHelp(j)) continue;
    if (p.first == 0) p.first = j;
    if (!Read(p, p.Topic(j))) return false;
    ++p.total;
    ++p.counts[j];
    while (p.page.NextPage != 0) {
      if (!Read(p, static_cast<Word>(help::helpState.HelpContext + 1))) return false;
      ++p.total;
      ++p.counts[j];
    }
    if (j < p.current) p.pageNumber = static_cast<Word>(p.pageNumber + p.counts[j]);
  }
  ui::CloseWindow();
  return true;
}

std::string Heading(const Popup& p) {
  std::string h = "Help ";
  if (p.linked == 0) {
    if (p.subPage == 1 && p.page.NextPage != 0) {
      h += std::string("  (more ") + kDownArrow + ")";
    } else if (p.subPage > 1) {
      h += "  (continued)";
    }
    const std::string tail = "Page " + ui::IntToStr(p.pageNumber) + " of " + ui::IntToStr(p.total);
    h += ' ';
    if (h.size() + tail.size() < kHeadingWidth)
      h.append(kHeadingWidth - h.size() - tail.size(), ' ');
    h += tail;
  }
  return ui::PadRight(h.substr(0, kHeadingWidth), kHeadingWidth, ' ');
}

bool ShowsPgUp(const Popup& p) {
  return p.page.PrevPage != 0 || (p.linked == 0 && p.current > p.first);
}
bool ShowsPgDn(const Popup& p) {
  return p.page.NextPage != 0 || (p.linked == 0 && p.pageNumber < p.total);
}

void DrawPage(Popup& p) {
  ui::WriteAt(kTextColumn, kHeadingRow, Heading(p));
  p.links.clear();
  for (std::size_t j = 2; j <= help::kPageLines; ++j) {
    const Byte row = static_cast<Byte>(j + kLineRowShift);
    std::string text = p.page.Lines[j - 1];
    if (j == 2 && p.linked == 0) text = p.Record(p.current).Label.substr(0, help::kLineMax);
    text = TakeInlineLinks(text, row, p.links);
    ui::WriteAt(kTextColumn, row, ui::PadRight(text, help::kLineMax, ' '));
  }
  ui::WriteAt(kTextColumn, kBottomRow, "Esc=Exit");
  ui::WriteAt(kIndicatorColumn, kBottomRow,
              std::string(ShowsPgUp(p) ? "PgUp  " : "      ") + (ShowsPgDn(p) ? "PgDn" : "    "));
}

void DrawLink(const Popup& p, Byte n, bool selected) {
  const InlineLink& link = p.links[n - 1u];
  if (selected) {
    ui::consoleState.TextAttr = ui::SelectedLinkAttr();
  } else {
    ui::SetColors(kLinkForeground, kLinkBackground);
  }
  ui::WriteAt(link.Column, link.Row, link.Text);
  ui::consoleState.TextAttr = ui::paletteState.HelpAttr;
}

// Chooses among the page's links until a key the page acts on (left in the
// key globals). Enter on a link to a page shows that page next.
void SelectLink(Popup& p) {
  ui::HideCursor();
  const help::LinkList links{static_cast<Byte>(p.links.size()),
                             [&p](Byte n, bool selected) { DrawLink(p, n, selected); },
                             [&p](Byte n) { return p.links[n - 1u].Target; }};
  // The digits redraw the selection too, and keys of no meaning are ignored.
  const Word target = help::ChooseLink(links, {"123456789", false});
  if (target != 0) p.linked = target;
}

// PgUp on a field's help: back a page, or to the last page of the field
// before.
void PageUp(Popup& p) {
  if (p.page.PrevPage != 0 && p.subPage > 1) {
    --p.subPage;
    --p.pageNumber;
  } else if (p.current > p.first) {
    --p.pageNumber;
    do {
      --p.current;
    } while (p.current > 1 && p.OnPage(p.current - 1u) && !p.HasHelp(p.current));
    if (p.current < 1) HelpFailure(kInternalError);
    if (!p.OnPage(p.current) || !p.HasHelp(p.current)) HelpFailure(kSystemError);
    p.subPage = std::max<Byte>(p.Count(p.current), 1);
  } else {
    ui::Beep(kNoFurtherPage);
  }
}

// PgDn on a field's help: on a page, or to the first page of the next field.
void PageDown(Popup& p) {
  if (p.page.NextPage != 0 && p.subPage < p.Count(p.current)) {
    ++p.subPage;
    ++p.pageNumber;
  } else if (p.pageNumber < p.total) {
    ++p.pageNumber;
    do {
      ++p.current;
    } while (p.current <= formState.FieldCount && p.OnPage(p.current + 1u) &&
             !p.HasHelp(p.current));
    if (p.current > formState.FieldCount) HelpFailure(kInternalError);
    if (!p.OnPage(p.current) || !p.HasHelp(p.current)) HelpFailure(kSystemError);
    p.subPage = 1;
  } else {
    ui::Beep(kNoFurtherPage);
  }
}

// A page reached through a link pages along its own neighbours.
void TurnLinkedPage(Popup& p, Word to) {
  if (to == 0) {
    ui::Beep(kNoFurtherPage);
    return;
  }
  p.linked = to;
}

// Acts on the key that ended the page; false on Esc.
bool ActOnKey(Popup& p, Word shown) {
  if (!ui::keyboardState.KeyExtended && ui::keyboardState.KeyCode == ui::kKeyEsc) return false;
  if (p.linked != shown) return true;  // a link was followed
  const bool pgUp =
      ui::keyboardState.KeyExtended && ui::ScanOf(ui::keyboardState.KeyCode) == ui::Scan::kPgUp;
  const bool pgDn =
      ui::keyboardState.KeyExtended && ui::ScanOf(ui::keyboardState.KeyCode) == ui::Scan::kPgDn;
  if (p.linked != 0 && pgUp) {
    TurnLinkedPage(p, p.page.PrevPage);
  } else if (p.linked != 0 && pgDn) {
    TurnLinkedPage(p, p.page.NextPage);
  } else if (pgUp) {
    PageUp(p);
  } else if (pgDn) {
    PageDown(p);
  } else {
    ui::Beep(kRefusedKey);
  }
  return true;
}

void Display(Popup& p) {
  ui::consoleState.TextAttr = ui::paletteState.HelpAttr;
  ui::OpenTitledWindow({kLeft, kTop, kRight, kBottom}, ui::Frame::kDoubleSingle);
  ui::HideCursor();
  p.subPage = 1;
  for (;;) {
    ui::consoleState.TextAttr = ui::paletteState.HelpAttr;
    const Word shown = p.linked;
    const Word number = shown != 0 ? shown : static_cast<Word>(p.Topic(p.current) + p.subPage - 1);
    if (!Read(p, number)) return Abandon();
    DrawPage(p);
    if (p.links.empty()) {
      ui::GetKey();
    } else {
      SelectLink(p);
    }
    if (!ActOnKey(p, shown)) break;
  }
  ui::CloseWindow();
  ui::NormalCursor();
  help::CloseHelpFile();
}

}  // namespace

void ShowFieldHelp(std::span<const FieldDef> fields) {
  Popup p;
  p.fields = fields;
  help::OpenHelpFile(help::helpState.HelpFileName);
  if (!CountPages(p)) return Abandon();
  if (p.first == 0) {
    ui::MessageBox(kNoHelp);
    ui::NormalCursor();
    help::CloseHelpFile();
    return;
  }
  // A field before every field with help shows the first of them.
  if (!p.OnPage(p.current) || !p.HasHelp(p.current)) {
    p.current = p.first;
    p.pageNumber = 1;
  }
  Display(p);
}

}  // namespace forms
