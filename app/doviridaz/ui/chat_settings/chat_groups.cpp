#include "app/doviridaz/ui/chat_settings/chat_groups.h"

#include "app/doviridaz/groups/groups.h"
#include "base/failure.h"

namespace doviridaz {

namespace {

constexpr const char* kNotIn = "Not in that group";

class NoGroups : public ChatGroups, private core::Notifier {
 public:
  std::optional<Group> ofThread(std::int64_t) const override { return std::nullopt; }
  base::Task<void> rename(std::string, std::string) override { throw zelko::Failure(kNotIn); }
  base::Task<void> add(std::string, std::string) override { throw zelko::Failure(kNotIn); }
  base::Task<void> remove(std::string, std::string) override { throw zelko::Failure(kNotIn); }
  base::Task<void> setAdmin(std::string, std::string, bool) override { throw zelko::Failure(kNotIn); }
  base::Task<void> leave(std::string) override { throw zelko::Failure(kNotIn); }
  std::vector<FriendChoice> friends() const override { return {}; }
  core::Notifier::Listening listen(std::function<void()> changed) override {
    return Notifier::listen(std::move(changed));
  }
};

}  // namespace

ChatGroups& ChatGroups::absent() {
  static NoGroups none;
  return none;
}

std::optional<Group> GroupsChatGroups::ofThread(std::int64_t thread) const {
  return groups_.ofThread(thread);
}

base::Task<void> GroupsChatGroups::rename(std::string id, std::string name) {
  return groups_.rename(std::move(id), std::move(name));
}

base::Task<void> GroupsChatGroups::add(std::string id, std::string address) {
  return groups_.add(std::move(id), std::move(address));
}

base::Task<void> GroupsChatGroups::remove(std::string id, std::string memberId) {
  return groups_.remove(std::move(id), std::move(memberId));
}

base::Task<void> GroupsChatGroups::setAdmin(std::string id, std::string memberId, bool admin) {
  return groups_.setAdmin(std::move(id), std::move(memberId), admin);
}

base::Task<void> GroupsChatGroups::leave(std::string id) {
  return groups_.leave(std::move(id));
}

core::Notifier::Listening GroupsChatGroups::listen(std::function<void()> changed) {
  return groups_.listen(std::move(changed));
}

}  // namespace doviridaz
