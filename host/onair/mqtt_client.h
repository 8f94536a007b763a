// The MQTT publisher's record, shared by the program's thread (mqtt.cpp)
// and the client's one thread (mqtt_client.cpp), and that thread's entry.
#pragma once
#include <mosquitto.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/onair/mqtt_topics.h"

namespace host::onair {

using MqttClock = std::chrono::steady_clock;

struct Mqtt {
  // Set before the thread starts, read only afterwards.
  BrokerAddress broker;
  std::string where;  // "HOST:PORT" for messages
  bool discovery = false;
  mosquitto* mosq = nullptr;  // used by the client's thread alone
  bool libraryUp = false;
  int wakeFd = -1;  // eventfd: work or the end for the client's thread

  std::mutex mutex;  // guards what follows
  std::condition_variable ended;
  // From the program's thread.
  bool haveBoard = false;
  std::string json;
  std::vector<Message> fields;
  std::deque<std::string> events;
  std::uint64_t dropped = 0;
  bool stopping = false;
  MqttClock::time_point deadline;
  // The client takes work now (connected), and has not yet been woken for
  // it: a change wakes it once until it looks.
  bool listening = false;
  bool signalled = false;
  int programCpu = -1;  // where the program's thread last handed work over
  // From the library's callbacks.
  bool connected = false;
  std::uint64_t connections = 0;  // accepted so far
  int inflight = 0;
  std::string tlsError;  // the library's last error line
  std::string lastTrouble;
  // What the broker was given on the current connection.
  std::uint64_t sentConnection = 0;
  std::string sentJson;
  std::vector<Message> sentFields;
  bool offlineSent = false;
  bool done = false;  // the client's thread has ended
  std::thread client;

  ~Mqtt();
};

// Shown in the title while it lasts; the last one is told at the end.
void TellMqtt(Mqtt& m, const std::string& what);
// Wakes the client's thread.
void WakeMqtt(const Mqtt& m);
// The client's thread: connects, hands over the board and the events, and
// reconnects with a growing pause, until the end has been delivered.
void RunMqttClient(Mqtt& m);
// The callbacks and limits RunMqttClient needs, set before it starts.
void SetMqttCallbacks(Mqtt& m);
// The quality of service of everything published (the will's too).
int MqttQos();
// Under the lock: the broker has been given everything handed over.
bool MqttAllGiven(const Mqtt& m);

}  // namespace host::onair
