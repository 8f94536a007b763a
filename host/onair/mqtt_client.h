// The MQTT publisher's record, shared by the program's thread (mqtt.cpp),
// the connector's thread, which reaches the broker and waits out the
// pauses between tries (mqtt_connector.cpp), and the network thread, which
// runs each connection's session as a guest of its loop (mqtt_session.cpp):
// the overlay's, or one of its own without an overlay. The library is
// driven by one of the two at a time, handed over under the lock.
#pragma once
#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/onair/mqtt_socket.h"
#include "host/onair/mqtt_topics.h"
#include "host/onair/net_loop.h"

namespace host::onair {

using MqttClock = std::chrono::steady_clock;

// A message handed to the library and not yet acknowledged.
struct Unacked {
  int mid = 0;
  MqttClock::time_point sent;
  std::string topic;
  bool event = false;
};

// Bytes the library read without finishing a packet: the broker announced
// a larger one than it was allowed. Measured by the socket's own count.
struct ReadGuard {
  std::uint64_t taken = 0;
  std::uint64_t unfinished = 0;
  ReadWatch watch;  // cuts a read that goes on and on
};

// A connection's session, the network thread's own.
struct MqttSession {
  bool active = false;
  MqttClock::time_point connectBy, lastSend, due;
  bool troubled = false;    // a write failed: the connection is going
  bool quietLog = false;    // the library's log is off again
  bool waitSocket = false;  // the last sleep waited for the broker's answers
  ReadGuard guard;
  ReadWatch watch;  // the network thread's timer
  bool watching = false;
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
  int connectorWake = -1;              // eventfd: the end, or a session over
  std::shared_ptr<LoopWake> loopWake;  // the network thread's: work for the session
  MqttSession session;                 // the network thread's alone
  std::thread ownLoop;                 // the network thread when there is no overlay
  std::atomic<bool> ownLoopStop{false};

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
  // The session's hand-over: the network thread drives the library while
  // inSession; sessionOver with why the session ended (the library's code
  // and errno) once it gave it back.
  bool inSession = false;
  bool sessionOver = false;
  int sessionRc = 0, sessionErrno = 0;
  MqttClock::time_point connectBy;
  bool done = false;  // the connector's thread has ended
  std::thread client;

  ~Mqtt();
};

// Under the lock: the problems there are now, for the title ("" for none).
std::string MqttProblems(const Mqtt& m, MqttClock::time_point now);
// Shows MqttProblems in the title (or clears it), unless muted.
void ShowMqtt(Mqtt& m);
// Sets why the broker cannot be used ("" when it can) and shows it.
void TellMqtt(Mqtt& m, const std::string& connectionTrouble);
// Wakes the network thread for the session's work.
void WakeMqtt(const Mqtt& m);
// The connector's thread: connects, hands each connection to the network
// thread for its session, and reconnects with a growing pause, until the
// end has been delivered.
void RunMqttClient(Mqtt& m);
// The session as a guest of the network thread's loop.
LoopGuest MqttGuest(const std::shared_ptr<Mqtt>& m);
// The callbacks, the protocol and limits RunMqttClient needs, set before it
// starts; false when the library refuses them.
bool SetMqttCallbacks(Mqtt& m);
// The quality of service of everything published (the will's too).
int MqttQos();
// Under the lock: the broker has been given everything handed over.
bool MqttAllGiven(const Mqtt& m);
// Under the lock: what the broker is to be given now (mqtt_batch.cpp).
std::vector<Message> TakeMqttBatch(Mqtt& m, MqttClock::time_point now);
// Publishes the batch (the library writes to the socket itself); a message
// the library refused is not waited for. False when a write failed: the
// connection is going.
bool SendMqttBatch(Mqtt& m, const std::vector<Message>& batch, MqttClock::time_point now);
// Under the lock: another message may be handed to the library.
bool MqttRoom(const Mqtt& m);
// Keeps the library's error lines (while connecting) or stops.
void KeepLibraryErrors(Mqtt& m, bool keep);

// The protocol's figures the files share.
inline constexpr int kMqttKeepAliveSeconds = 15;
// Messages handed to the library and not yet acknowledged; beyond them the
// board waits (only its latest state goes) and events queue here.
inline constexpr int kMqttMaxInflight = 20;
// The largest packet the broker may send (told to it in the connect); what
// it sends is acknowledgements and instance ids.
inline constexpr std::uint32_t kMqttMaxPacket = 64 * 1024;
// The library itself takes any size the broker announces: bytes read
// beyond this without a whole packet end the connection.
inline constexpr std::uint64_t kMqttMaxUnfinished = 2 * std::uint64_t{kMqttMaxPacket};
// Nothing acknowledged for this long is trouble.
inline constexpr auto kMqttAckLimit = std::chrono::seconds(10);
// Why an attempt or a session ended, beside the library's codes.
inline constexpr int kMqttTimedOut = -1000;     // no CONNACK within the connect deadline
inline constexpr int kMqttOversize = -1001;     // the broker sent more than a packet may hold
inline constexpr int kMqttUnreachable = -1002;  // the broker did not answer (Mqtt::unreachable)
inline constexpr int kMqttEndedFirst = -1003;   // the end's deadline passed first

}  // namespace host::onair
