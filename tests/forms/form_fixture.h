// A test-only form of three pages and four screens: text rows, read-only
// and starred fields, every item prefix, gaps between rows and a mix of
// types, over a value buffer of its own. Install() hands it to the engine
// (call it inside the program: the engine's state is fresh at each run).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/field.h"
#include "forms/form.h"
#include "pc/types.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace formtest {

using forms::FieldDef;
using forms::PageDef;
using pc::Byte;
using pc::Word;

// Type codes the fixture uses.
inline constexpr std::int16_t kNumber = 1;      // 0 to Size, one byte
inline constexpr std::int16_t kRange1 = 34;     // 1 to Size, one byte
inline constexpr std::int16_t kWord = 35;       // 0 to Size, two bytes
inline constexpr std::int16_t kSwitch = 8;      // bit Size: YES or NO
inline constexpr std::int16_t kHour = 9;        // whole hours, shown hh:00
inline constexpr std::int16_t kText = 22;       // length byte and text
inline constexpr std::int16_t kFixedText = 23;  // Size characters
inline constexpr std::int16_t kHalfHour = 13;   // hh:mm digits
inline constexpr std::int16_t kClock = 44;      // hour, minute, second
inline constexpr std::int16_t kTextRow = 38;

inline constexpr Byte kValueColumn = 36;
inline constexpr int kExtensions = 25;  // page 2: rows 1-25, two screens

inline FieldDef Field(Word item, std::string label, Word offset, std::int16_t type, Word size,
                      std::int16_t page, std::int16_t row, Byte flags = 0) {
  FieldDef f;
  f.ItemNumber = item;
  f.Label = std::move(label);
  f.ValueOffset = offset;
  f.FieldType = type;
  f.Size = size;
  f.Page = page;
  f.Row = row;
  f.Flags = flags;
  return f;
}

struct Form {
  std::vector<FieldDef> fields;
  std::array<PageDef, forms::kMaxPages + 1> pages{};
  std::array<std::string, forms::kMaxPages + 1> titles{};
  std::vector<Byte> values = std::vector<Byte>(256, 0);
  Byte pageCount = 0;
  Byte screenTotal = 0;
  Byte valueColumn = kValueColumn;
  Byte startPage = 1;
  // Records handed over (the zero record after them included), and the
  // FieldCount given; by default every record but the zero one.
  std::size_t handed = 0;
  long fieldCount = -1;

  void Install() {
    forms::formState.FieldCount =
        static_cast<Word>(fieldCount >= 0 ? fieldCount : fields.size() - 1);
    forms::formState.PageCount = pageCount;
    forms::formState.PageTitles = titles;
    forms::formState.CurrentPage = startPage;
    forms::formState.FieldOffset = 0;
    forms::formState.ScreenTotal = screenTotal;
    forms::formState.TopRecord = 1;
    forms::formState.ValueColumn = valueColumn;
  }
  std::span<const FieldDef> Records() const {
    return std::span<const FieldDef>(fields).first(handed ? handed : fields.size());
  }
  void Edit() {
    Install();
    forms::EditForm(values, Records(), pages);
  }
};

inline Form SampleForm() {
  Form f;
  f.pageCount = 3;
  f.screenTotal = 4;
  f.titles[1] = "Station Settings";
  f.titles[2] = "Extensions";
  f.titles[3] = "Schedule";
  f.pages[1] = {"STATION", 1, 1, 0, 0};
  f.pages[2] = {"EXTENSIONS", 2, 2, 0, 0};
  f.pages[3] = {"SCHEDULE", 4, 1, 0, 0};
  auto& v = f.fields;
  v.push_back(Field(0, "Station", 0, kTextRow, 0, 1, 1));
  v.push_back(Field(1, "Station Name", 0, kText, 20, 1, 2));
  v.push_back(Field(2, "Line Count", 21, kNumber, 99, 1, 3));
  v.push_back(Field(3, "Night Service", 22, kSwitch, 2, 1, 4, forms::kFieldStarred));
  v.push_back(Field(4, "Site Code", 23, kFixedText, 4, 1, 5, forms::kFieldReadOnly));
  v.push_back(Field(forms::kItemIndented, "Trunk Limit", 27, kWord, 5000, 1, 6));
  v.push_back(Field(forms::kItemNoPrefixToo, "Opening Hour", 29, kHour, 23, 1, 8));
  for (int n = 1; n <= kExtensions; ++n) {
    v.push_back(Field(static_cast<Word>(n), "Extension " + std::to_string(n),
                      static_cast<Word>(40 + n), kRange1, 9, 2, static_cast<std::int16_t>(n)));
    f.values[40 + n] = static_cast<Byte>(n % 9 + 1);
  }
  v.push_back(Field(1, "Open Time", 70, kClock, 0, 3, 1));
  v.push_back(Field(2, "Close Time", 73, kHalfHour, 0, 3, 2));
  v.push_back(Field(0, "(times are local)", 0, kTextRow, 0, 3, 4));
  v.push_back(FieldDef{});  // the zero record that ends the array
  // Values: "Main St" (22), 12 lines, night service on (bit 2), site
  // "AB12", limit 300, opening at 07:00, close 17:30.
  const std::string name = "Main St";
  f.values[0] = static_cast<Byte>(name.size());
  std::copy(name.begin(), name.end(), f.values.begin() + 1);
  f.values[21] = 12;
  f.values[22] = 1 << 2;
  const std::string site = "AB12";
  std::copy(site.begin(), site.end(), f.values.begin() + 23);
  f.values[27] = 300 & 0xFF;
  f.values[28] = 300 >> 8;
  f.values[29] = 7;
  const std::array<Byte, 4> close{1, 7, 3, 0};
  std::copy(close.begin(), close.end(), f.values.begin() + 73);
  return f;
}

// Start-up as the program does it, with the 43/50-line mode if asked.
inline void StartModules(bool extendedLines = false) {
  ui::InitStrings();
  ui::InitScreen();
  ui::InitWindows();
  if (extendedLines) {
    ui::screenState.UseExtendedLines = true;
    ui::SetScreenLines();
  }
}

}  // namespace formtest
