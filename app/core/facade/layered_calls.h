#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/facade/sms_calls.h"

namespace core {

// A backend that answers the calls it owns and leaves every other call, arguments unchanged, to the backend
// below it. "Not mine" is its own answer, distinct from an absent (null) one.
class LayeredCalls : public SmsCalls {
 public:
  explicit LayeredCalls(std::shared_ptr<SmsCalls> below);

  base::Task<Json> invokeMethod(std::string method, Json arguments) final;
  CallsKind kind() const override { return below_->kind(); }
  bool offers(std::string_view capability) const override { return below_->offers(capability); }

 protected:
  static std::optional<Json> notMine() { return std::nullopt; }
  // The answer to a call this layer owns, or notMine().
  virtual base::Task<std::optional<Json>> answerOwn(std::string method, Json arguments) = 0;
  SmsCalls& below() const { return *below_; }

 private:
  std::shared_ptr<SmsCalls> below_;
};

}  // namespace core
