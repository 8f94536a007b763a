// Our own words for what the MQTT library and the broker answer: every
// library error and every reason code the broker may give.
#pragma once
#include <string>

namespace host::onair {

// A library error (MOSQ_ERR_...); error is errno for MOSQ_ERR_ERRNO.
std::string LibraryErrorText(int rc, int error);
// An MQTT 5 reason code of a refused connection or publish ("not
// authorised").
std::string ReasonText(int reason);
// errno's text, safe on any thread.
std::string ErrnoText(int error);

}  // namespace host::onair
