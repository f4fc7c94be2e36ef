#pragma once

#include <functional>
#include <string>

#include "base/task.h"
#include "engine/binary_messenger.h"
#include "engine/standard_codec.h"

namespace engine {

// A named channel of method calls with the standard method codec.
class MethodChannel {
 public:
  using Respond = std::function<void(MethodResult)>;
  using Handler = std::function<void(const MethodCall& call, Respond respond)>;

  MethodChannel(BinaryMessenger& messenger, std::string name);
  ~MethodChannel();
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;

  const std::string& name() const { return name_; }

  // Calls on this channel go to `handler`; an empty handler removes it (callers then get "not implemented").
  // A message that is not a method call is answered with the error "malformed".
  void setMethodCallHandler(Handler handler);

  // Sends a call; `onResult` (optional) gets the decoded reply. A missing handler on the other side, or a
  // reply that does not decode, comes back as "not implemented" and as an "invalid reply" error.
  void invokeMethod(const std::string& method, EncodableValue arguments = {}, Respond onResult = {});
  base::Task<MethodResult> invoke(const std::string& method, EncodableValue arguments = {});

 private:
  BinaryMessenger& messenger_;
  std::string name_;
};

}  // namespace engine
