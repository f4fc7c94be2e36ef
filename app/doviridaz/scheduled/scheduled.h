#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/doviridaz/message/choice_store.h"
#include "app/doviridaz/scheduled/scheduled_message.h"
#include "base/clock.h"
#include "base/task.h"

namespace doviridaz {

// The messages waiting to be sent by this device, kept in the setting "scheduled_messages" and sent by a
// 15-second round once their time has come; three failed tries leave a message for the user.
class Scheduled : public core::Notifier {
 public:
  using Sender = std::function<base::Task<bool>(const ScheduledMessage&)>;

  // `sender` defaults to sendScheduled through the app's routes.
  explicit Scheduled(base::Clock& clock = base::Clock::current(), Sender sender = {});
  static Scheduled& instance();

  // Loads the list and starts sending; a second start does nothing.
  void start(ChoiceStore& settings);
  // Undoes start: stops sending, ends a send under way and lets go of the settings and the list read from
  // them; a start again reads its own.
  void stop();
  // Whether it was started: before that nothing added is kept or sent.
  bool running() const { return settings_ != nullptr; }
  ScheduledMessage add(const ScheduleTarget& target, const std::string& text, std::int64_t atMs);
  std::vector<ScheduledMessage> forConversation(const std::string& kind, const std::string& target) const;
  void cancel(const std::string& id);
  base::Task<bool> sendNow(const std::string& id);
  base::Task<void> sendDue();

  const std::vector<ScheduledMessage>& messages() const { return messages_; }

  static constexpr int kMostTries = 3;
  static constexpr const char* kRefused = "Couldn't reach them just now.";

 private:
  base::Task<bool> attempt(ScheduledMessage message);
  void keep();
  void watch();

  base::Clock* clock_;
  Sender sender_;
  ChoiceStore* settings_ = nullptr;
  std::vector<ScheduledMessage> messages_;
  base::Timer timer_;
  bool sending_ = false;
  int counter_ = 0;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz
