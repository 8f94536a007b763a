// The wall as its users run it, for tests: the program on a free port
// against a real broker, its pages read over HTTP, courts that publish as
// scoreboards do (in this process, or as processes of their own), and a
// TCP proxy that can stop forwarding.
#pragma once
#include <gtest/gtest.h>
#include <mosquitto.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/mqtt_broker.h"
#include "tests/support/loopback.h"

namespace walltest {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A program run in the background, its output in files of the folder.
struct Child {
  pid_t pid = -1;
  std::string out, err;  // file paths

  bool Start(const std::vector<std::string>& argv, const std::string& folder,
             const std::string& tag, const std::string& cwd = "") {
    out = folder + "/" + tag + ".out";
    err = folder + "/" + tag + ".err";
    std::fflush(stdout);
    pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
      int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = ::open("/dev/null", O_RDONLY);
      ::dup2(in, 0);
      ::dup2(o, 1);
      ::dup2(e, 2);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    return pid > 0;
  }
  // Waits for the program to end; its exit status, or -1.
  int Wait(std::chrono::milliseconds within = 10s) {
    if (pid <= 0) return -1;
    const auto end = Clock::now() + within;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() > end) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        pid = -1;
        return -1;
      }
      std::this_thread::sleep_for(5ms);
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Stop(int signal = SIGTERM) {
    if (pid > 0) ::kill(pid, signal);
    return Wait();
  }
  // Waits until the standard output holds text.
  bool Says(const std::string& text, std::chrono::milliseconds within = 10s) {
    const auto end = Clock::now() + within;
    while (Slurp(out).find(text) == std::string::npos) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// GET path from 127.0.0.1:port; the body, or "" (and status 0) when none came.
struct Reply {
  int status = 0;
  std::string headers, body;
};
inline Reply Get(int port, const std::string& path) {
  Reply r;
  const int fd = testsupport::ConnectLoopback(port);
  if (fd < 0) return r;
  const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string all;
  char buf[65536];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 5000) > 0) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const auto split = all.find("\r\n\r\n");
  if (all.rfind("HTTP/1.", 0) != 0 || split == std::string::npos) return r;
  r.status = std::atoi(all.c_str() + 9);
  r.headers = all.substr(0, split);
  r.body = all.substr(split + 4);
  return r;
}

// The wall on a free port; Start reads the port it says it serves on.
struct Wall {
  Child child;
  int port = 0;
  bool Start(const std::vector<std::string>& args, const std::string& folder,
             const std::string& tag = "wall") {
    std::vector<std::string> argv = {QV_WALL_BINARY, "--port=0"};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!child.Start(argv, folder, tag, folder) || !child.Says("/\n")) return false;
    std::smatch m;
    const std::string said = Slurp(child.out);
    if (!std::regex_search(said, m, std::regex("http://127\\.0\\.0\\.1:([0-9]+)/"))) return false;
    port = std::stoi(m[1].str());
    return true;
  }
  std::string Courts() { return Get(port, "/courts.json").body; }
  // The court's entry on the wall ("" when it is not there).
  std::string Court(const std::string& id) {
    const std::string all = Courts();
    const auto at = all.find("{\"id\":\"" + id + "\"");
    if (at == std::string::npos) return {};
    return all.substr(at, all.find('}', at) - at + 1);
  }
  // Waits until the court's entry holds every text; how long it took, or
  // nothing after the time given.
  std::optional<Clock::duration> Until(const std::string& id, const std::vector<std::string>& texts,
                                       Clock::duration within = 20s) {
    const auto start = Clock::now();
    for (;;) {
      const std::string c = Court(id);
      bool all = !c.empty();
      for (const auto& t : texts) all = all && c.find(t) != std::string::npos;
      if (all) return Clock::now() - start;
      if (Clock::now() - start > within) return std::nullopt;
      std::this_thread::sleep_for(5ms);
    }
  }
};

