/*
 * Gives a client handle its user name, password and TLS settings before it connects. The password
 * comes from the first line of a file or, when no file is named, from the environment, and reaches
 * the library only together with a user name. The certificate check stands apart and touches no
 * client.
 */
#include "host/onair/mqtt_login.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "host/onair/mqtt_texts.h"

namespace host::onair {
namespace {

constexpr const char* kPasswordVariable = "QVANE_MQTT_PASSWORD";
constexpr std::size_t kMaxPasswordBytes = 4096;
constexpr std::size_t kMaxCaFileBytes = 4 * 1024 * 1024;
constexpr std::string_view kCertificateMark = "-----BEGIN CERTIFICATE-----";
constexpr const char* kSystemCertificates = "/etc/ssl/certs";

// The password from the environment, which is then wiped: its bytes in
// place (which /proc/PID/environ shows) and the variable.
std::string TakePasswordVariable(bool& have) {
  char* value = std::getenv(kPasswordVariable);  // NOLINT(concurrency-mt-unsafe): before threads
  have = value != nullptr;
  if (!value) return {};
  std::string password = value;
  // The name has 19 characters, so the entry starts 20 bytes before the value; for the value abc,
  // 23 bytes are wiped.
  char* entry = value - std::strlen(kPasswordVariable) - 1;  // NAME=value
  const std::size_t length = std::strlen(entry);
  ::unsetenv(kPasswordVariable);  // NOLINT(concurrency-mt-unsafe): before threads
  // Only after unsetenv, which finds the entry by its name: wiped first, the entry would no longer
  // match and would stay in the environment.
  std::memset(entry, 0, length);
  return password;
}

bool ReadPassword(const MqttLogin& o, std::string& password, bool& have, std::string& error) {
  have = false;
  if (o.passwordFile.empty()) {
    password = TakePasswordVariable(have);
    return true;
  }
  std::ifstream in(o.passwordFile, std::ios::binary);
  if (!in) {
    error = "cannot read the password file '" + o.passwordFile + "': " + ErrnoText(errno);
    return false;
  }
  // One byte more than allowed is asked for, so 4096 bytes pass and 4097 are too long; the limit
  // is on the whole file, not its first line.
  std::string text(kMaxPasswordBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxPasswordBytes) {
    error = "the password file '" + o.passwordFile + "' is too long";
    return false;
  }
  // Without a line break the whole text is taken. An empty first line still counts as a password,
  // an empty one.
  password = text.substr(0, text.find_first_of("\r\n"));  // the first line
  have = true;
  return true;
}

}  // namespace

bool CheckMqttCaFile(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read the CA file '" + file + "': " + ErrnoText(errno);
    return false;
  }
  // Only the first 4 MiB are searched, and only for the mark: the certificate itself is not parsed
  // here.
  std::string text(kMaxCaFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.find(kCertificateMark) == std::string::npos) {
    error = "the CA file '" + file + "' holds no certificate (PEM)";
    return false;
  }
  return true;
}

bool SetMqttLogin(mosquitto* mosq, const MqttLogin& o, std::string& error) {
  std::string password;
  bool havePassword = false;
  if (!ReadPassword(o, password, havePassword, error)) return false;
  // A null password sends the user name alone, which is not the same as an empty password.
  if (!o.user.empty() &&
      mosquitto_username_pw_set(mosq, o.user.c_str(), havePassword ? password.c_str() : nullptr) !=
          MOSQ_ERR_SUCCESS) {
    error = "the user name or password cannot be used";
    return false;
  }
  if (!o.tls) return true;
  // Without a CA file, the system's certificates (the library takes TLS
  // only with a file or a folder named).
  int rc = o.caFile.empty()
               ? mosquitto_tls_set(mosq, nullptr, kSystemCertificates, nullptr, nullptr, nullptr)
               : mosquitto_tls_set(mosq, o.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
  if (rc == MOSQ_ERR_SUCCESS && o.caFile.empty()) {
    rc = mosquitto_int_option(mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
  }
  if (rc != MOSQ_ERR_SUCCESS) {
    error = "cannot use the CA file '" + (o.caFile.empty() ? kSystemCertificates : o.caFile) +
            "' (" + LibraryErrorText(rc, errno) + ")";
    return false;
  }
  return true;
}

}  // namespace host::onair
