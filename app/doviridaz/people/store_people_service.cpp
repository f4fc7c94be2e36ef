#include "app/doviridaz/people/store_people_service.h"

#include "app/doviridaz/friends/safety_number.h"
#include "base/failure.h"

namespace doviridaz {

StorePeopleService::StorePeopleService(Buddies& buddies, std::shared_ptr<FriendRequestsPort> port)
    : buddies_(buddies), port_(port), requests_(buddies, port) {
  listening_ = buddies_.listen([this] { changed(); });
}

people::Buddy StorePeopleService::shown(const Buddy& person) {
  return {person.id, person.username, person.name, person.bio, person.state, person.check, person.key};
}

std::vector<people::Buddy> StorePeopleService::shown(const std::vector<Buddy>& list) {
  std::vector<people::Buddy> out;
  out.reserve(list.size());
  for (const auto& b : list)
    out.push_back(shown(b));
  return out;
}

Buddy StorePeopleService::stored(const people::Buddy& buddy) const {
  auto person = buddies_.byId(buddy.id);
  if (!person) throw zelko::Failure("@" + buddy.username + " is no longer in your people list.");
  return *person;
}

std::optional<std::string> StorePeopleService::ownUsername() const {
  auto me = port_->me();
  return me ? me->username : std::nullopt;
}

std::optional<std::string> StorePeopleService::ownAccountId() const {
  auto me = port_->me();
  if (!me || me->id.empty()) return std::nullopt;
  return me->id;
}

bool StorePeopleService::unreached(const people::Buddy& buddy) const {
  auto person = buddies_.byId(buddy.id);
  return person && buddies_.unreached(*person);
}

std::string StorePeopleService::unreachedWhy(const people::Buddy& buddy) const {
  auto person = buddies_.byId(buddy.id);
  if (!person) return {};
  return buddies_.unreachedWhy(*person).value_or("");
}

std::optional<std::string> StorePeopleService::safetyNumber(const people::Buddy& buddy) const {
  auto me = port_->me();
  if (!me) return std::nullopt;
  return SafetyNumber::of(me->id, me->key, buddy.id, buddy.key);
}

base::Task<people::BuddyLookup> StorePeopleService::lookup(std::string handle) {
  const auto found = co_await requests_.lookup(std::move(handle));
  co_return static_cast<people::BuddyLookup>(static_cast<int>(found));
}

base::Task<people::Buddy> StorePeopleService::add(std::string handle) {
  const Buddy person = co_await requests_.add(std::move(handle));
  co_return shown(person);
}

base::Task<people::Buddy> StorePeopleService::addByLink(std::string handle,
                                                        std::optional<std::string> keyPrefix) {
  const Buddy person = co_await requests_.add(std::move(handle), std::move(keyPrefix));
  co_return shown(person);
}

base::Task<void> StorePeopleService::accept(people::Buddy buddy) {
  const Buddy person = stored(buddy);
  co_await requests_.accept(person);
}

base::Task<void> StorePeopleService::decline(people::Buddy buddy) {
  const Buddy person = stored(buddy);
  co_await requests_.decline(person);
}

base::Task<void> StorePeopleService::remove(people::Buddy buddy) {
  const Buddy person = stored(buddy);
  co_await requests_.remove(person);
}

base::Task<void> StorePeopleService::block(people::Buddy buddy) {
  co_await requests_.block(buddy.id, buddy.username, buddy.key);
}

base::Task<void> StorePeopleService::unblock(people::Buddy buddy) {
  const Buddy person = stored(buddy);
  co_await requests_.unblock(person);
}

}  // namespace doviridaz
