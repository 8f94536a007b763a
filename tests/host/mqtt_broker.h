// A real MQTT broker for tests, started with a configuration of its own on
// 127.0.0.1 and a free port, and a subscriber that keeps what it gets.
#pragma once
#include <gtest/gtest.h>
#include <mosquitto.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback.h"

namespace qvtest {

// The broker's program, or "" when it is not installed.
inline std::string BrokerProgram() {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/usr/local/sbin";
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string candidate = path.substr(start, end - start) + "/mosquitto";
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Skips the test without a broker, but fails it under CI, where the set-up
// installs one.
#define QV_NEED_BROKER()                                                     \
  do {                                                                       \
    if (qvtest::BrokerProgram().empty()) {                                   \
      const char* ci = std::getenv("CI");                                    \
      if (ci && std::string(ci) == "true") FAIL() << "mosquitto is missing"; \
      GTEST_SKIP() << "mosquitto is not installed";                          \
    }                                                                        \
  } while (0)

inline bool Accepts(int port) {
  const int fd = testsupport::ConnectLoopback(port);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

inline int FreePort() {
  const testsupport::Bound bound = testsupport::BindLoopback(0);
  if (bound.fd >= 0) ::close(bound.fd);
  return bound.port;
}

// Keeps its sessions across a restart (persistence in its folder), so a
// subscriber misses nothing while it was down.
struct Broker {
  std::string folder;
  std::string settings;  // more configuration lines
  int port = 0;
  pid_t pid = -1;

  explicit Broker(std::string dir, std::string more = "")
      : folder(std::move(dir)), settings(std::move(more)) {}
  ~Broker() { Stop(); }
  Broker(const Broker&) = delete;
  Broker& operator=(const Broker&) = delete;

  std::string Url(const std::string& prefix = "") const {
    return "mqtt://127.0.0.1:" + std::to_string(port) + (prefix.empty() ? "" : "/" + prefix);
  }

  // Starts on a free port the first time, on the same port afterwards.
  bool Start() {
    Stop();
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (port == 0 || attempt > 0) port = FreePort();
      if (Launch()) return true;
    }
    return false;
  }

  // Ends it even when a test left it stopped (SIGSTOP) or it does not
  // answer SIGTERM: after 5 s it is killed.
  void Stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    int status = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= end) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
  }

 private:
  bool Launch() {
    const passwd* me = ::getpwuid(::getuid());
    std::ofstream(folder + "/broker.conf")
        << "listener " << port << " 127.0.0.1\n"
        << "persistence true\npersistence_location " << folder << "/\n"
        << "user " << (me ? me->pw_name : "root") << "\n"
        << "log_dest file " << folder << "/broker.log\n"
        << (settings.find("password_file") == std::string::npos ? "allow_anonymous true\n" : "")
        << settings;
    std::ofstream(folder + "/broker.log", std::ios::trunc);
    std::string program = BrokerProgram(), conf = folder + "/broker.conf";
    pid = ::fork();
    if (pid == 0) {
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(program.c_str(), program.c_str(), "-c", conf.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Ready once it says so: something else on the port would accept too.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream log(folder + "/broker.log");
      std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
      if (text.find(" running") != std::string::npos && Accepts(port)) return true;
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) break;  // the port was taken
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Stop();
    return false;
  }
};

struct Got {
  std::string topic, payload;
  bool retained = false;
};

// Subscribes to filter with QoS 1 and keeps every message. With an id its
// session outlives the connection (and a broker restart).
class Subscriber {
 public:
  Subscriber(int port, std::string filter, const char* id = nullptr) : filter_(std::move(filter)) {
    mosquitto_lib_init();
    mosq_ = mosquitto_new(id, id == nullptr, this);
    mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
    mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void* self, int rc) {
      auto* s = static_cast<Subscriber*>(self);
      if (rc == 0) {
        mosquitto_subscribe(m, nullptr, s->filter_.c_str(), 1);
        return;
      }
      std::lock_guard lock(s->mutex_);
      s->refused_ = true;
      s->changed_.notify_all();
    });
    mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* self, int, int, const int*) {
      auto* s = static_cast<Subscriber*>(self);
      std::lock_guard lock(s->mutex_);
      s->subscribed_ = true;
      s->changed_.notify_all();
    });
    mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* msg) {
      auto* s = static_cast<Subscriber*>(self);
      std::lock_guard lock(s->mutex_);
      s->got_.push_back({msg->topic,
                         std::string(static_cast<const char*>(msg->payload),
                                     static_cast<std::size_t>(msg->payloadlen)),
                         msg->retain});
      s->changed_.notify_all();
    });
    ok_ = mosquitto_connect(mosq_, "127.0.0.1", port, 60) == MOSQ_ERR_SUCCESS &&
          mosquitto_loop_start(mosq_) == MOSQ_ERR_SUCCESS;
    ok_ = ok_ && WaitFor([this](const std::vector<Got>&) { return subscribed_ || refused_; }) &&
          subscribed_;
  }
  ~Subscriber() {
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
  }
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;

  bool Ok() const { return ok_; }

  // Waits up to 10 s for what has arrived to satisfy done.
  bool WaitFor(const std::function<bool(const std::vector<Got>&)>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return done(got_); });
  }
  bool WaitForMessage(const std::string& topic, const std::string& payload) {
    return WaitFor([&](const std::vector<Got>& got) {
      for (const auto& g : got) {
        if (g.topic == topic && g.payload == payload) return true;
      }
      return false;
    });
  }
  std::vector<Got> All() {
    std::lock_guard lock(mutex_);
    return got_;
  }
  std::vector<std::string> Payloads(const std::string& topic) {
    std::vector<std::string> out;
    for (const auto& g : All()) {
      if (g.topic == topic) out.push_back(g.payload);
    }
    return out;
  }
  std::string Last(const std::string& topic) {
    auto p = Payloads(topic);
    return p.empty() ? "(none)" : p.back();
  }

 private:
  std::string filter_;
  mosquitto* mosq_ = nullptr;
  bool ok_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Got> got_;
  bool subscribed_ = false;
  bool refused_ = false;  // the broker refused the connection
};

}  // namespace qvtest
