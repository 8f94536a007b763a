// Field definition records with a value buffer, through every field type in
// show and edit mode. The input:
//   byte 0       mode (low bit: edit) and the index asked for (the rest)
//   byte 1, 2    the field's column and row
//   byte 3       count of records (1-4), then that many 56-byte records
//   next byte    size of the value buffer, then its bytes
//   the rest     keys for the editor, one byte each (kKeys)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "forms/editor.h"
#include "forms/field.h"
#include "forms/form.h"
#include "host/frontend.h"
#include "host/headless/headless.h"
#include "pc/console.h"
#include "tests/forms/field_screen.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace {

namespace hl = host::headless;
using pc::Byte;

constexpr std::size_t kMaxRecords = 4;
constexpr std::size_t kMaxKeys = 48;

// The keys an editor meets; a byte picks one.
constexpr const char* kKeys[] = {
    "Enter",  "Esc",   "Tab", "ShiftTab", "Backspace", "Space", "Ins",    "Del",   "Home", "End",
    "PgUp",   "PgDn",  "Up",  "Down",     "Left",      "Right", "F1",     "F2",    "F10",  "Ctrl-A",
    "Ctrl-Y", "Alt-X", "0",   "1",        "5",         "9",     "a",      "Z",     "-",    ".",
    "+",      "$",     ",",   "/",        "\\",        ":",     "y",      "n",     "Y",    "N",
    "*",      "?",     "x",   "@",        "Ctrl-Z",    "7",     "Ctrl-H", "Alt-A",
};
constexpr std::size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

struct Input {
  bool edit = false;
  pc::Word index = 1;
  Byte column = 1, row = 1;
  std::vector<forms::FieldDef> fields;
  std::vector<Byte> values;
  std::string keys;
};

bool Take(std::span<const Byte>& rest, std::size_t n, std::span<const Byte>& taken) {
  if (rest.size() < n) return false;
  taken = rest.first(n);
  rest = rest.subspan(n);
  return true;
}

bool Parse(std::span<const Byte> rest, Input& in) {
  std::span<const Byte> head;
  if (!Take(rest, 4, head)) return false;
  in.edit = (head[0] & 1) != 0;
  const std::size_t count = head[3] % kMaxRecords + 1;
  in.index = static_cast<pc::Word>((head[0] >> 1) % (count + 2));  // 0 and count + 1 too
  in.column = head[1];
  in.row = head[2];
  for (std::size_t i = 0; i < count; ++i) {
    std::span<const Byte> record;
    if (!Take(rest, forms::kFieldDefSize, record)) return false;
    const forms::FieldDef def = forms::ReadFieldDef(record.first<forms::kFieldDefSize>());
    // The record survives a write and a read unchanged.
    std::array<Byte, forms::kFieldDefSize> again{};
    forms::WriteFieldDef(def, again);
    if (!(forms::ReadFieldDef(again) == def)) std::abort();
    in.fields.push_back(def);
  }
  std::span<const Byte> size, values;
  if (!Take(rest, 1, size) || !Take(rest, size[0], values)) return false;
  in.values.assign(values.begin(), values.end());
  for (std::size_t i = 0; i < rest.size() && i < kMaxKeys; ++i) {
    in.keys += std::string("key ") + kKeys[rest[i] % kKeyCount] + "\n";
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in;
  if (!Parse({data, size}, in)) return -1;
  auto entry = [&in] {
    fieldtest::StartFieldScreen(in.column, in.row);
    // The buffer is exactly as long as given, so a stray access shows.
    std::vector<Byte> values = in.values;
    forms::EditField(values, in.fields, in.index,
                     in.edit ? forms::FieldMode::kEdit : forms::FieldMode::kShow);
  };
  hl::HeadlessOptions headless;
  headless.scriptText = in.keys + "settle\nscreen\n";
  std::ostringstream out, err;
  const int status = hl::RunHeadless(entry, {}, host::FrontEndOptions{}, headless, out, err);
  if (status != 0) std::abort();
  return 0;
}
