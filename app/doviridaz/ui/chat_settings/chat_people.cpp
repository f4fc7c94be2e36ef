#include "app/doviridaz/ui/chat_settings/chat_people.h"

#include "app/doviridaz/friends/friends.h"
#include "base/failure.h"
#include "base/text.h"

namespace doviridaz {

namespace {

constexpr const char* kNoFriends = "Friends are not available on this device.";

class NoPeople : public ChatPeople, private core::Notifier {
 public:
  std::optional<people::Buddy> standingFor(std::string_view) const override { return std::nullopt; }
  std::optional<people::Buddy> blockedFor(std::string_view) const override { return std::nullopt; }
  bool knowsOwnIdentity() const override { return false; }
  bool friendsAvailable() const override { return false; }
  base::Task<void> addFriend(std::string) override { throw zelko::Failure(kNoFriends); }
  base::Task<void> acceptFriend(std::string) override { throw zelko::Failure(kNoFriends); }
  base::Task<void> removeFriend(std::string) override { throw zelko::Failure(kNoFriends); }
  core::Notifier::Listening listen(std::function<void()> changed) override {
    return Notifier::listen(std::move(changed));
  }
};

std::optional<people::Buddy> byUsername(const std::vector<people::Buddy>& list, std::string_view address) {
  const auto wanted = usernameOf(address);
  if (wanted.empty()) return std::nullopt;
  for (const auto& b : list)
    if (base::asciiLower(b.username) == wanted) return b;
  return std::nullopt;
}

}  // namespace

std::string usernameOf(std::string_view address) {
  const auto tidy = base::trimmed(address);
  if (!tidy.starts_with("@")) return {};
  return base::asciiLower(tidy.substr(1));
}

namespace {
std::shared_ptr<ChatPeople>& installed() {
  static std::shared_ptr<ChatPeople> people;
  return people;
}
}  // namespace

ChatPeople& ChatPeople::current() {
  if (auto& people = installed()) return *people;
  static ServiceChatPeople fallback;
  return fallback;
}

void ChatPeople::install(std::shared_ptr<ChatPeople> people) {
  installed() = std::move(people);
}

ChatPeople& ChatPeople::absent() {
  static NoPeople none;
  return none;
}

std::optional<people::Buddy> ServiceChatPeople::standingFor(std::string_view address) const {
  return byUsername(service().friends(), address);
}

std::optional<people::Buddy> ServiceChatPeople::blockedFor(std::string_view address) const {
  return byUsername(service().blocked(), address);
}

bool ServiceChatPeople::friendsAvailable() const {
  return friends_ && friends_->available();
}

Friends& ServiceChatPeople::friends() const {
  if (!friends_) throw zelko::Failure(kNoFriends);
  return *friends_;
}

base::Task<void> ServiceChatPeople::addFriend(std::string address) {
  return friends().add(std::move(address));
}

base::Task<void> ServiceChatPeople::acceptFriend(std::string address) {
  return friends().accept(std::move(address));
}

base::Task<void> ServiceChatPeople::removeFriend(std::string address) {
  return friends().remove(std::move(address));
}

}  // namespace doviridaz
