#include "engine/event_channel.h"

namespace engine {
namespace {

class MessengerSink : public EventSink {
 public:
  MessengerSink(BinaryMessenger& messenger, std::string name, std::shared_ptr<bool> open)
      : messenger_(messenger), name_(std::move(name)), open_(std::move(open)) {}

  void success(const EncodableValue& event) override {
    if (*open_) messenger_.send(name_, StandardMethodCodec::encodeResult(MethodResult::success(event)));
  }
  void error(const std::string& code, const std::string& message, const EncodableValue& details) override {
    if (*open_)
      messenger_.send(name_, StandardMethodCodec::encodeResult(MethodResult::error(code, message, details)));
  }
  void endOfStream() override {
    if (!*open_) return;
    *open_ = false;
    messenger_.send(name_, {});
  }

 private:
  BinaryMessenger& messenger_;
  std::string name_;
  std::shared_ptr<bool> open_;
};

}  // namespace

EventChannel::EventChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

EventChannel::~EventChannel() = default;

void EventChannel::setStreamHandler(OnListen onListen, OnCancel onCancel) {
  auto open = std::make_shared<std::shared_ptr<bool>>();
  BinaryMessenger* messenger = &messenger_;
  const std::string name = name_;
  messenger_.setHandler(
      name_, [messenger, name, onListen, onCancel, open](base::Bytes message, BinaryReply reply) {
        auto call = StandardMethodCodec::decodeMethodCall(message);
        if (!call) {
          reply(StandardMethodCodec::encodeResult(MethodResult::error("malformed", "not a method call")));
          return;
        }
        if (call->method == "listen") {
          // A second listen replaces the first: the old sink falls silent.
          if (*open) **open = false;
          *open = std::make_shared<bool>(true);
          reply(StandardMethodCodec::encodeResult(MethodResult::success()));
          if (onListen) onListen(call->arguments, std::make_unique<MessengerSink>(*messenger, name, *open));
        } else if (call->method == "cancel") {
          if (*open) **open = false;
          reply(StandardMethodCodec::encodeResult(MethodResult::success()));
          if (onCancel) onCancel(call->arguments);
        } else {
          reply(std::nullopt);
        }
      });
}

base::Subscription EventChannel::receive(const EncodableValue& arguments,
                                         std::function<void(const EncodableValue&)> onEvent,
                                         std::function<void(const MethodResult&)> onError,
                                         std::function<void()> onDone) {
  auto active = std::make_shared<bool>(true);
  messenger_.setHandler(name_, [active, onEvent, onError, onDone](base::Bytes message, BinaryReply reply) {
    reply(std::nullopt);
    if (!*active) return;
    if (message.empty()) {
      *active = false;
      if (onDone) onDone();
      return;
    }
    auto result = StandardMethodCodec::decodeResult(message);
    if (!result) return;
    if (result->kind == MethodResult::Kind::success) {
      if (onEvent) onEvent(result->value);
    } else if (result->kind == MethodResult::Kind::error && onError) {
      onError(*result);
    }
  });
  messenger_.send(name_, StandardMethodCodec::encodeMethodCall({"listen", arguments}));
  BinaryMessenger* messenger = &messenger_;
  const std::string name = name_;
  return base::Subscription([active, messenger, name, arguments] {
    if (!*active) return;
    *active = false;
    messenger->setHandler(name, nullptr);
    messenger->send(name, StandardMethodCodec::encodeMethodCall({"cancel", arguments}));
  });
}

}  // namespace engine
