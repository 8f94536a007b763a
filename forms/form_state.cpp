// The form engine's state record.
#include "forms/form.h"
#include "pc/state.h"

namespace forms {

// The page table is the caller's: two views are the same when they show the
// same array.
bool FormState::operator==(const FormState& o) const {
  return formState.FieldCount == o.FieldCount && formState.PageCount == o.PageCount &&
         formState.PageTitles == o.PageTitles && formState.PageTable.data() == o.PageTable.data() &&
         formState.PageTable.size() == o.PageTable.size() &&
         formState.CurrentPage == o.CurrentPage && formState.FieldOffset == o.FieldOffset &&
         formState.ScreenTotal == o.ScreenTotal && formState.ValueColumn == o.ValueColumn &&
         formState.TopRecord == o.TopRecord && formState.TopOffset == o.TopOffset &&
         formState.ScreenRows == o.ScreenRows && formState.FormWindow == o.FormWindow &&
         formState.HintColumn == o.HintColumn && formState.HintEndColumn == o.HintEndColumn &&
         formState.FieldColumn == o.FieldColumn && formState.FieldRow == o.FieldRow;
}

FormState formState;

namespace {
pc::StateRecord<FormState> record{"forms/form", formState};
}  // namespace

}  // namespace forms
