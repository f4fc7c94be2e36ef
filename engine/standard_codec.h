#pragma once

#include <optional>
#include <string>

#include "base/bytes.h"
#include "engine/encodable_value.h"

namespace engine {

// The standard binary message codec of platform channels: one type byte, little-endian numbers, sizes in
// one byte below 254 (else 254 + two bytes, or 255 + four), and typed lists and doubles aligned to their
// element size from the start of the message.
class StandardMessageCodec {
 public:
  static base::Bytes encode(const EncodableValue& value);
  // nullopt for a malformed message or one with bytes left over.
  static std::optional<EncodableValue> decode(base::ByteView message);
};

struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

// The outcome of a method call: success with a value, an error with code, message and details, or "not
// implemented", which travels as an empty reply.
struct MethodResult {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  EncodableValue value;
  std::string errorCode;
  std::optional<std::string> errorMessage;
  EncodableValue errorDetails;

  static MethodResult success(EncodableValue v = {}) { return {Kind::success, std::move(v), {}, {}, {}}; }
  static MethodResult error(std::string code, std::optional<std::string> message = {},
                            EncodableValue details = {}) {
    return {Kind::error, {}, std::move(code), std::move(message), std::move(details)};
  }
  static MethodResult notImplemented() { return {}; }
};

// Method calls are the name then the arguments; replies are an envelope: 0 and the value, or 1 and code,
// message and details.
class StandardMethodCodec {
 public:
  static base::Bytes encodeMethodCall(const MethodCall& call);
  static std::optional<MethodCall> decodeMethodCall(base::ByteView message);
  static base::Bytes encodeResult(const MethodResult& result);
  static std::optional<MethodResult> decodeResult(base::ByteView reply);
};

}  // namespace engine
