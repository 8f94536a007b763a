// What the MQTT client asks of the network beside the library: whether the
// broker can be reached within a deadline (the library's own connect
// cannot be bounded), whether a port speaks TLS, and how much of its
// socket the library has read.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace host::onair {

struct Reach {
  bool ok = false;
  bool ended = false;  // wakeFd woke first: the end came
  bool timedOut = false;
  bool unknownHost = false;
  std::string problem;  // why not, otherwise
};
// Connects to HOST:PORT and closes again, giving up at `by` or when wakeFd
// is readable (the wake is left for the caller).
Reach ReachBroker(const std::string& host, int port, std::chrono::steady_clock::time_point by,
                  int wakeFd);
// HOST:PORT answers a TLS greeting as TLS does (within 2 s).
bool SpeaksTls(const std::string& host, int port);
// Bytes of the socket's stream the reader has taken so far; 0 when the
// system cannot say.
std::uint64_t BytesTaken(int fd);
// Keeps the socket's receive buffer small: the broker only answers.
void KeepReceiveSmall(int fd);
// Holds what is written back until the socket is uncorked, so that what
// goes out together leaves in as few packets as it fits.
void Cork(int fd, bool on);

// Watches the library's reads on the calling thread: a read that goes on
// while the peer keeps sending (the library takes any packet size it is
// announced) is cut short by shutting the socket once more than an
// allowance has arrived during it. A timer of the thread checks every
// millisecond while armed; without one, only what a read left is checked.
struct ReadWatch {
  bool ok = false;
  void* timer = nullptr;
};
void StartReadWatch(ReadWatch& watch);
void StopReadWatch(ReadWatch& watch);
void ArmRead(ReadWatch& watch, int fd, std::uint64_t allowance);
// Ends the watch of one read; true when it shut the socket.
bool DisarmRead(ReadWatch& watch);

}  // namespace host::onair
