// The form engine's state record.
#include "forms/form.h"
#include "pc/state.h"

namespace forms {

// The page table is the caller's: two views are the same when they show the
// same array.
bool FormState::operator==(const FormState& o) const {
  return FieldCount == o.FieldCount && PageCount == o.PageCount &&
         PageTitles == o.PageTitles && PageTable.data() == o.PageTable.data() &&
         PageTable.size() == o.PageTable.size() && CurrentPage == o.CurrentPage &&
         FieldOffset == o.FieldOffset && ScreenTotal == o.ScreenTotal &&
         ValueColumn == o.ValueColumn && TopRecord == o.TopRecord &&
         TopOffset == o.TopOffset && ScreenRows == o.ScreenRows &&
         FormWindow == o.FormWindow && HintColumn == o.HintColumn &&
         HintEndColumn == o.HintEndColumn && FieldColumn == o.FieldColumn &&
         FieldRow == o.FieldRow;
}

FormState formState;

namespace {
pc::StateRecord<FormState> record{"forms/form", formState};
}  // namespace

}  // namespace forms
