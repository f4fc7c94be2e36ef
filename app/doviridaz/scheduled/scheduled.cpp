#include "app/doviridaz/scheduled/scheduled.h"

#include <algorithm>

#include "app/doviridaz/scheduled/send_scheduled.h"

namespace doviridaz {
namespace {

constexpr char kKey[] = "scheduled_messages";
constexpr base::Millis kRound{15000};

}  // namespace

Scheduled::Scheduled(base::Clock& clock, Sender sender) : clock_(&clock), sender_(std::move(sender)) {
  if (!sender_) {
    sender_ = [](const ScheduledMessage& message) { return sendScheduled(message, coreScheduledRoutes()); };
  }
}

Scheduled& Scheduled::instance() {
  static Scheduled shared;
  return shared;
}

void Scheduled::start(ChoiceStore& settings) {
  if (settings_ != nullptr) {
    return;
  }
  settings_ = &settings;
  messages_ = ScheduledMessage::listFromText(settings.choice(kKey, "[]"));
  notifyListeners();
  watch();
  sendDue();
}

void Scheduled::stop() {
  if (settings_ == nullptr) {
    return;
  }
  lifetime_.renew();
  timer_.cancel();
  sending_ = false;
  settings_ = nullptr;
  messages_.clear();
  notifyListeners();
}

ScheduledMessage Scheduled::add(const ScheduleTarget& target, const std::string& text, std::int64_t atMs) {
  ScheduledMessage message;
  message.id = std::to_string(clock_->epochMs() * 1000) + "-" + std::to_string(counter_++);
  message.kind = target.kind;
  message.target = target.target;
  message.where = target.where;
  message.text = text;
  message.at = atMs;
  messages_.push_back(message);
  keep();
  return message;
}

std::vector<ScheduledMessage> Scheduled::forConversation(const std::string& kind,
                                                         const std::string& target) const {
  std::vector<ScheduledMessage> found;
  for (const auto& message : messages_) {
    if (message.kind == kind && message.target == target) {
      found.push_back(message);
    }
  }
  return found;
}

void Scheduled::cancel(const std::string& id) {
  std::erase_if(messages_, [&](const ScheduledMessage& message) { return message.id == id; });
  keep();
}

base::Task<bool> Scheduled::sendNow(const std::string& id) {
  co_await base::boundTo(lifetime_);
  const auto found =
      std::find_if(messages_.begin(), messages_.end(), [&](const auto& m) { return m.id == id; });
  if (found == messages_.end()) {
    co_return false;
  }
  co_return co_await attempt(found->copyWith(0));
}

base::Task<void> Scheduled::sendDue() {
  co_await base::boundTo(lifetime_);
  if (sending_) {
    co_return;
  }
  sending_ = true;
  const std::int64_t now = clock_->epochMs();
  std::vector<ScheduledMessage> due;
  for (const auto& message : messages_) {
    if (message.at <= now && message.tries < kMostTries) {
      due.push_back(message);
    }
  }
  try {
    for (auto& message : due) {
      co_await attempt(std::move(message));
    }
  } catch (...) {
    sending_ = false;
    throw;
  }
  sending_ = false;
}

base::Task<bool> Scheduled::attempt(ScheduledMessage message) {
  co_await base::boundTo(lifetime_);
  bool sent = false;
  std::optional<std::string> problem;
  try {
    sent = co_await sender_(message);
    if (!sent) {
      problem = kRefused;
    }
  } catch (const std::exception& error) {
    problem = error.what();
  }
  const auto found =
      std::find_if(messages_.begin(), messages_.end(), [&](const auto& m) { return m.id == message.id; });
  if (found == messages_.end()) {
    co_return sent;  // cancelled while it was out
  }
  if (sent) {
    messages_.erase(found);
  } else {
    *found = message.copyWith(message.tries + 1, problem);
  }
  keep();
  co_return sent;
}

void Scheduled::keep() {
  std::stable_sort(messages_.begin(), messages_.end(),
                   [](const auto& a, const auto& b) { return a.at < b.at; });
  if (settings_ != nullptr) {
    settings_->set(kKey, ScheduledMessage::listToText(messages_));
  }
  watch();
  notifyListeners();
}

void Scheduled::watch() {
  if (settings_ == nullptr || messages_.empty()) {
    timer_.cancel();
    return;
  }
  if (!timer_.isActive()) {
    timer_ = base::Timer::periodic(
        kRound, [this] { sendDue(); }, *clock_);
  }
}

}  // namespace doviridaz
