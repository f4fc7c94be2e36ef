#include "engine/method_channel.h"

namespace engine {

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

MethodChannel::~MethodChannel() = default;

void MethodChannel::setMethodCallHandler(Handler handler) {
  if (!handler) {
    messenger_.setHandler(name_, nullptr);
    return;
  }
  messenger_.setHandler(name_, [handler = std::move(handler)](base::Bytes message, BinaryReply reply) {
    auto call = StandardMethodCodec::decodeMethodCall(message);
    if (!call) {
      reply(StandardMethodCodec::encodeResult(MethodResult::error("malformed", "not a method call")));
      return;
    }
    handler(*call, [reply](MethodResult result) { reply(StandardMethodCodec::encodeResult(result)); });
  });
}

void MethodChannel::invokeMethod(const std::string& method, EncodableValue arguments, Respond onResult) {
  BinaryReply reply;
  if (onResult) {
    reply = [onResult = std::move(onResult)](std::optional<base::Bytes> bytes) {
      if (!bytes) {
        onResult(MethodResult::notImplemented());
        return;
      }
      auto result = StandardMethodCodec::decodeResult(*bytes);
      onResult(result ? std::move(*result)
                      : MethodResult::error("invalid reply", "the reply could not be read"));
    };
  }
  messenger_.send(name_, StandardMethodCodec::encodeMethodCall({method, std::move(arguments)}),
                  std::move(reply));
}

base::Task<MethodResult> MethodChannel::invoke(const std::string& method, EncodableValue arguments) {
  base::Completer<MethodResult> completer;
  invokeMethod(method, std::move(arguments),
               [completer](MethodResult r) mutable { completer.complete(std::move(r)); });
  return completer.task();
}

}  // namespace engine
