// The form engine: edits the typed fields of a caller's value buffer,
// page by page and screen by screen.
#pragma once
#include <array>
#include <span>
#include <string>

#include "forms/field.h"
#include "pc/types.h"

namespace forms {

inline constexpr std::size_t kMaxPages = 18;
inline constexpr std::size_t kPageDefSize = 41;

struct PageDef {
  std::string Heading;   // at most 34 characters; not shown
  Byte FirstScreen = 0;  // number of this page's first screen in the indicator
  Byte ScreenCount = 0;  // screens the page spans
  Word Reserved1 = 0, Reserved2 = 0;
  bool operator==(const PageDef&) const = default;
};

struct FormState {
  Word FieldCount = 0;
  Byte PageCount = 0;
  std::array<std::string, kMaxPages + 1> PageTitles{};  // 1-based, at most 60
  Byte CurrentPage = 0;
  Word FieldOffset = 0;
  Byte ScreenTotal = 0;
  Byte ValueColumn = 0;
  Word TopRecord = 0;
  Word TopOffset = 0;
  Byte ScreenRows = 0;
  Byte FormWindow = 0;
  Byte HintColumn = 0, HintEndColumn = 0;
  Byte FieldColumn = 0, FieldRow = 0;
  bool operator==(const FormState&) const = default;
};
extern FormState formState;

inline constexpr Byte kLabelColumn = 1;
// Where the top bar shows "Insert" while InsertMode is on.
inline constexpr Byte kInsertMarkColumn = 57;

// Runs the whole form over values and fields (fields[0] is record 1; one
// zero record after the last in use) with the page table pages (1-based by
// page, element 0 unused); returns when the operator leaves it.
void EditForm(std::span<Byte> values, std::span<const FieldDef> fields,
              std::span<const PageDef> pages);
void RunForm(std::span<Byte> values, std::span<const FieldDef> fields,
             std::span<const PageDef> pages);
void DrawFormScreen(std::span<Byte> values, std::span<const FieldDef> fields,
                    std::span<const PageDef> pages);
void FindPageStart(std::span<const FieldDef> fields);

// The field help popup behind F1 (filled by the help module's popup).
void ShowFieldHelp(std::span<const FieldDef> fields);

}  // namespace forms
