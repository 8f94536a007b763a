// The wall's client of the broker: subscribes to every court's board,
// status, instance id and events under the prefix, on the library's own thread,
// and reconnects by itself. Each message is handed to a callback on that
// thread.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "wall/options.h"

namespace wall {

enum class Topic : unsigned char { kBoard, kStatus, kInstance, kEvent };

struct Message {
  std::string_view court;  // the prefix's level
  Topic topic;
  std::string_view payload;
  bool retained;
};

struct SubscriberEvents {
  std::function<void(const Message&)> message;
  // The connection came or went: connected, or why not (one line).
  std::function<void(bool connected, const std::string& why)> connection;
};

struct Subscriber;
struct SubscriberHandle {
  std::unique_ptr<Subscriber> subscriber;
  SubscriberHandle();
  SubscriberHandle(SubscriberHandle&&) noexcept;
  SubscriberHandle& operator=(SubscriberHandle&&) noexcept;
  ~SubscriberHandle();  // disconnects and stops the thread
};

// Sets up the client and starts connecting (a broker that is away is
// waited for). False with a message when the options cannot be used (a
// password file that cannot be read, a CA file the library refuses).
bool StartSubscriber(SubscriberHandle& handle, const Options& options, SubscriberEvents events,
                     std::string& error);

// The court and topic of a topic name under prefix; false for anything else.
bool SplitTopic(std::string_view prefix, std::string_view topic, std::string_view& court,
                Topic& kind);

}  // namespace wall
