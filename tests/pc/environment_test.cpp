// The environment as taken: later changes show only once taken again.
#include "pc/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace pc::environment {
namespace {

constexpr const char* kName = "QV_ENVIRONMENT_TEST";

TEST(Environment, AVariableIsWhatItWasWhenTaken) {
  ::setenv(kName, "first=1", 1);
  Take();
  ASSERT_NE(Variable(kName), nullptr);
  EXPECT_EQ(*Variable(kName), "first=1");  // only the first '=' ends the name

  ::setenv(kName, "second", 1);
  EXPECT_EQ(*Variable(kName), "first=1");
  Take();
  EXPECT_EQ(*Variable(kName), "second");

  ::setenv(kName, "", 1);
  Take();
  ASSERT_NE(Variable(kName), nullptr);
  EXPECT_EQ(*Variable(kName), "");

  ::unsetenv(kName);
  Take();
  EXPECT_EQ(Variable(kName), nullptr);
}

TEST(Environment, TheBrokersPasswordIsNeverCopied) {
  ::setenv("QVANE_MQTT_PASSWORD", "secret", 1);
  Take();
  EXPECT_EQ(Variable("QVANE_MQTT_PASSWORD"), nullptr);
  ::unsetenv("QVANE_MQTT_PASSWORD");
  Take();
}

}  // namespace
}  // namespace pc::environment
