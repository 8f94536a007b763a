/*
 * Fills one map from the environment on the first Take or Variable, whichever comes first, and
 * answers lookups from it. A later Take refills the map outside the once-flag, so no other thread
 * may be reading then.
 */
#include "pc/environment.h"

#include <unistd.h>

#include <functional>
#include <map>
#include <mutex>

namespace pc::environment {
namespace {

// Secrets are read from the environment itself by their one reader, which
// wipes them there: the copy never holds them.
constexpr std::string_view kSecretVariables[] = {"QVANE_MQTT_PASSWORD"};

bool Secret(std::string_view name) {
  for (const std::string_view secret : kSecretVariables) {
    if (name == secret) return true;
  }
  return false;
}

struct EnvironmentState {
  std::map<std::string, std::string, std::less<>> variables;
  std::once_flag taken;
};
EnvironmentState environmentState;

void Copy() {
  environmentState.variables.clear();
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    // The first '=' splits the entry: "A=b=c" gives A the value "b=c".
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || Secret(text.substr(0, equals))) continue;
    environmentState.variables.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
}

}  // namespace

void Take() {
  bool copied = false;
  std::call_once(environmentState.taken, [&copied] {
    Copy();
    copied = true;
  });
  // An earlier call used up the flag, so the lambda did not run.
  if (!copied) Copy();
}

const std::string* Variable(std::string_view name) {
  std::call_once(environmentState.taken, Copy);
  const auto found = environmentState.variables.find(name);
  // Points into the map, so it is good only until the next Take.
  return found == environmentState.variables.end() ? nullptr : &found->second;
}

}  // namespace pc::environment
