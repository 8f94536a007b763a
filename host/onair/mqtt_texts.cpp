/*
 * Turns the numbers that the MQTT library and the broker answer with into short English phrases. A
 * broker's reason code is looked up in a table, a library error goes through a switch, and the one
 * library error that stands for a system failure is passed on to the errno text. A number without
 * a phrase still gives a text that holds the number.
 */
#include "host/onair/mqtt_texts.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <string>

#include "host/common/trouble.h"

namespace host::onair {
namespace {

struct Reason {
  int code;
  const char* text;
};
// Searched from the top, but the codes are distinct, so the order of the rows does not matter. The
// texts have no capital and no full stop, so that they fit inside a longer sentence.
constexpr Reason kReasons[] = {
    {MQTT_RC_UNSPECIFIED, "an unspecified error"},
    {MQTT_RC_MALFORMED_PACKET, "a malformed packet"},
    {MQTT_RC_PROTOCOL_ERROR, "a protocol error"},
    {MQTT_RC_IMPLEMENTATION_SPECIFIC, "the broker's own rule"},
    {MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION, "MQTT 5 not supported"},
    {MQTT_RC_CLIENTID_NOT_VALID, "client id not valid"},
    {MQTT_RC_BAD_USERNAME_OR_PASSWORD, "bad user name or password"},
    {MQTT_RC_NOT_AUTHORIZED, "not authorised"},
    {MQTT_RC_SERVER_UNAVAILABLE, "broker unavailable"},
    {MQTT_RC_SERVER_BUSY, "broker busy"},
    {MQTT_RC_BANNED, "banned"},
    {MQTT_RC_BAD_AUTHENTICATION_METHOD, "bad authentication method"},
    {MQTT_RC_TOPIC_NAME_INVALID, "topic name not valid"},
    {MQTT_RC_PACKET_ID_IN_USE, "packet id in use"},
    {MQTT_RC_PACKET_TOO_LARGE, "packet too large"},
    {MQTT_RC_QUOTA_EXCEEDED, "quota exceeded"},
    {MQTT_RC_PAYLOAD_FORMAT_INVALID, "payload format not valid"},
    {MQTT_RC_RETAIN_NOT_SUPPORTED, "retained messages not supported"},
    {MQTT_RC_QOS_NOT_SUPPORTED, "QoS 1 not supported"},
    {MQTT_RC_USE_ANOTHER_SERVER, "use another broker"},
    {MQTT_RC_SERVER_MOVED, "broker moved"},
    {MQTT_RC_CONNECTION_RATE_EXCEEDED, "connection rate exceeded"},
};

}  // namespace

std::string ErrnoText(int error) { return SystemError(error); }

// A code without a row falls through to the number: success, which is 0, has none and gives
// "reason code 0".
std::string ReasonText(int reason) {
  for (const auto& r : kReasons) {
    if (r.code == reason) return r.text;
  }
  return "reason code " + std::to_string(reason);
}

// error matters for MOSQ_ERR_ERRNO alone. A caller must save errno straight after the failing
// call, since later calls may overwrite it.
std::string LibraryErrorText(int rc, int error) {
  switch (rc) {
    case MOSQ_ERR_SUCCESS: return "no error";
    case MOSQ_ERR_NOMEM: return "out of memory";
    case MOSQ_ERR_PROTOCOL: return "the broker broke the protocol";
    case MOSQ_ERR_INVAL: return "a value the client cannot use";
    case MOSQ_ERR_NO_CONN: return "not connected";
    case MOSQ_ERR_CONN_REFUSED: return "the connection was refused";
    case MOSQ_ERR_NOT_FOUND: return "not found";
    case MOSQ_ERR_CONN_LOST: return "the connection was lost";
    case MOSQ_ERR_TLS: return "TLS failed";
    case MOSQ_ERR_PAYLOAD_SIZE: return "a message too large";
    case MOSQ_ERR_NOT_SUPPORTED: return "not supported";
    case MOSQ_ERR_AUTH: return "the login was refused";
    case MOSQ_ERR_ACL_DENIED: return "not allowed";
    case MOSQ_ERR_ERRNO: return ErrnoText(error);
    // Shares its words with MOSQ_ERR_LOOKUP below, so the text cannot tell the two apart.
    case MOSQ_ERR_EAI: return "the host name cannot be looked up";
    case MOSQ_ERR_PROXY: return "the proxy failed";
    case MOSQ_ERR_MALFORMED_UTF8: return "text that is not UTF-8";
    case MOSQ_ERR_KEEPALIVE: return "the broker stopped answering";
    case MOSQ_ERR_LOOKUP: return "the host name cannot be looked up";
    case MOSQ_ERR_MALFORMED_PACKET: return "the broker sent a malformed packet";
    case MOSQ_ERR_DUPLICATE_PROPERTY: return "the broker sent a property twice";
    case MOSQ_ERR_TLS_HANDSHAKE: return "the TLS handshake failed";
    case MOSQ_ERR_QOS_NOT_SUPPORTED: return "QoS 1 not supported by the broker";
    case MOSQ_ERR_OVERSIZE_PACKET: return "a message larger than the broker takes";
    case MOSQ_ERR_OCSP: return "the certificate's revocation check failed";
    case MOSQ_ERR_TIMEOUT: return "no answer in time";
    case MOSQ_ERR_RETAIN_NOT_SUPPORTED: return "retained messages not supported by the broker";
    case MOSQ_ERR_TOPIC_ALIAS_INVALID: return "a topic alias not valid";
    case MOSQ_ERR_ADMINISTRATIVE_ACTION: return "the broker's administrator ended the connection";
    case MOSQ_ERR_ALREADY_EXISTS: return "already there";
    // Takes the library's negative codes too: MOSQ_ERR_AUTH_CONTINUE, which is -4, gives "client
    // error -4".
    default: return "client error " + std::to_string(rc);
  }
}

}  // namespace host::onair