// A court in this process: a connection of its own, with the will
// "offline", publishing as the scoreboard does.
class Court {
 public:
  Court(int port, std::string prefix, std::string instance = "", const std::string& user = "",
        const std::string& password = "")
      : prefix_(std::move(prefix)), instance_(std::move(instance)) {
    mosquitto_lib_init();
    mosq_ = mosquitto_new(nullptr, true, this);
    if (!user.empty()) mosquitto_username_pw_set(mosq_, user.c_str(), password.c_str());
    mosquitto_publish_callback_set(
        mosq_, [](mosquitto*, void* self, int mid) { static_cast<Court*>(self)->acked_ = mid; });
    const std::string status = prefix_ + "/status";
    mosquitto_will_set(mosq_, status.c_str(), 7, "offline", 1, true);
    ok_ = mosquitto_connect(mosq_, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS &&
          mosquitto_loop_start(mosq_) == MOSQ_ERR_SUCCESS;
    Publish("status", "online");
    if (!instance_.empty()) Publish("instance", instance_);
  }
  // A clean end, as the scoreboard's: "offline", then the disconnection.
  ~Court() {
    int mid = 0;
    Publish("status", "offline", true, &mid);
    const auto end = Clock::now() + 2s;
    while (Pending(mid) && Clock::now() < end) std::this_thread::sleep_for(5ms);
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
    mosquitto_lib_cleanup();
  }
  bool Ok() const { return ok_; }
  void Publish(const std::string& topic, const std::string& payload, bool retain = true,
               int* mid = nullptr) {
    mosquitto_publish(mosq_, mid, (prefix_ + "/" + topic).c_str(), static_cast<int>(payload.size()),
                      payload.data(), 1, retain);
  }
  void Board(const std::string& home, const std::string& visitors, int h, int v,
             bool running = true, bool live = true) {
    Publish("board", "{\"live\":" + std::string(live ? "true" : "false") + ",\"home-name\":\"" +
                         home + "\",\"visitors-name\":\"" + visitors +
                         "\",\"home\":" + std::to_string(h) + ",\"visitors\":" + std::to_string(v) +
                         ",\"period\":1,\"clock\":\"10:00\",\"running\":" +
                         (running ? "true" : "false") + "}");
  }

 private:
  bool Pending(int mid) const { return acked_ < mid; }

  std::string prefix_, instance_;
  std::atomic<int> acked_{0};  // messages are acknowledged in order
  mosquitto* mosq_ = nullptr;
  bool ok_ = false;
};

// Forwards connections from its own port to another; Pause stops moving
// bytes either way (the connections stay open), Resume goes on.
class Proxy {
 public:
  explicit Proxy(int target) : target_(target) {
    const testsupport::Bound bound = testsupport::BindLoopback(16);
    listener_ = bound.fd;
    port_ = bound.port;
    thread_ = std::thread([this] { Loop(); });
  }
  ~Proxy() {
    stop_ = true;
    thread_.join();
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
    ::close(listener_);
  }
  int Port() const { return port_; }
  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }

 private:
  void Loop() {
    while (!stop_) {
      std::vector<pollfd> polls = {{listener_, POLLIN, 0}};
      if (!paused_) {
        for (int fd : fds_) {
          if (fd >= 0) polls.push_back({fd, POLLIN, 0});
        }
      }
      ::poll(polls.data(), polls.size(), 20);
      if (polls[0].revents & POLLIN) Accept();
      for (std::size_t i = 1; i < polls.size(); ++i) {
        if (!(polls[i].revents & (POLLIN | POLLHUP))) continue;
        const std::size_t at = static_cast<std::size_t>(
            std::find(fds_.begin(), fds_.end(), polls[i].fd) - fds_.begin());
        if (at >= fds_.size()) continue;  // closed with its pair just now
        const int other = fds_[at ^ 1];
        char buf[16384];
        const ssize_t n = ::read(polls[i].fd, buf, sizeof buf);
        if (n <= 0) {  // one side ended: so does the other
          ::close(polls[i].fd);
          ::close(other);
          fds_[at] = fds_[at ^ 1] = -1;
          continue;
        }
        (void)!::send(other, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL);
      }
    }
  }
  void Accept() {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    const int server = testsupport::ConnectLoopback(target_);
    if (server < 0) {
      ::close(client);
      return;
    }
    fds_.push_back(client);  // pairs: client at an even place, its server after it
    fds_.push_back(server);
  }

  int target_, listener_ = -1, port_ = 0;
  std::vector<int> fds_;
  std::atomic<bool> stop_{false}, paused_{false};
  std::thread thread_;
};

}  // namespace walltest
