#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/stream.h"
#include "engine/binary_messenger.h"
#include "engine/standard_codec.h"

namespace engine {

// Where the providing side of an event channel puts its events.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void success(const EncodableValue& event) = 0;
  virtual void error(const std::string& code, const std::string& message,
                     const EncodableValue& details = {}) = 0;
  virtual void endOfStream() = 0;
};

// A named stream of events over the standard method codec: the listening side sends "listen" and "cancel"
// calls; the providing side answers with success envelopes for events, error envelopes for errors and an
// empty message at the end.
class EventChannel {
 public:
  using OnListen = std::function<void(const EncodableValue& arguments, std::unique_ptr<EventSink> sink)>;
  using OnCancel = std::function<void(const EncodableValue& arguments)>;

  EventChannel(BinaryMessenger& messenger, std::string name);
  ~EventChannel();
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

  // Providing side.
  void setStreamHandler(OnListen onListen, OnCancel onCancel = {});

  // Listening side: events until the subscription is dropped (which sends "cancel") or the stream ends.
  [[nodiscard]] base::Subscription receive(const EncodableValue& arguments,
                                           std::function<void(const EncodableValue&)> onEvent,
                                           std::function<void(const MethodResult&)> onError = {},
                                           std::function<void()> onDone = {});

 private:
  BinaryMessenger& messenger_;
  std::string name_;
};

}  // namespace engine
