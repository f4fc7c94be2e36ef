#pragma once

// What the chat settings page asks of the people services: the username friend or blocked person a
// conversation names, whether this device knows its own identity, and the end-to-end friendship calls.
// `absent` knows nobody and has no friendship service, so the page shows no friend, safety number or block
// rows; `ServiceChatPeople` answers from the people service and, once given, the friends service.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/state/notifier.h"
#include "app/people/service/people_service.h"
#include "base/task.h"

namespace doviridaz {

class Friends;

class ChatPeople {
 public:
  virtual ~ChatPeople() = default;
  // The accepted friend, or the blocked person, with the username an "@" address names.
  virtual std::optional<people::Buddy> standingFor(std::string_view address) const = 0;
  virtual std::optional<people::Buddy> blockedFor(std::string_view address) const = 0;
  // Whether this account's id and key are known here; safety numbers need them.
  virtual bool knowsOwnIdentity() const = 0;
  // End-to-end friendship by address. The calls fail (`zelko::Failure`) when the service refuses.
  virtual bool friendsAvailable() const = 0;
  virtual base::Task<void> addFriend(std::string address) = 0;
  virtual base::Task<void> acceptFriend(std::string address) = 0;
  virtual base::Task<void> removeFriend(std::string address) = 0;
  [[nodiscard]] virtual core::Notifier::Listening listen(std::function<void()> changed) = 0;

  static ChatPeople& absent();
  // The app's: the one the start-up put in place, else the people service's own without friendship calls.
  static ChatPeople& current();
  static void install(std::shared_ptr<ChatPeople> people);
};

class ServiceChatPeople : public ChatPeople {
 public:
  // Without a service, the app's people service of the moment.
  explicit ServiceChatPeople(people::PeopleService* service = nullptr, Friends* friends = nullptr)
      : service_(service), friends_(friends) {}
  std::optional<people::Buddy> standingFor(std::string_view address) const override;
  std::optional<people::Buddy> blockedFor(std::string_view address) const override;
  bool knowsOwnIdentity() const override { return service().available(); }
  bool friendsAvailable() const override;
  base::Task<void> addFriend(std::string address) override;
  base::Task<void> acceptFriend(std::string address) override;
  base::Task<void> removeFriend(std::string address) override;
  core::Notifier::Listening listen(std::function<void()> changed) override {
    return service().listen(std::move(changed));
  }

 private:
  Friends& friends() const;
  people::PeopleService& service() const { return service_ ? *service_ : people::PeopleService::instance(); }
  people::PeopleService* service_;
  Friends* friends_;
};

// The username an "@" address names, lower case; empty for any other address.
std::string usernameOf(std::string_view address);

}  // namespace doviridaz
