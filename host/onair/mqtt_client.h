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

// A message handed to the library and not yet acknowledged.
struct Unacked {
  int mid = 0;
  MqttClock::time_point sent;
  std::string topic;
  bool event = false;
};

struct Mqtt {
  // Set before the thread starts, read only afterwards.
  BrokerAddress broker;
  std::string where;  // "HOST:PORT" for messages
  bool discovery = false;
  std::string version;  // the program's, for discovery
  MqttClock::duration connectTimeout{};
  std::string instanceId;     // 32 hex digits, new every run
  mosquitto* mosq = nullptr;  // used by the client's thread alone
  // The client's thread alone: packets the library finished reading (the
  // read guard's evidence that the broker's packets end), its last error
  // line while connecting, why the broker could not be reached.
  std::uint64_t packetsRead = 0;
  std::string libraryError;
  std::string unreachable;
  bool connectRefused = false;  // this attempt's CONNACK refused: told with its reason
  bool libraryUp = false;
  int wakeFd = -1;  // eventfd: work or the end for the client's thread

  // Orders what is told (the title, the end's lines): the end mutes the
  // client under it. Taken before mutex, never by the program's thread.
  std::mutex tellMutex;
  std::mutex mutex;  // guards what follows
  std::condition_variable ended;
  // From the program's thread.
  bool haveBoard = false;
  std::string json;
  std::vector<Message> fields;
  std::deque<std::string> events;
  std::uint64_t dropped = 0;       // not yet told to the broker
  std::uint64_t droppedTotal = 0;  // over the run
  bool stopping = false;
  MqttClock::time_point deadline;
  bool muted = false;  // the end has been told: nothing more is reported
  // The client takes work now (connected), and has not yet been woken for
  // it: a change wakes it once until it looks.
  bool listening = false;
  bool signalled = false;
  // From the library's callbacks.
  bool connected = false;
  std::uint64_t connections = 0;  // accepted so far
  int inflight = 0;               // taken for the library and not yet acknowledged
  std::deque<Unacked> unacked;
  std::string connectionTrouble;  // why the broker cannot be used now
  std::uint64_t refused = 0;      // messages the broker refused
  std::uint64_t refusedEvents = 0;
  std::string refusedWhy;               // the first refusal: reason and topic
  bool unconfirmed = false;             // nothing acknowledged for a while
  MqttClock::time_point conflictUntil;  // another program on the prefix
  std::uint64_t conflicts = 0;          // its ids seen
  std::string shown;                    // the problem as the title has it
  // What the broker was given on the current connection.
  std::uint64_t sentConnection = 0;
  std::string sentJson;
  std::vector<Message> sentFields;
  MqttClock::time_point nextInstance;
  bool offlineSent = false;
  bool done = false;  // the client's thread has ended
  std::thread client;

  ~Mqtt();
};

// Under the lock: the problems there are now, for the title ("" for none).
std::string MqttProblems(const Mqtt& m, MqttClock::time_point now);
// Shows MqttProblems in the title (or clears it), unless muted.
void ShowMqtt(Mqtt& m);
// Sets why the broker cannot be used ("" when it can) and shows it.
void TellMqtt(Mqtt& m, const std::string& connectionTrouble);
// Wakes the client's thread.
void WakeMqtt(const Mqtt& m);
// The client's thread: connects, hands over the board and the events, and
// reconnects with a growing pause, until the end has been delivered.
void RunMqttClient(Mqtt& m);
// The callbacks, the protocol and limits RunMqttClient needs, set before it
// starts; false when the library refuses them.
bool SetMqttCallbacks(Mqtt& m);
// The quality of service of everything published (the will's too).
int MqttQos();
// Under the lock: the broker has been given everything handed over.
bool MqttAllGiven(const Mqtt& m);

}  // namespace host::onair
