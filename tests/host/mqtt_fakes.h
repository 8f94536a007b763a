// What the MQTT tests need beside a real broker: a fake broker that says
// only what a test tells it to, and the program run as a child that stays
// until its standard input closes.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback.h"

extern char** environ;

namespace qvtest {

// Listens on 127.0.0.1 and a free port. Each connection that sends
// something (the program's own reachability check sends nothing) is handed
// to serve on the broker's thread; with no serve, connections are accepted
// and never answered.
class FakeBroker {
 public:
  using Serve = std::function<void(int fd, const std::atomic<bool>& stop)>;
  explicit FakeBroker(Serve serve, bool accept = true) : serve_(std::move(serve)) {
    const testsupport::Bound bound = testsupport::BindLoopback(16);
    listener_ = bound.fd;
    if (listener_ < 0) return;
    port = bound.port;
    if (accept) thread_ = std::thread([this] { Run(); });
  }
  ~FakeBroker() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  FakeBroker(const FakeBroker&) = delete;
  FakeBroker& operator=(const FakeBroker&) = delete;

  std::string Url(const std::string& prefix) const {
    return "mqtt://127.0.0.1:" + std::to_string(port) + "/" + prefix;
  }
  int port = 0;

  // Waits up to timeout for fd to have something to read.
  static bool WaitReadable(int fd, const std::atomic<bool>& stop,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!stop && std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      char first = 0;
      if (WaitReadable(fd, stop_) && ::recv(fd, &first, 1, MSG_PEEK) == 1 && serve_) {
        serve_(fd, stop_);
      }
      ::close(fd);
    }
  }

  Serve serve_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The program run with arguments and extra environment; its standard
// input is a pipe kept open until Finish, its output goes to files.
struct Child {
  pid_t pid = -1;
  int input = -1;
  int status = -1;

  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& out, const std::string& err) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> all(env);
    for (char** e = environ; *e; ++e) all.emplace_back(*e);
    for (auto& e : all) envp.push_back(e.data());
    envp.push_back(nullptr);
    int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    input = fds[1];
    return rc == 0;
  }
  void Send(const std::string& text) const {
    if (::write(input, text.data(), text.size()) < 0) ADD_FAILURE() << "cannot write to the child";
  }
  // Closes its input and waits for it; its exit status.
  int Finish() {
    if (input >= 0) ::close(input);
    input = -1;
    int raw = 0;
    if (pid > 0 && ::waitpid(pid, &raw, 0) == pid) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    pid = -1;
    return status;
  }
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      Finish();
    }
  }
};

// Address and thread sanitizers count shadow memory in the process's size.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QV_TEST_SHADOW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(QV_TEST_SHADOW)
inline constexpr bool kSanitizerShadow = true;
#else
inline constexpr bool kSanitizerShadow = false;
#endif

// The most this process has held in memory, in KB.
inline long PeakRssKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace qvtest
