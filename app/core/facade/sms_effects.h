#pragma once

// What plugin hosts may do to phone texts: mark a thread read, delete it, read its unread incoming texts,
// and ask whether a sign-in code waits in it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/sms.h"

namespace core {

class SmsEffects {
 public:
  // Whether a text holds a sign-in code: the built-in codes plugin, then the plugin packs' test. Until the
  // plugins are there, no text holds one.
  struct CodeTests {
    std::function<bool(const std::string&)> signInCode;
    std::function<bool(const std::string&)> packMayHoldCode;
  };
  static constexpr std::int64_t kLooked = 20;

  explicit SmsEffects(Sms& sms, CodeTests tests = {}) : sms_(sms), tests_(std::move(tests)) {}

  base::Task<void> markRead(std::int64_t thread);
  base::Task<void> deleteThread(std::int64_t thread);
  // The bodies of the unread incoming texts among the newest twenty, newest first; none when the oldest of
  // twenty is one too, since more may lie beyond.
  base::Task<std::optional<std::vector<std::string>>> unreadIncoming(std::int64_t thread);
  base::Task<bool> codeWaiting(std::int64_t thread);

 private:
  Sms& sms_;
  CodeTests tests_;
};

}  // namespace core
