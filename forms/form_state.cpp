// The form engine's state record.
#include "forms/form.h"
#include "pc/state.h"

namespace forms {

FormState formState;

namespace {
pc::StateRecord<FormState> record{"forms/form", formState};
}  // namespace

}  // namespace forms
