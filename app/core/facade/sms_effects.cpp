#include "app/core/facade/sms_effects.h"

namespace core {
namespace {

bool unreadIncomingText(const Message& m) {
  return !m.outgoing && !m.read;
}

}  // namespace

base::Task<void> SmsEffects::markRead(std::int64_t thread) {
  co_await sms_.markRead(thread);
}

base::Task<void> SmsEffects::deleteThread(std::int64_t thread) {
  std::vector<std::int64_t> threads = {thread};
  co_await sms_.deleteThreads(std::move(threads));
}

base::Task<std::optional<std::vector<std::string>>> SmsEffects::unreadIncoming(std::int64_t thread) {
  const std::vector<Message> newest = co_await sms_.messages(thread, kLooked);
  if (static_cast<std::int64_t>(newest.size()) == kLooked && unreadIncomingText(newest.back()))
    co_return std::nullopt;
  std::vector<std::string> bodies;
  for (const auto& m : newest)
    if (unreadIncomingText(m)) bodies.push_back(m.body);
  co_return bodies;
}

base::Task<bool> SmsEffects::codeWaiting(std::int64_t thread) {
  const std::vector<Message> newest = co_await sms_.messages(thread, kLooked);
  for (const auto& m : newest) {
    if (!unreadIncomingText(m)) continue;
    if (tests_.signInCode && tests_.signInCode(m.body)) co_return true;
    if (tests_.packMayHoldCode && tests_.packMayHoldCode(m.body)) co_return true;
  }
  co_return false;
}

}  // namespace core
