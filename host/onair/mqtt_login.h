// How a client of the broker logs in, the same for the publisher and the
// wall's subscriber: the user, the password from its file (the first line)
// or from QVANE_MQTT_PASSWORD, wiped from the environment once read, and
// TLS with the CA file given or the system's certificates.
#pragma once
#include <mosquitto.h>

#include <string>

namespace host::onair {

struct MqttLogin {
  std::string user, passwordFile, caFile;
  bool tls = false;
};

// A CA file the TLS layer can take: readable, with a certificate in it.
bool CheckMqttCaFile(const std::string& file, std::string& error);
// Sets the login and TLS on mosq (before any thread starts: the password's
// variable is taken from the environment). False with a message.
bool SetMqttLogin(mosquitto* mosq, const MqttLogin& login, std::string& error);

}  // namespace host::onair
