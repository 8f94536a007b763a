// The process's environment as it was at start-up. Changing the
// environment races with getenv on any other thread, so code that may run
// beside the services' threads reads this copy instead. Secrets (the
// broker's password) are left out of it.
#pragma once
#include <string>
#include <string_view>

namespace pc::environment {

// Copies the whole environment: a program's main calls it before it starts
// a thread, a test after it changes a variable.
void Take();
// The variable's value in the copy (taken at the first call when Take was
// not called); nullptr when unset.
const std::string* Variable(std::string_view name);

}  // namespace pc::environment
